/*
 * Keeps three child cursors, the transport arrow and two loop markers, placed from stored times at
 * the current pixelsPerSecond, and turns presses, drags and wheel turns into action messages for
 * the view. The loop setters snap and clamp each point against the other, while placeMarkerAt and
 * marker drags store snapped times directly. A plain drag scrubs the arrow, a Ctrl or right-button
 * drag draws a loop, and a middle drag or wheel only stores a requested zoom and anchor.
 */
#include "views/arrangement/CtvrJTimeDisplay.h"

#include "resources/CtvrJInputState.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

CtvrJTimeDisplay::CtvrJTimeDisplay()
{
    loopStartMarker = new CtvrJTransportCursor (this, CtvrJTransportCursor::loopStartMarker, true);
    loopEndMarker = new CtvrJTransportCursor (this, CtvrJTransportCursor::loopEndMarker, true);
    arrow = new CtvrJTransportCursor (this, CtvrJTransportCursor::transportArrow, true);

    // Listening to each cursor brings a marker dragged by hand back through
    // changeListenerCallback.
    for (auto* marker : { loopStartMarker, loopEndMarker, arrow })
    {
        addAndMakeVisible (marker);
        marker->addChangeListener (this);
    }

    setLength (5.0);
}

CtvrJTimeDisplay::~CtvrJTimeDisplay()
{
    for (auto* marker : { loopStartMarker, loopEndMarker, arrow })
        marker->removeChangeListener (this);
    deleteAllChildren();
}

int CtvrJTimeDisplay::visibleWidth() const
{
    auto* parent = getParentComponent();
    return parent != nullptr ? parent->getWidth() : 0;
}

void CtvrJTimeDisplay::setCursorKind (int interactionKind)
{
    if (auto* looks = findViewLooks (this))
        setMouseCursor (looks->getMouseCursorFor (interactionKind));
}

double CtvrJTimeDisplay::snap (double t) const
{
    // With snap off or Shift held the time passes through unchanged.
    if (! snapEnabled || CtvrJInputState::getCurrentModifiers().isShiftDown())
        return t;

    // One grid step in seconds, e.g. 60 / (4 × 120) = 0.125; t = 0.3 then gives q = 2.4, d = 2 and
    // a result of 0.25, and a result below zero becomes zero.
    const double step = 60.0 / ((double) gridStepsPerBeat * (double) tempo);
    const double q = t / step;
    const double d = std::trunc (q + 0.5);

    if (std::abs (q - d) < 0.5)
        return juce::jmax (0.0, d * step);
    return t;
}

void CtvrJTimeDisplay::setLength (double seconds)
{
    // At least minLength and, with a parent, the time its width covers: 1000 px at 200 px/s keeps
    // 5 s. The rate is floored at 3 only for this division.
    length = juce::jmax (seconds, (double) minLength);
    if (getParentComponent() != nullptr)
        length = juce::jmax (length, (double) visibleWidth() / juce::jmax ((double) pixelsPerSecond, 3.0));

    setLoopStart (loopStart);
    setLoopEnd (loopEnd);
    setSize ((int) ((double) pixelsPerSecond * length), getHeight());
    repaint();
}

void CtvrJTimeDisplay::setPixelsPerSecond (float p)
{
    // The arrow's time is read before the scale changes so it can be restored afterwards.
    const double arrowTime = getArrowTime();
    const float old = pixelsPerSecond;

    if (p == old)
        return;

    pixelsPerSecond = p;
    // The width follows the zoom but still reaches the parent's right edge: 1000 px going from 200
    // to 100 px/s gives 500, yet at x = -100 in an 800 px parent it becomes 900.
    const double newWidth = juce::jmax ((double) getWidth() * p / old, (double) (visibleWidth() - getX()));
    setSize ((int) newWidth, getHeight());
    setArrowTime (arrowTime);
    setLoopStart (loopStart);
    setLoopEnd (loopEnd);
    repaint();
}

void CtvrJTimeDisplay::setArrowTime (double seconds)
{
    const int h = getHeight();
    // The arrow's left edge sits h / 2 before the time's x and getArrowTime adds it back: h = 20,
    // 200 px/s and 1 s give x = 190, and (10 + 190) / 200 = 1.
    arrow->setBounds (juce::roundToInt (juce::jmax (0.0, (double) pixelsPerSecond * seconds) - h * 0.5), 0, h + 2, h);
}

