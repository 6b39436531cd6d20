/*
 * A tab strip with parallel owned arrays of buttons and contents, both indexed by tab position. A
 * click on a button calls showTab with that button's index, which shows the matching content and
 * repaints the old and new buttons so the highlight moves. resized puts every tab but the last at
 * fixed widths from the left, the last one at the right edge, and each content under the strip.
 */
#include "editor/CtvrJCantorelSettingsTabContainer.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"

CtvrJCantorelSettingsTabContainer::CtvrJCantorelSettingsTabContainer()
{
    // paint fills every pixel, so JUCE need not draw what lies behind.
    setOpaque (true);
}

// The members go in reverse order: the hover registry first, then the contents, then the
// buttons, each owned array from its last element to its first.
CtvrJCantorelSettingsTabContainer::~CtvrJCantorelSettingsTabContainer() = default;

void CtvrJCantorelSettingsTabContainer::addTab (const juce::String& name, juce::Component* content, const juce::String& hoverText)
{
    // The new button's index is the count before adding, which equals its position in the array.
    auto* button = tabButtons.add (new TabButton (name, tabButtons.size(), *this));
    // A null content is stored as well, so buttons and contents keep matching indexes.
    tabContents.add (content);
    addAndMakeVisible (button);
    if (content != nullptr)
    {
        addChildComponent (content);
        // Only the first content starts visible. Later ones stay hidden until showTab picks them.
        if (tabContents.size() == 1)
            content->setVisible (true);
    }
    hoverTexts.addHoverText (button, hoverText);
    // Lays out the new button and content at once.
    resized();
}

void CtvrJCantorelSettingsTabContainer::showTab (int index)
{
    // Out-of-range lookups on an OwnedArray give nullptr, so an index past the end hides
    // everything and skips its button repaint.
    for (int i = 0; i < tabContents.size(); ++i)
        if (auto* content = tabContents[i])
            content->setVisible (i == index);

    // Repaints the previous button so it loses its highlight.
    if (auto* old = tabButtons[currentIndex])
        old->repaint();
    if (auto* now = tabButtons[index])
        now->repaint();
    currentIndex = index;
}

void CtvrJCantorelSettingsTabContainer::paint (juce::Graphics& g)
{
    g.fillAll (getLookColourDark());
}

void CtvrJCantorelSettingsTabContainer::resized()
{
    const int n = tabButtons.size();
    const int w = getWidth(), h = getHeight();
    for (auto* content : tabContents)
        if (content != nullptr)
            content->setBounds (0, tabStripHeight, w, juce::jmax (0, h - tabStripHeight));
    // With three tabs and a width of 500, tab 0 sits at x 0 and tab 1 at x 160, each 160 wide, and
    // the last tab at x 470, 30 wide. A single tab is just the icon tab.
    for (int i = 0; i < n - 1; ++i)
        tabButtons[i]->setBounds (textTabWidth * i, 0, textTabWidth, tabStripHeight);
    if (n > 0)
        tabButtons[n - 1]->setBounds (w - iconTabWidth, 0, iconTabWidth, tabStripHeight);
}

//==============================================================================
CtvrJCantorelSettingsTabContainer::TabButton::TabButton (const juce::String& name, int tabIndex,
                                                         CtvrJCantorelSettingsTabContainer& owner)
    : juce::Component (name), index (tabIndex), container (owner),
      icon (getEmbeddedPicture ("settings-tab-icon.svg"))
{
}

void CtvrJCantorelSettingsTabContainer::TabButton::mouseDown (const juce::MouseEvent&)
{
    container.showTab (index);
}

void CtvrJCantorelSettingsTabContainer::TabButton::mouseEnter (const juce::MouseEvent&)
{
    mouseIsOver = true;
    repaint();
}

void CtvrJCantorelSettingsTabContainer::TabButton::mouseExit (const juce::MouseEvent&)
{
    mouseIsOver = false;
    repaint();
}

void CtvrJCantorelSettingsTabContainer::TabButton::paint (juce::Graphics& g)
{
    // A button is drawn white while hovered or current, and grey otherwise.
    const bool lit = mouseIsOver || container.getCurrentIndex() == index;
    g.setColour (lit ? juce::Colours::white : juce::Colour (211, 211, 211));

    // The last tab is always the icon tab, whatever its name.
    if (index == container.getNumTabs() - 1)
    {
        // Only the icon's alpha counts: its opaque pixels take the tab's colour.
        const juce::Rectangle<int> area (0, 0, getWidth() - 12, getHeight() - 1);
        // The icon is right-aligned and vertically centred in an area 12 pixels narrower and one
        // pixel shorter than the button. A 16 by 12 icon in a 30 by 19 button lands at (2, 3).
        const auto placed = juce::Rectangle<int> (icon.getWidth(), icon.getHeight())
                                .withPosition (area.getRight() - icon.getWidth(),
                                               area.getY() + (area.getHeight() - icon.getHeight()) / 2);
        g.drawImageAt (icon, placed.getX(), placed.getY(), true);
    }
    else
    {
        g.setFont (getArialFont (10));
        // One line only. The text may be squeezed to 70% width before it is cut short.
        g.drawFittedText (getName(), getLocalBounds(), juce::Justification::centred, 1, 0.7f);
    }

    g.setColour (juce::Colour (116, 116, 124));
    // A separator on the right edge, 2 pixels short at the top and bottom.
    g.drawVerticalLine (getWidth() - 1, 2.0f, (float) (getHeight() - 2));
}
