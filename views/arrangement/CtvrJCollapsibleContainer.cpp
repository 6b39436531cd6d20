/*
 * Implements the titled frame around a single content child. The constructor stores four colours
 * as property strings, setContentComponent swaps the child, and resized places it under the bar.
 * paint draws the background, bar, arrow and title, and the mouse handlers flip the collapsed flag
 * and notify change listeners. The container itself never hides or shrinks the content.
 */
#include "views/arrangement/CtvrJCollapsibleContainer.h"

#include "views/arrangement/StyleProperties.h"

// contentHeight is truncated to int, so 120.7 becomes 120. A 0 here lets the first resized call
// adopt the current height.
CtvrJCollapsibleContainer::CtvrJCollapsibleContainer (const juce::String& nameIn, int barHeightIn,
                                                      float contentHeightIn, bool collapsibleIn)
    : name (nameIn), barHeight (barHeightIn), contentHeight ((int) contentHeightIn), collapsible (collapsibleIn)
{
    auto& p = getProperties();
    p.set ("background_color", juce::Colour (105, 105, 105).toString());
    p.set ("arrow_color", juce::Colours::black.toString());
    p.set ("bar_light_color", juce::Colour (245, 245, 245).toString());
    p.set ("bar_dark_color", juce::Colour (85, 85, 85).toString());
}

CtvrJCollapsibleContainer::~CtvrJCollapsibleContainer()
{
    // Deletes every child, content included, so the content must not be deleted elsewhere.
    deleteAllChildren();
}

void CtvrJCollapsibleContainer::setContentComponent (juce::Component* component, bool deleteOld, bool relayout)
{
    // Setting the same component again skips the swap but still lays out. A new content makes the
    // container contentHeight tall, without adding the bar height.
    if (component != content)
    {
        if (content != nullptr)
        {
            removeChildComponent (content);
            if (deleteOld)
                delete content;
        }
        content = component;
        if (content != nullptr)
        {
            addAndMakeVisible (content);
            setSize (getWidth(), contentHeight);
        }
    }

    if (relayout && content != nullptr)
        childBoundsChanged (content);
    resized();
}

void CtvrJCollapsibleContainer::resized()
{
    // Only a zero contentHeight is replaced, so the height is latched once and later resizes keep
    // it.
    if (contentHeight == 0)
        contentHeight = getHeight();
    if (content != nullptr)
        content->setBounds (getLocalBounds().withTrimmedTop (barHeight));
}

juce::Colour CtvrJCollapsibleContainer::ownColour (const char* key) const
{
    return getColourProperty (this, key, false, juce::Colours::black);
}

void CtvrJCollapsibleContainer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto background = ownColour ("background_color");
    g.fillAll (juce::Colours::white);
    g.setGradientFill (juce::ColourGradient (background.withAlpha (0.3f), 0.0f, 0.0f,
                                             background, 0.0f, (float) h + 5.0f, false));
    g.fillRect (0, 0, w, h);

    const auto light = ownColour ("bar_light_color");
    g.setGradientFill (juce::ColourGradient (light, 0.0f, 0.0f, ownColour ("bar_dark_color"), 0.0f,
                                             (float) barHeight + 5.0f, false));
    g.fillRect (0, 0, w, barHeight);

    if (collapsible)
    {
        // The arrow fits a square of barHeight - 2: with barHeight 20, s is 18 and the tip sits at
        // 9. It points right when collapsed and down when open.
        const int s = barHeight - 2;
        juce::Path arrow;
        if (collapsed)
            arrow.addTriangle (1.0f, 1.0f, 1.0f, (float) s, (float) s, (float) (s / 2));
        else
            arrow.addTriangle (1.0f, 1.0f, (float) s, 1.0f, (float) (s / 2), (float) s);
        g.setColour (ownColour ("arrow_color").withAlpha (0.5f));
        g.fillPath (arrow);
    }

    g.setColour (light.contrasting (0.9f));
    // The title starts two bar heights in, clear of the arrow, and may be squeezed to 70% width
    // before it is truncated.
    g.drawFittedText (name, 2 * barHeight, 1, w - 2 * barHeight - 2, barHeight - 2,
                      juce::Justification::centredLeft, juce::jmax (1, barHeight - 2), 0.7f);
}

void CtvrJCollapsibleContainer::mouseUp (const juce::MouseEvent& e)
{
    const auto down = e.getMouseDownPosition();
    // Uses the press position and strict bounds, so row 0 and column 0 do not count, and only the
    // bar's left square toggles.
    if (collapsible && down.y > 0 && down.y < barHeight && down.x > 0 && down.x < barHeight)
    {
        collapsed = ! collapsed;
        sendChangeMessage();
    }
}

void CtvrJCollapsibleContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto down = e.getMouseDownPosition();
    // A double click anywhere along the bar's height toggles, whatever its x.
    if (collapsible && down.y > 0 && down.y < barHeight)
    {
        collapsed = ! collapsed;
        sendChangeMessage();
    }
}