double CtvrJTimeDisplay::getArrowTime() const
{
    return (getHeight() * 0.5 + arrow->getX()) / (double) pixelsPerSecond;
}

void CtvrJTimeDisplay::setLoopStart (double seconds)
{
    const double t = juce::jlimit (0.0, juce::jmax (0.0, loopEnd), snap (seconds));
    loopStart = t;
    const int h = getHeight();
    loopStartMarker->setBounds ((int) ((double) pixelsPerSecond * t - h * 0.5), 0, h, h);
    repaint();
}

void CtvrJTimeDisplay::setLoopEnd (double seconds)
{
    const double t = juce::jmax (snap (seconds), loopStart);
    loopEnd = t;
    const int h = getHeight();
    loopEndMarker->setBounds ((int) ((double) pixelsPerSecond * t - h * 0.5), 0, h, h);
    repaint();
}

void CtvrJTimeDisplay::placeMarkerAt (int x, CtvrJTransportCursor* marker)
{
    if (marker == nullptr)
        return;

    // Unlike the loop setters, there is no clamp against the other loop point; for the arrow only
    // the marker moves.
    const double t = snap ((double) x / (double) pixelsPerSecond);

    if (marker == loopStartMarker)
        loopStart = t;
    else if (marker == loopEndMarker)
        loopEnd = t;

    const int h = getHeight();
    marker->setBounds ((int) (t * (double) pixelsPerSecond - h * 0.5), 0, h, h);
    repaint();
}

void CtvrJTimeDisplay::paint (juce::Graphics& g)
{
    if (auto* looks = findViewLooks (this))
        looks->drawVerticalGradient (g, getColourProperty (this, "time_display_dark_color", true, juce::Colours::black),
                                     getColourProperty (this, "time_display_light_color", true, juce::Colours::black),
                                     0.0f, 0.0f, (float) getWidth(), (float) getHeight());
    drawBarNumbers (g);
}

void CtvrJTimeDisplay::drawBarNumbers (juce::Graphics& g)
{
    const int h = getHeight();
    const double pps = pixelsPerSecond;
    // One beat in the denominator's note value: 120 bpm gives 0.5 s in 4/4 and 0.25 s in 6/8.
    const double beat = 60.0 / ((double) denominator * 0.25 * (double) tempo);
    const int beatsPerBar = juce::jmax (1, numerator);   // a zero numerator must not divide

    auto font = getFontProperty (this, "top_bar_font", true, juce::Font ((float) h * 0.65f));
    font.setHeight ((float) h * 0.75f);
    g.setFont (font);
    g.setColour (getColourProperty (this, "bar_text_color", true, juce::Colours::black));

    // Runs from the last whole beat at or before the time at the parent's left edge to one beat
    // past its right edge, so only visible labels are drawn.
    double t = std::trunc (juce::jmax (0.0, -getX() / pps) / beat) * beat;
    int index = juce::roundToInt (t / beat);
    const double end = visibleWidth() / pps + t + beat;

    // Labels thin out once beats are narrower than the label height: labelEvery is the largest
    // power of two not above that ratio, capped at 2^20, so h = 22 and 10 px per beat put a number
    // on every second bar.
    const double ratio = (h - 2) / (pps * beat);
    const int labelEvery = ratio > 1.0 ? (int) juce::jmin (std::exp2 (std::trunc (std::log2 (ratio))), 1048576.0) : 1;

    while (t < end)
    {
        if (index % beatsPerBar == 0 && (index / beatsPerBar) % labelEvery == 0)
        {
            const juce::Rectangle<int> box ((int) (t * pps + 1.0), (int) (0.5 * h - 0.5 * font.getHeight()),
                                            (int) (labelEvery * beatsPerBar * beat * pps), h - 2);
            g.drawFittedText (juce::String (index / beatsPerBar + 1), box, juce::Justification::topLeft, 1, 1.0f);
        }
        index += 1;
        t += beat;
    }
}

void CtvrJTimeDisplay::mouseDown (const juce::MouseEvent& e)
{
    downTime = (float) juce::jmax (0.0, (double) e.x / (double) pixelsPerSecond);
    lastZoomDragY = 0;
    loopChanged = false;

    if (loopStart < downTime && downTime < loopEnd)
        setCursorKind (4);
}

