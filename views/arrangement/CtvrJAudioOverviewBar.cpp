/*
 * Draws a strip summarising the whole arrangement and keeps the registered main displays scrolled
 * and zoomed together. Positions are fractions of the total length: start is where the visible
 * part begins and visibleFraction is how much of it shows. getGeometry turns these fractions into
 * pixels, leaving 10 pixels of grip room at each end. A press picks a drag mode through
 * updateCursor, drags change the two fractions, and moveDisplays re-places every showing display
 * to match. When a display is moved by other means, componentMovedOrResized reads the fractions
 * back and aligns the other displays; the busy counter marks moves the bar makes itself, so their
 * notifications only mirror values instead of cascading.
 */
#include "views/arrangement/CtvrJAudioOverviewBar.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

CtvrJAudioOverviewBar::CtvrJAudioOverviewBar (CtvrJMixerManager* manager) : mixerManager (manager)
{
    if (mixerManager != nullptr)
        mixerManager->addChangeListener (this);
    // The drawing is cached in an image and redrawn only when repaint is called, for example on
    // each mixer change through changeListenerCallback.
    setBufferedToImage (true);
}

CtvrJAudioOverviewBar::~CtvrJAudioOverviewBar()
{
    if (mixerManager != nullptr)
        mixerManager->removeChangeListener (this);
    // Listeners are removed so displays that outlive the bar no longer call back into it.
    deleteAllChildren();
    for (auto* d : displays)
        d->removeComponentListener (this);
    displays.clear();
}

void CtvrJAudioOverviewBar::addDisplay (CtvrJMainDisplay* display)
{
    // Nulls and duplicates are ignored, so each display is listened to once.
    if (display == nullptr || displays.contains (display))
        return;
    displays.add (display);
    // Listening delivers this display's moves to componentMovedOrResized and its deletion to
    // componentBeingDeleted.
    display->addComponentListener (this);
}

// Walks backwards so removing an entry does not skip the one after it.
void CtvrJAudioOverviewBar::componentBeingDeleted (juce::Component& c)
{
    // Called from the component's own destructor, when a dynamic_cast no longer finds the
    // display: compare addresses.
    for (int i = displays.size(); --i >= 0;)
        if (static_cast<juce::Component*> (displays.getUnchecked (i)) == &c)
            displays.remove (i);
}

void CtvrJAudioOverviewBar::setLength (float seconds)
{
    length = seconds;
    // busy sends the resize notifications caused by the displays' setLength through the mirroring
    // branch of componentMovedOrResized, instead of re-aligning every display.
    ++busy;
    for (auto* d : displays)
        d->setLength (seconds);
    --busy;
    repaint();
}

double CtvrJAudioOverviewBar::getEffectiveLength() const
{
    // A set length wins; 0 or less falls through to the mixer.
    if (length > 0.0f)
        return length;
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr)
        return 0.0;
    // Example: 441000 samples at 44100 Hz give 10 seconds; without a mixer the length is 0, which
    // getGeometry rejects.
    return (double) mixer->getTrackLength (-1) / mixer->getSampleRate();
}

bool CtvrJAudioOverviewBar::getGeometry (double& L, double& k) const
{
    L = getEffectiveLength();
    // Example: width 220 and L 10 give k = 20 pixels per second. L of 0 makes k infinite or NaN,
    // and a width of 20 or less makes k zero or negative; both fail the check.
    k = (getWidth() - 20) / L;
    return std::isfinite (L) && L > 0.0 && std::isfinite (k) && k > 0.0;
}

int CtvrJAudioOverviewBar::getHandleX() const
{
    double L, k;
    // Since k times L is the width minus 20, this is start times the grip-free width: start 0.25
    // on a 220-pixel bar gives 50.
    return getGeometry (L, k) ? (int) (k * start * L) : 0;
}

int CtvrJAudioOverviewBar::getHandleWidth() const
{
    double L, k;
    // The visible fraction of the grip-free width plus the left grip's 10 pixels: 0.1 on a
    // 220-pixel bar gives 30.
    return getGeometry (L, k) ? (int) (L * k * visibleFraction + 10.0) : 0;
}

