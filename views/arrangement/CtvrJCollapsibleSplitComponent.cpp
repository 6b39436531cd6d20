/*
 * Stacks exactly two children, child 0 above child 1, with a gap that holds a small toggle button.
 * Clicking the button shows or hides the lower panel and animates both children to their new
 * bounds. layoutPanels recomputes the button rectangle, which paint and the mouse handlers then
 * read.
 */
#include "views/arrangement/CtvrJCollapsibleSplitComponent.h"

#include "views/arrangement/StyleProperties.h"

CtvrJCollapsibleSplitComponent::~CtvrJCollapsibleSplitComponent()
{
    // Animations are cancelled before the children are deleted, so the animator holds no component
    // that is about to be deleted.
    animator.cancelAllAnimations (false);
    deleteAllChildren();
}

void CtvrJCollapsibleSplitComponent::layoutPanels (bool animate)
{
    if (getNumChildComponents() != 2)
        return;

    const int w = getWidth(), h = getHeight();
    // Example: h 300, lowerHeight 100 and gap 10 put the lower panel at y 200, make the upper one
    // 190 high, and place the 27 by 13 button at y 188.5. When hidden, the lower panel gets height
    // 0 at y 300 and the upper one is 290 high.
    const int top = lowerShown ? h - lowerHeight : h;
    const juce::Rectangle<int> lower (0, top, w, juce::jmax (0, h - top));
    const juce::Rectangle<int> upper (0, 0, w, h - gap - lower.getHeight());

    const int gapHeight = lower.getY() - upper.getBottom();
    button = { (float) lower.getX() + (float) (lower.getWidth() / 2) - 13.5f,
               (float) upper.getBottom() + (float) (gapHeight / 2) - 6.5f, 27.0f, 13.0f };

    const juce::Rectangle<int> targets[] = { upper, lower };
    for (int i = 0; i < 2; ++i)
    {
        auto* child = getChildComponent (i);
        if (animate)
            animator.animateComponent (child, targets[i], 1.0f, 100, false, 1.0, 1.0);
        else
            child->setBounds (targets[i]);
    }
}

void CtvrJCollapsibleSplitComponent::paint (juce::Graphics& g)
{
    // The border colour fills the whole component, so it shows through the gap around the button.
    g.fillAll (getColourProperty (this, "outer_border_color", true, juce::Colours::black));

    auto fill = juce::Colour (242, 242, 242);
    if (hover)
        fill = fill.darker (0.03f);
    g.setColour (fill);
    g.fillRoundedRectangle (button, 3.5f);
    g.setColour (juce::Colour (153, 153, 153));
    g.drawRoundedRectangle (button, 3.5f, 1.0f);

    const float bx = button.getX(), by = button.getY(), bw = button.getWidth(), bh = button.getHeight();
    juce::Path arrow;
    arrow.startNewSubPath (bx + bw / 2.0f, by + 2.0f);
    arrow.lineTo (bx + bw - 6.0f, by + bh - 3.5f);
    arrow.lineTo (bx + 6.0f, by + bh - 3.5f);
    arrow.closeSubPath();
    // The arrow is built pointing up and is turned half a turn about the button centre while the
    // lower panel is shown.
    if (lowerShown)
        arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi,
                                                               button.getCentreX(), button.getCentreY()));
    g.setColour (juce::Colour (128, 128, 128));
    g.fillPath (arrow);
}

void CtvrJCollapsibleSplitComponent::mouseDown (const juce::MouseEvent& e)
{
    // Hit tests use the smallest integer rectangle that contains the float button.
    if (button.getSmallestIntegerContainer().contains (e.getPosition()))
    {
        lowerShown = ! lowerShown;
        layoutPanels (true);
        repaint();
    }
}

void CtvrJCollapsibleSplitComponent::mouseMove (const juce::MouseEvent& e)
{
    hover = button.getSmallestIntegerContainer().contains (e.getPosition());
    repaint();
}

void CtvrJCollapsibleSplitComponent::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}