void CtvrJTimeDisplay::drawLoop (double from, double to)
{
    // Each setter clamps against the other loop point; set the far side first so that a new
    // loop beside the old one is not clamped to it.
    const double lo = juce::jmin (from, to), hi = juce::jmax (from, to);

    // With an old loop of 1 to 2 s and a new one of 3 to 4 s, setting the start first would clamp
    // it to 2.
    if (lo > loopEnd)
    {
        setLoopEnd (hi);
        setLoopStart (lo);
    }
    else
    {
        setLoopStart (lo);
        setLoopEnd (hi);
    }
}

void CtvrJTimeDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const double t = (double) e.x / (double) pixelsPerSecond;

    if (e.mods.isMiddleButtonDown())
    {
        auto* parent = getParentComponent();
        const auto p = parent != nullptr ? e.getEventRelativeTo (parent).getPosition() : e.getPosition();
        const int distanceY = e.getDistanceFromDragStartY();
        // Measured against the previous drag step, not the press: moving 10 px up gives dy = 1 and
        // asks for 1.25 times the current scale.
        const float dy = (float) (lastZoomDragY - distanceY) * 0.1f;
        zoomAnchorX = p.x;
        lastZoomDragY = distanceY;
        requestedPixelsPerSecond = pixelsPerSecond + pixelsPerSecond * dy * 0.25f;   // dragging up zooms in
        sendActionMessage ("HorZoomChangedTime");
        return;
    }

    // Small horizontal moves are ignored so that a click still places the arrow in mouseUp.
    if (std::abs (e.getDistanceFromDragStartX()) <= 2)
        return;

    if (! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
    {
        setArrowTime (t);
        if (! scrubbing)
        {
            if (getBoolProperty (this, "allow_scrub_with_transport_arrow", true, false))
                sendActionMessage ("AudioScrubOn");
            scrubbing = true;
        }
        sendActionMessage ("TransportChangedTime");
        return;
    }

    // The loop always spans the press and the pointer, whichever side of the press the
    // pointer is and wherever the old loop was.
    setCursorKind (3);
    loopChanged = true;
    drawLoop (downTime, t);
    sendActionMessage (t > downTime ? "LoopEndChangedTime" : "LoopStartChangedTime");
}

void CtvrJTimeDisplay::mouseUp (const juce::MouseEvent& e)
{
    // No loop was drawn, so the release snaps the arrow to its x and announces the move.
    if (! loopChanged)
    {
        placeMarkerAt (e.x, arrow);
        sendActionMessage ("TransportChangedTime");
    }

    setCursorKind (0);

    if (getBoolProperty (this, "allow_scrub_with_transport_arrow", true, false))
        sendActionMessage ("AudioScrubOff");

    loopChanged = false;
    scrubbing = false;
}

void CtvrJTimeDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* parent = getParentComponent();
    zoomAnchorX = parent != nullptr ? e.getEventRelativeTo (parent).getPosition().x : e.x;
    // Each turn scales the zoom by 1 + deltaY / 4, so deltaY 0.4 asks for 1.1 times the current
    // scale.
    requestedPixelsPerSecond = pixelsPerSecond + pixelsPerSecond * wheel.deltaY * 0.25f;
    sendActionMessage ("HorZoomChangedTime");
}

void CtvrJTimeDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* moved = dynamic_cast<CtvrJTransportCursor*> (source);
    if (moved == nullptr)
        return;

    // A dragged loop marker that crosses the other one first moves that other marker to its x;
    // then the dragged marker is re-placed, snapped, and its time stored.
    if (moved == loopEndMarker && loopEndMarker->getX() < loopStartMarker->getX() + loopStartMarker->getWidth() / 2)
        placeMarkerAt (loopEndMarker->getX(), loopStartMarker);
    else if (moved == loopStartMarker && loopStartMarker->getX() - loopStartMarker->getWidth() / 2 > loopEndMarker->getX())
        placeMarkerAt (loopStartMarker->getX(), loopEndMarker);

    placeMarkerAt (moved->getX(), moved);

    if (moved == loopStartMarker)
        sendActionMessage ("LoopStartChangedTime");
    else if (moved == loopEndMarker)
        sendActionMessage ("LoopEndChangedTime");
    else if (moved == arrow)
        sendActionMessage ("TransportChangedTime");
}
