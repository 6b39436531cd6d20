/*
 * Provides an invisible grip. While the component is enabled it shows a resize cursor for its
 * orientation and forwards presses, drags and releases to its parent, translated into the parent's
 * coordinates. When disabled, each handler returns at once.
 */
#include "views/arrangement/CtvrDragComp.h"

CtvrDragComp::CtvrDragComp (int isVertical) : vertical (isVertical) {}

void CtvrDragComp::mouseEnter (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    // Nonzero vertical gives the up-down cursor, and zero gives the left-right cursor.
    setMouseCursor (vertical != 0 ? juce::MouseCursor::UpDownResizeCursor
                                  : juce::MouseCursor::LeftRightResizeCursor);
    updateMouseCursor();
}

void CtvrDragComp::mouseExit (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    updateMouseCursor();
}

void CtvrDragComp::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // The parent handles the whole drag. The grip only converts the event's coordinates and passes
    // it on.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
    updateMouseCursor();
}

void CtvrDragComp::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (auto* parent = getParentComponent())
        parent->mouseDrag (e.getEventRelativeTo (parent));
    updateMouseCursor();
}

void CtvrDragComp::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
    updateMouseCursor();
}

void CtvrDragComp::paint (juce::Graphics& g)
{
    // Fully transparent: the grip is felt (cursor, drag), not seen.
    const auto bounds = getLocalBounds().toFloat();
    // Every shape below is drawn in this fully transparent colour.
    g.setColour (juce::Colours::transparentWhite);
    g.fillAll();
    g.drawRect (getLocalBounds(), 1);
    g.fillEllipse (bounds);
    g.drawEllipse (bounds, 1.0f);
}