void CtvrJAudioOverviewBar::setVisiblePart (double newStart, double newVisibleFraction)
{
    start = newStart;
    // Only the fractions change here; the displays are not moved.
    visibleFraction = newVisibleFraction;
    repaint();
}

//==============================================================================
void CtvrJAudioOverviewBar::updateCursor (int x)
{
    double L, k;
    if (! getGeometry (L, k))
    {
        // Mode -1 makes presses and drags do nothing while the geometry is unusable.
        dragMode = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    const int left = getHandleX();
    const int right = left + getHandleWidth();
    // Zones for left 50 and width 30 (right 80): 51 to 59 is the left grip (mode 0), 81 to 89 the
    // right grip (mode 2), 61 to 79 the body (mode 1); boundary pixels and everything else give
    // -1.
    if (x > left && x < left + 10)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        dragMode = 0;
    }
    else if (x > right && x < right + 10)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        dragMode = 2;
    }
    else if (x > left + 10 && x < right)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        dragMode = 1;
    }
    else
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        dragMode = -1;
    }
}

void CtvrJAudioOverviewBar::mouseMove (const juce::MouseEvent& e) { updateCursor (e.x); }
// Forgets the hover zone when the pointer leaves the bar.
void CtvrJAudioOverviewBar::mouseExit (const juce::MouseEvent&) { dragMode = -1; }

void CtvrJAudioOverviewBar::moveDisplays()
{
    // Until a display has moved the bar knows no visible width, and would squeeze them all to
    // nothing.
    if (visibleWidth <= 0 || visibleFraction <= 0.0)
        return;
    // The content width at which visibleWidth pixels show visibleFraction of it: 800 pixels at
    // 0.25 give 3200, and start 0.5 then places a display at x = -1600.
    const int c = (int) (visibleWidth / visibleFraction);
    // busy keeps the notifications from these setBounds calls in the mirroring branch of
    // componentMovedOrResized.
    ++busy;
    // Hidden displays are left where they are.
    for (auto* d : displays)
        if (d->isShowing())
            d->setBounds (juce::roundToInt (-(c * start)), d->getY(), c, d->getHeight());
    --busy;
}

void CtvrJAudioOverviewBar::mouseDown (const juce::MouseEvent& e)
{
    double L, k;
    if (! getGeometry (L, k))
        return;

    // The press decides the mode; the drags that follow keep it.
    updateCursor (e.x);
    const double w = getWidth();
    // A press on the body remembers where in the handle it landed, as a fraction of the bar width,
    // so the handle does not jump to the pointer when dragged.
    if (dragMode == 1)
        grabOffset = e.x / w - start;
    else if (dragMode == -1)
    {
        // A press outside the handle centres the visible part on the pointer: x 110 on a 220-pixel
        // bar with fraction 0.1 gives start 0.45. A press on a grip changes nothing until the
        // pointer is dragged.
        start = juce::jmax (0.0, e.x / w - visibleFraction / 2.0);
        moveDisplays();
        repaint();
    }
}

void CtvrJAudioOverviewBar::mouseDrag (const juce::MouseEvent& e)
{
    double L, k;
    if (! getGeometry (L, k))
        return;

    const double w = getWidth();
    const double x = e.x;
    switch (dragMode)
    {
        case 0:
        {
            const double end = start + visibleFraction;
            // Left grip: the end stays put while the start follows the pointer. Start 0.2 with
            // fraction 0.3 ends at 0.5; pulled to 0.3, the fraction becomes 0.2. Dragged past the
            // end, the fraction drops to its 0.001 floor.
            start = juce::jlimit (0.0, 1.0, x / w);
            visibleFraction = juce::jmax (juce::jmin (end - start, 1.0 - start), 0.001);
            break;
        }
        case 1:
            // Body: keeps the grab offset, and the clamp holds the start between 0 and 1 -
            // visibleFraction so the part stays inside the bar.
            start = juce::jmin (juce::jmax (0.0, x / w - grabOffset), 1.0 - visibleFraction);
            break;
        case 2:
        {
            // A pointer more than 10 pixels beyond the bar's right edge is ignored.
            if (x > w + 10.0)
                return;
            visibleFraction = juce::jmin (x / w - start, 1.0);
            // Dragged left of the start, the negative width moves the start back instead: start
            // 0.4 with the pointer at 0.3 gives start 0.3, and the floor below then sets the
            // fraction to 0.001.
            if (visibleFraction < 0.0)
                start = juce::jlimit (0.0, 1.0, start + visibleFraction);
            // Right onto the start (or just past it) leaves no width to show: the displays
            // would take an infinite or enormous content width and stop following.
            visibleFraction = juce::jmax (visibleFraction, 0.001);
            break;
        }
        default:
            // The press hit no handle zone, so nothing moves.
            return;
    }

    // The mode stays as the press chose it; only the pointer's shape follows.
    const int mode = dragMode;
    updateCursor (e.x);
    dragMode = mode;
    moveDisplays();
    repaint();
}

