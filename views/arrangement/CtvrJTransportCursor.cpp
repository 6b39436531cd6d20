/*
 * Draws and moves one transport or loop marker on a display or on the ruler. Hit testing, drawing
 * and the drag all depend on the marker's kind and on style properties that are read each time
 * they are needed. A drag goes through a ComponentDragger: the press is recorded, the marker moves
 * sideways only within its owner's width plus half a marker on each side, and each move sends a
 * synchronous change message. It also asks a parent main display to scroll automatically.
 */
#include "views/arrangement/CtvrJTransportCursor.h"

#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/StyleProperties.h"

CtvrJTransportCursor::CtvrJTransportCursor (juce::Component* ownerIn, int kindIn, bool draggableIn)
    : owner (ownerIn), draggable (draggableIn), kind (kindIn)
{
    // Staying on top keeps the marker above the display's other children.
    setAlwaysOnTop (true);
}

CtvrJTransportCursor::~CtvrJTransportCursor()
{
    deleteAllChildren();
}

void CtvrJTransportCursor::setCursorKind (int interactionKind)
{
    if (auto* looks = findViewLooks (this))
        setMouseCursor (looks->getMouseCursorFor (interactionKind));
}

void CtvrJTransportCursor::mouseEnter (const juce::MouseEvent&)
{
    // Hovering shows the same interaction cursor that a drag sets.
    setCursorKind (4);
}

void CtvrJTransportCursor::mouseExit (const juce::MouseEvent&)
{
    setCursorKind (0);
}

void CtvrJTransportCursor::mouseDown (const juce::MouseEvent& e)
{
    // The dragger needs the press position here before dragComponent can move the marker.
    dragger.startDraggingComponent (this, e);
    updateMouseCursor();
}

void CtvrJTransportCursor::mouseDrag (const juce::MouseEvent& e)
{
    // A marker that may not be dragged still receives the press, but ignores the movement.
    if (! draggable)
        return;

    setCursorKind (4);

    // The position is taken relative to the owner, so a marker 10 wide on an owner 500 wide
    // accepts -5 <= x < 505. Moves outside that range leave the marker where it is, but the cursor
    // and auto-scroll still update.
    const int halfWidth = getWidth() / 2;
    const auto p = owner != nullptr ? e.getEventRelativeTo (owner).getPosition() : e.getPosition();
    const int ownerWidth = owner != nullptr ? owner->getWidth() : 0;

    if (p.x >= -halfWidth && p.x < ownerWidth + halfWidth)
    {
        // Keeping the press's y pins the marker vertically. The half width offsets the
        // re-placing by the owner, which reads the marker's x as a time and centres it there.
        const auto sideways = e.withNewPosition (juce::Point<float> (e.position.x + (float) halfWidth,
                                                                     e.mouseDownPosition.y));
        dragger.dragComponent (this, sideways, nullptr);
        // The message is synchronous, so the owner reads the new x before the next mouse event.
        sendSynchronousChangeMessage();
    }

    updateMouseCursor();

    // Auto-scroll runs only when the parent is a main display.
    if (auto* display = dynamic_cast<CtvrJMainDisplay*> (getParentComponent()))
        display->autoScrollForDrag (e);
}

bool CtvrJTransportCursor::takesClicks() const
{
    // Each kind decides from its own style property whether it takes clicks or lets them through.
    switch (kind)
    {
        case transportLine: return getBoolProperty (this, "is_transportcursor_draggable", true, true);
        case transportArrow: return ! getBoolProperty (this, "draw_custom_transport_head", true, false);
        default: return getBoolProperty (this, "show_loop_markers", true, true);
    }
}

bool CtvrJTransportCursor::hitTest (int, int)
{
    return takesClicks();
}

void CtvrJTransportCursor::paint (juce::Graphics& g)
{
    // Drawings are sized by the owner's height, or by the marker's own height if there is no
    // owner.
    const int h = owner != nullptr ? owner->getHeight() : getHeight();
    const auto fh = (float) h;
    const bool customHead = getBoolProperty (this, "draw_custom_transport_head", true, false);

    switch (kind)
    {
        case transportLine:
        {
            g.setColour (getColourProperty (this, "transport_color", true, juce::Colours::black));
            // A custom head leaves only a thin 1-pixel line below it; otherwise the line is 3
            // pixels wide.
            g.drawLine (0.0f, 1.0f, 0.0f, fh, customHead ? 1.0f : 3.0f);
            break;
        }
        case transportArrow:
        {
            if (customHead)
            {
                if (auto* looks = findViewLooks (this))
                    looks->drawTransportHead (g, 0.0f, 0.0f, fh, fh);
                break;
            }
            const auto colour = getColourProperty (this, "transport_color", true, juce::Colours::black);
            juce::Path arrow;
            // The apex lies at half the height, using integer division: with h = 16, the top edge
            // runs from (1,2) to (15,2) and the apex is at (8,8).
            arrow.addTriangle (1.0f, 2.0f, fh - 1.0f, 2.0f, (float) (h / 2), (float) (h / 2));
            g.setColour (colour);
            g.fillPath (arrow);
            g.setColour (colour.darker (0.5f));
            g.strokePath (arrow, juce::PathStrokeType (1.5f));
            break;
        }
        case loopStartMarker:
        case loopEndMarker:
        {
            // Hidden loop markers draw nothing, which matches takesClicks letting clicks through.
            if (! getBoolProperty (this, "show_loop_markers", true, true))
                break;
            const float half = (float) (h / 2);
            juce::Path marker;
            // The start marker fills the right half and the end marker fills the left half. Both
            // have their vertical edge at the centre.
            if (kind == loopStartMarker)
                marker.addTriangle (half, 0.0f, fh, 0.0f, half, fh);
            else
                marker.addTriangle (1.0f, 0.0f, half, 0.0f, half, fh);
            g.setColour (getColourProperty (this, kind == loopStartMarker ? "transport_loop_start_color"
                                                                          : "transport_loop_end_color",
                                            true, juce::Colours::black));
            g.fillPath (marker);
            break;
        }
        default:
            break;
    }
}
