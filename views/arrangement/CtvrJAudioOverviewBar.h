// A thin strip over the whole arrangement: the level outline of the voices on one mixer track
// and a handle marking the part the views show. Dragging the handle scrolls, its grips zoom, a
// click beside it centres it; every registered main display follows. Scrolling or zooming one
// of those displays directly brings the others to the same visible part.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class CtvrJMainDisplay;
class CtvrJMixerManager;

class CtvrJAudioOverviewBar : public juce::Component,
                              public juce::ComponentListener,
                              public juce::ChangeListener
{
public:
    explicit CtvrJAudioOverviewBar (CtvrJMixerManager* mixerManager);
    ~CtvrJAudioOverviewBar() override;

    void addDisplay (CtvrJMainDisplay* display);
    // Seconds; 0 or less means the current mixer's longest track.
    void setLength (float seconds);
    // The length the bar draws: the set one, else the longest track over the sample rate.
    double getEffectiveLength() const;

    int getDragMode() const noexcept { return dragMode; }
    double getStart() const noexcept { return start; }
    double getVisibleFraction() const noexcept { return visibleFraction; }
    void setVisiblePart (double newStart, double newVisibleFraction);
    int getHandleX() const;
    int getHandleWidth() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void paint (juce::Graphics&) override;

private:
    // k: pixels per second along the bar; false when the geometry is unusable (no length yet,
    // or a bar too narrow to hold the 20 pixels of grips).
    bool getGeometry (double& L, double& k) const;
    void updateCursor (int x);
    void moveDisplays();

    int dragMode = -1;
    CtvrJMixerManager* mixerManager;
    juce::Array<CtvrJMainDisplay*> displays;
    int shownTrack = 0;
    int visibleWidth = 0;
    std::atomic<int> busy { 0 };
    float length = -1.0f;
    double start = 0.0;
    double visibleFraction = 0.1;
    double grabOffset = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAudioOverviewBar)
};