void CtvrJAudioOverviewBar::componentMovedOrResized (juce::Component& c, bool, bool)
{
    // Only main displays carry a visible part to follow.
    auto* display = dynamic_cast<CtvrJMainDisplay*> (&c);
    if (display == nullptr)
        return;
    auto* viewport = display->findParentComponentOfClass<CtvrZoomableViewPort>();
    // Hidden, empty or unplaced displays give no usable ratio, and skipping them keeps dw from
    // being zero below.
    if (viewport == nullptr || viewport->getMaximumVisibleWidth() <= 0 || display->getWidth() <= 0
        || ! display->isShowing())
        return;

    const double dw = display->getWidth();
    // This move was caused by the bar or by this method, so the fractions are only read back and
    // nothing else moves.
    if (busy.load() > 0)
    {
        visibleFraction = viewport->getMaximumVisibleWidth() / dw;
        start = -display->getX() / dw;
        return;
    }

    ++busy;
    visibleWidth = viewport->getMaximumVisibleWidth();
    visibleFraction = visibleWidth / dw;
    start = -display->getX() / dw;
    // This equals the display's own width, up to integer truncation.
    const int contentWidth = (int) (visibleWidth / visibleFraction);
    const double ownStart = start, ownFraction = visibleFraction;

    for (auto* d : displays)
    {
        if (d == display)
            continue;
        auto* port = d->findParentComponentOfClass<CtvrZoomableViewPort>();
        const int vd = port != nullptr ? port->getMaximumVisibleWidth() : 0;
        // Each other display gets the same visible fraction at its own viewport width: with 800 of
        // 3200 shown here and a 600-pixel viewport there, e is 0.75 and W is 2400, so 600 of 2400
        // shows.
        const double e = vd > 0 ? (double) vd / visibleWidth : 1.0;
        const double W = contentWidth * e;
        // The start is clamped so the other display does not scroll past its content end: start
        // 0.5 gives x = -1200, while start 0.8 is held at 0.75 and gives -1800. Without a viewport
        // vd is 0, and the whole contentWidth is used.
        const double x = -(W * juce::jmin (ownStart, 1.0 - vd / W));
        d->setBounds (juce::roundToInt (x), d->getY(), (int) W, d->getHeight());
    }

    // The others' notifications passed through the busy branch; the moved display decides.
    start = ownStart;
    visibleFraction = ownFraction;
    --busy;
    repaint();
}

