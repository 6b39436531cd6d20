// The time ruler above a main display: bar numbers over a gradient, the transport arrow and
// the loop markers. It moves the transport, draws loops, scrubs and asks for zooms, and tells
// its view what happened through action strings.
#pragma once

#include "views/arrangement/CtvrJTransportCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJTimeDisplay : public juce::Component,
                         public juce::ActionBroadcaster,
                         public juce::ChangeListener
{
public:
    CtvrJTimeDisplay();
    ~CtvrJTimeDisplay() override;

    void setLength (double seconds);
    double getLength() const noexcept { return length; }

    void setPixelsPerSecond (float pixelsPerSecond);
    float getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    // The zoom the last wheel turn or middle-button drag asked for, and the x (in the parent)
    // it was asked at; the view applies it.
    float getRequestedPixelsPerSecond() const noexcept { return requestedPixelsPerSecond; }
    int getZoomAnchorX() const noexcept { return zoomAnchorX; }

    void setArrowTime (double seconds);
    // The time under the arrow's tip.
    double getArrowTime() const;

    void setLoopStart (double seconds);
    void setLoopEnd (double seconds);
    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }

    // Puts a marker's centre at x, snapped; the loop points follow without being ordered.
    void placeMarkerAt (int x, CtvrJTransportCursor* marker);

    void setTempo (float bpm) { tempo = bpm; repaint(); }
    float getTempo() const noexcept { return tempo; }
    void setTimeSignature (int num, int den) { numerator = num; denominator = den; repaint(); }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }
    void setGridStepsPerBeat (float steps) { gridStepsPerBeat = steps; }
    void setSnapEnabled (bool enabled) noexcept { snapEnabled = enabled; }
    bool isSnapEnabled() const noexcept { return snapEnabled; }

    CtvrJTransportCursor* getArrow() const noexcept { return arrow; }
    CtvrJTransportCursor* getLoopStartMarker() const noexcept { return loopStartMarker; }
    CtvrJTransportCursor* getLoopEndMarker() const noexcept { return loopEndMarker; }

    void paint (juce::Graphics&) override;
    void drawBarNumbers (juce::Graphics&);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    double snap (double t) const;
    int visibleWidth() const;
    void setCursorKind (int interactionKind);
    void drawLoop (double from, double to);

    // Owned children.
    CtvrJTransportCursor* arrow = nullptr;
    CtvrJTransportCursor* loopStartMarker = nullptr;
    CtvrJTransportCursor* loopEndMarker = nullptr;

    float minLength = 1.0f;
    float tempo = 120.0f;
    float pixelsPerSecond = 200.0f;
    float requestedPixelsPerSecond = 200.0f;
    float downTime = 0.0f;
    float gridStepsPerBeat = 4.0f;
    double length = 5.0;
    double loopStart = 0.0, loopEnd = 0.0;
    bool snapEnabled = true;
    bool loopChanged = false;
    bool scrubbing = false;
    int numerator = 4, denominator = 4;
    int zoomAnchorX = 0;
    int lastZoomDragY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJTimeDisplay)
};
