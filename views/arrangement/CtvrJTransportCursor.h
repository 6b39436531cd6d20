// A small draggable marker: the transport line on a main display, and on the time ruler the
// transport arrow and the two loop markers. A drag moves it sideways only and tells the owner
// with a synchronous change message.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJTransportCursor : public juce::Component,
                             public juce::ChangeBroadcaster
{
public:
    enum Kind
    {
        transportLine = 0,   // on a main display
        transportArrow = 1,  // on the time ruler
        loopStartMarker = 2,
        loopEndMarker = 3
    };

    // owner is the display the marker belongs to; its height sizes the drawings.
    CtvrJTransportCursor (juce::Component* owner, int kind, bool draggable);
    ~CtvrJTransportCursor() override;

    int getKind() const noexcept { return kind; }
    bool isDraggable() const noexcept { return draggable; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // A line that may not be dragged, an arrow drawn by the looks and hidden loop markers let
    // clicks through to the display under them.
    bool hitTest (int x, int y) override;
    bool takesClicks() const;

private:
    void setCursorKind (int interactionKind);

    juce::Component* owner;
    juce::ComponentDragger dragger;
    bool draggable;
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJTransportCursor)
};