//==============================================================================
void CtvrJAudioOverviewBar::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // f is the handle's height, which leaves 3 pixels above and below it.
    const float f = h - 6.0f;

    const auto background = getColourProperty (this, "overview_background_color", true, juce::Colours::white);
    const auto object = getColourProperty (this, "overview_object_color", true, juce::Colour (0xff555555));
    const auto handle = getColourProperty (this, "overview_handle_color", true, juce::Colours::white);
    const auto handleStroke = getColourProperty (this, "overview_handle_stroke_color", true, juce::Colours::darkgrey);

    const juce::FillType plain (background);
    // A fill-type property can replace the plain background colour.
    g.setFillType (*getFillTypeProperty (this, "overview_background_filltype", true, &plain));
    g.fillAll();

    // Without a usable length or width there is nothing to draw (and the outline's step would
    // not advance).
    double L, k;
    if (! getGeometry (L, k))
        return;

    const int left = getHandleX();
    const int handleWidth = getHandleWidth();
    const int right = left + handleWidth;

    if (auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr)
    {
        // The outline is sampled every 2 pixels: at k = 20 that is every 0.1 seconds.
        const double step = 2.0 / k;
        const float mid = h / 2.0f;
        for (int i = 0; i < mixer->getNumSources(); ++i)
        {
            auto* source = mixer->getSource (i);
            // Only voices on shownTrack are drawn, and only those of the movable stretchable kind.
            if (mixer->getTrackOfSource (source) != shownTrack)
                continue;
            auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (source);
            if (voice == nullptr)
                continue;

            // o places the voice on the timeline: the outline runs from its head cut shifted by o
            // to its end time, while levels are read at voice time t - o.
            const double o = voice->getPlaybackOffset();
            const double a = voice->getHeadCut() + o;
            const double z = voice->getEndTime();

            juce::Path upper[3], lower[3];
            int part = 0;
            // Each part is a pair of closed shapes running out from the midline to the level and
            // back. Part 0 lies before the visible part, part 1 inside it and part 2 after it.
            const auto startPart = [&] (int p, float x) {
                upper[p].startNewSubPath (x, mid);
                lower[p].startNewSubPath (x, mid);
            };
            const auto endPart = [&] (int p, float x) {
                upper[p].lineTo (x, mid);
                lower[p].lineTo (x, mid);
            };
            // The 10-pixel offset leaves room for the left grip, matching the x positions below.
            startPart (0, (float) (a * k + 10.0));

            for (double t = a; t <= z; t += step)
            {
                const float x = (float) (t * k + 10.0);
                // Each switch happens one step early so that neighbouring parts share an x; both
                // switches can fall on the same sample when the voice starts after the visible
                // part.
                if (part == 0 && t > start * L - step)
                {
                    endPart (0, x);
                    part = 1;
                    startPart (1, x);
                }
                if (part == 1 && t > (start + visibleFraction) * L - step)
                {
                    endPart (1, x);
                    part = 2;
                    startPart (2, x);
                }
                // Scaling by f/h keeps peaks inside the handle's height: at full level the outline
                // reaches f/2 from the midline.
                const float level = voice->getLevelAtTime (t - o) * f / h;
                upper[part].lineTo (x, (1.0f - level) * mid);
                lower[part].lineTo (x, (1.0f + level) * mid);
                // Once t is so large that adding step no longer changes it, the loop would never
                // end.
                if (t + step <= t)
                    break;
            }
            endPart (part, (float) (z * k + 10.0));

            // Only the parts the loop reached are drawn. The visible part is filled with the
            // object colour; the others are filled with the background, so only their outline
            // shows.
            for (int p = 0; p <= part; ++p)
                for (auto* outline : { &upper[p], &lower[p] })
                {
                    outline->closeSubPath();
                    g.setColour (p == 1 ? object : background);
                    g.fillPath (*outline);
                    g.setColour (object);
                    g.strokePath (*outline, juce::PathStrokeType (0.7f));
                }
        }
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        // The shading is clipped to the handle's span, including its right grip.
        g.reduceClipRegion (left, 3, handleWidth + 10, (int) f);
        g.setGradientFill (juce::ColourGradient (background, 0.0f, 0.0f, background.withAlpha (0.7f), 0.0f, h / 2.0f,
                                                 true));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (w * (float) start, 3.0f, (float) right - 2.0f, f / 2.0f));
    }

    g.setColour (handleStroke);
    // The half-pixel offsets put the 1-pixel frame on whole pixels; the frame starts past the left
    // grip.
    g.drawRect (juce::Rectangle<float> ((float) left + 12.5f, 3.11f, (float) handleWidth - 13.0f, f - 0.22f), 1.0f);

    // Each grip is a 13-pixel rounded rectangle clipped to 13 pixels of width, so its offset from
    // the clip decides which rounded side is cut off.
    const auto drawGrip = [&] (int clipX, float x) {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (clipX, 3, 13, (int) f);
        const juce::Rectangle<float> r (x, 3.0f, 13.0f, f);
        g.setColour (handle);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (handleStroke);
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    };
    drawGrip (left, (float) left + 2.0f);
    drawGrip (right - 1, (float) right - 5.0f);
}
