/*
 * Implements the arrangement canvas, a component larger than its parent. It scrolls by moving its
 * own top-left into negative coordinates and zooms by resizing, and pixelsPerSecond and rowHeight
 * are tied to its width and height. It draws the bar and beat grid, owns the transport cursor and
 * a lasso as children, and keeps a lock-guarded list of tracks, each a mixer source with its
 * display objects, which feed the shared selection. Mouse input splits into rubber band, hand drag
 * and a timer-delayed click that places the cursor; results leave as change messages and named
 * action messages.
 */
#include "views/arrangement/CtvrJMainDisplay.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJInputState.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

namespace
{
// The upper limit of horizontal zoom in setPixelsPerSecond and zoomBoundsHorizontally.
constexpr double maxPixelsPerSecond = 5000.0;

// A linear search by pointer identity.
bool isInMixer (const CtvrJPositionableMixerAudioSource& mixer, juce::PositionableAudioSource* source)
{
    for (int i = 0; i < mixer.getNumSources(); ++i)
        if (mixer.getSource (i) == source)
            return true;
    return false;
}
} // namespace

//==============================================================================
void CtvrJMainDisplay::DisplayTrack::bringObjectsToFront()
{
    // Raises the objects in list order, so the last one ends on top.
    for (auto* object : objects)
        if (object != nullptr)
            object->toFront (true);
}

//==============================================================================
CtvrJMainDisplay::CtvrJMainDisplay (juce::UndoManager* undoManagerIn, CtvrJMixerManager* mixerManagerIn)
    : undoManager (undoManagerIn), mixerManager (mixerManagerIn)
{
    // A raw child, freed by deleteAllChildren in the destructor. Listening to it lets
    // changeListenerCallback forward its moves as TransportChangedMain.
    transportCursor = new CtvrJTransportCursor (this, CtvrJTransportCursor::transportLine, true);
    transportCursor->addChangeListener (this);
    addAndMakeVisible (transportCursor);

    // Always on top, so the rubber band stays above the objects.
    lasso = new juce::LassoComponent<CtvrJAudioDisplayObject*>();
    addAndMakeVisible (lasso);
    lasso->setAlwaysOnTop (true);

    // Before the canvas has a parent, the visible size is 0, so setLength applies only minLength.
    setRowHeight (12.0f, -1.0f);
    setLength (20.0f);
    dragScrollOffsetX = dragScrollOffsetY = 0;
}

CtvrJMainDisplay::~CtvrJMainDisplay()
{
    // The timer and animations stop, and the lasso ends, before deleteAllChildren removes the
    // cursor, the lasso and the objects.
    stopTimer();
    animator.cancelAllAnimations (false);
    removeAllChangeListeners();
    removeAllActionListeners();
    lasso->endLasso();
    transportCursor->removeChangeListener (this);
    deleteAllChildren();
}

// The visible area is the parent's size; the canvas's own x and y are offsets of at most 0 inside
// it. Without a parent it is 0.
int CtvrJMainDisplay::visibleWidth() const
{
    auto* parent = getParentComponent();
    return parent != nullptr ? parent->getWidth() : 0;
}

int CtvrJMainDisplay::visibleHeight() const
{
    auto* parent = getParentComponent();
    return parent != nullptr ? parent->getHeight() : 0;
}

void CtvrJMainDisplay::setCursorKind (int interactionKind)
{
    if (auto* looks = findViewLooks (this))
        setMouseCursor (looks->getMouseCursorFor (interactionKind));
}

bool CtvrJMainDisplay::isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods) const
{
    auto* looks = findViewLooks (this);
    return looks != nullptr && looks->isModifierCombinationDown (interactionKind, mods);
}

void CtvrJMainDisplay::placeCursor (int x)
{
    // The cursor is 3 px wide. Callers pass the time's pixel minus 1, and getCursorPosition adds
    // the 1 back.
    transportCursor->setBounds (x, 0, 3, getHeight());
}

//==============================================================================
void CtvrJMainDisplay::drawGrid (juce::Graphics& g, bool barsOnly, float top, float bottom)
{
    const double pps = pixelsPerSecond;
    // With denominator 4, 4 grid steps per beat and tempo 120, step = 60 / (4 * 4 * 0.25 * 120) =
    // 0.125 s. A 4/4 bar then holds 16 steps, which are 25 px apart at 200 pps.
    const double step = 60.0 / ((double) denominator * (double) gridStepsPerBeat * 0.25 * (double) tempo);
    const int barSteps = juce::jmax (1, (int) ((float) numerator * gridStepsPerBeat));   // never divide by zero
    const int stepsPerBeat = juce::jmax (1, (int) gridStepsPerBeat);
    const double stepPixels = step * pps;

    const auto barColour = getColourProperty (this, "bar_line_color", true, juce::Colours::black);
    const auto beatColour = getColourProperty (this, "4th_bar_line_color", true, juce::Colours::black);
    const auto stepColour = getColourProperty (this, "8th_bar_line_color", true, juce::Colours::black);
    const auto textColour = getColourProperty (this, "bar_text_color", true, juce::Colours::black).withAlpha (0.3f);

    if (bottom == 0.0f)
        bottom = (float) getHeight();

    const auto clip = g.getClipBounds();
    // Starts at the last grid step at or before the clip's left edge. With clip x 1000, pps 200
    // and step 0.125, t is 5.0 s; with a clip 400 px wide, end is 7.125 s.
    double t = std::trunc (juce::jmax (0.0, clip.getX() / pps) / step) * step;
    const double end = clip.getWidth() / pps + step + t;
    t -= 9.0 * step;   // bars that begin left of the clip still get their numbers
    // The step counter that tells bar lines, beat lines and bar numbers apart: 31 for t = 3.875 s.
    int index = juce::roundToInt (t / step);
    const double fontSize = juce::jmin (pps, 64.0);
    const int numberEvery = 1 + (int) (4.0f * gridStepsPerBeat);
    const int numeratorSteps = juce::jmax (1, numerator);

    auto drawNumber = [&] (double at)
    {
        // With 16 steps per bar, step index 32 begins bar 3.
        const int bar = index / barSteps + 1;

        if (stepPixels > 1.0)
        {
            g.setColour (textColour);
            g.setFont (juce::Font ((float) fontSize, juce::Font::bold));
            // Subtracting getY, which is at most 0, keeps the numbers at the top of the visible
            // area while the canvas scrolls vertically. The font size is pps capped at 64.
            g.drawFittedText (juce::String (bar),
                              juce::Rectangle<int> ((int) (at * pps + 1.0), (int) (3.0 - getY() - 0.2 * fontSize),
                                                    (int) (4.0 * fontSize), (int) (0.5 * fontSize)),
                              juce::Justification::topLeft, 1, 0.1f);
            return;
        }

        // At this zoom only every so many bars get a number.
        const bool wanted = barsOnly ? (index / numeratorSteps + 1) % 5 == 0 : bar % numberEvery == 0;
        if (! wanted)
            return;

        // Caps the font at 16 px (twice 8).
        const double f = juce::jmin (pps, 8.0);
        g.setColour (textColour);
        g.setFont (juce::Font ((float) (2.0 * f), juce::Font::bold));
        g.drawFittedText (juce::String (bar),
                          juce::Rectangle<int> ((int) (at * pps + 1.0), (int) (3.0 - getY() - 0.2 * f),
                                                (int) (8.0 * f), (int) f),
                          juce::Justification::topLeft, 1, 0.1f);
    };

    while (t < end)
    {
        const int x = juce::roundToInt (t * pps);
        const int inBar = index % barSteps;

        // Bar starts always get a line. They get a number on the canvas only in barsOnly mode or
        // while the time display is hidden.
        if (inBar == 0)
        {
            g.setColour (barColour);
            g.drawVerticalLine (x, top, bottom);
            if (barsOnly || ! timeDisplayVisible)
                drawNumber (t);
        }
        else if (! barsOnly && stepPixels > 1.0)
        {
            if (inBar % stepsPerBeat == 0)
            {
                g.setColour (beatColour);
                g.drawVerticalLine (x, top, bottom);
            }
            else if (stepPixels > gridStepsPerBeat * 0.5)
            {
                g.setColour (stepColour);
                g.drawVerticalLine (x, top, bottom);
            }
        }

        t += step;
        index += 1;
    }
}

void CtvrJMainDisplay::paint (juce::Graphics& g)
{
    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);
    // A bottom of 0 makes the grid fill the full height.
    drawGrid (g, false, 0.0f, 0.0f);
}

//==============================================================================
void CtvrJMainDisplay::setLength (float seconds)
{
    // Never below minLength, and with a parent also long enough to fill the visible width, with
    // zoom taken as at least 3: 1000 px at 200 pps give at least 5 s.
    length = juce::jmax (seconds, minLength);
    if (getParentComponent() != nullptr)
        length = juce::jmax (length, (float) (visibleWidth() / juce::jmax (pixelsPerSecond, 3.0)));

    setSize ((int) (length * pixelsPerSecond), getHeight());
}

void CtvrJMainDisplay::setPixelsPerSecond (double p, double anchorX)
{
    const double old = pixelsPerSecond;
    // Read at the old zoom, before it changes, so that the cursor keeps its time.
    const double cursorTime = juce::jmax (0.0, (transportCursor->getX() + 1) / old);
    const int w = visibleWidth();
    // The smallest zoom that still fills the view: 1000 px for 20 s gives 50 pps.
    const double minimum = w / (double) length;

    if (anchorX == -1.0)
        anchorX = getX();

    pixelsPerSecond = juce::jmax (juce::jmin (p, maxPixelsPerSecond), minimum);

    const int newWidth = juce::roundToInt (length * pixelsPerSecond);
    // Keeps the time under anchorX in place. Old 100, new 200, x -500, anchor 300: 8 s sits under
    // the anchor, and the new x = 300 - 800 / 100 * 200 = -1300 puts 1600 px (8 s) there again.
    // jmin keeps the left edge from moving right of the view's left edge.
    int newX = juce::jmin (0, juce::roundToInt (anchorX - (anchorX - getX()) / old * pixelsPerSecond));
    // A zoom out must not leave the canvas short of the visible area's right edge.
    newX = juce::jmax (newX, juce::jmin (0, w - newWidth));

    // Stops page turns until setTransportPosition reports play again.
    playing = false;
    placeCursor (juce::roundToInt (juce::jmax (0.0, pixelsPerSecond * cursorTime) - 1.0));
    // setBounds fires resized, which derives the same zoom from newWidth / length up to rounding,
    // so the cursor placed above stays.
    setBounds (newX, getY(), newWidth, getHeight());
    repaint();
}

void CtvrJMainDisplay::setRowHeight (float h, float anchorY)
{
    const int visH = visibleHeight();

    if (anchorY == -1.0f)
        anchorY = (float) (visH / 2);

    const float old = rowHeight;
    h = juce::jlimit (minRowHeight, maxRowHeight, h);
    // The content is never shorter than the view. So rowHeight can exceed maxRowHeight: a 600 px
    // view with 128 rows and h 3 gives 4.6875.
    const float contentHeight = juce::jmax ((float) visH, (float) numRows * h);
    rowHeight = contentHeight / (float) numRows;

    // Keeps the row under anchorY fixed, then clamps so that the canvas neither starts below the
    // view's top nor ends above its bottom.
    int newY = juce::roundToInt (anchorY - (anchorY - (float) getY()) / old * rowHeight);
    if (newY > 0)
        newY = 0;
    if ((float) newY + contentHeight < (float) visH)
        newY = 0;

    setBounds (getX(), newY, getWidth(), (int) ((float) numRows * rowHeight));
}

void CtvrJMainDisplay::setNumRows (int n)
{
    numRows = n;
    // The row height stays and the canvas height follows the count.
    setBounds (getX(), getY(), getWidth(), (int) ((float) n * rowHeight));
    repaint();
}

void CtvrJMainDisplay::resized()
{
    // The animated zooms only move and resize the canvas: the zoom follows from the size. A
    // canvas without width or height yet (while it is being built) keeps its zoom.
    const double old = pixelsPerSecond;

    if (getHeight() > 0 && numRows > 0)
        rowHeight = (float) getHeight() / (float) numRows;
    if (getWidth() > 0 && length > 0.0f)
        pixelsPerSecond = getWidth() / (double) length;

    playing = false;
    // Scales the cursor with the zoom: x 399 at 200 pps marks 2 s, which at 400 pps is x 799.
    placeCursor (juce::roundToInt (juce::jmax (0.0, (transportCursor->getX() + 1) / old * pixelsPerSecond) - 1.0));
}

void CtvrJMainDisplay::parentSizeChanged()
{
    // Reapplies the current zoom so that its clamps take effect for the new visible size.
    setRowHeight ((float) getHeight() / (float) numRows, -1.0f);
    setPixelsPerSecond (getWidth() / (double) length, -1.0);
}

//==============================================================================
void CtvrJMainDisplay::scrollToShowTime (double seconds)
{
    const double px = juce::jmax (0.0, seconds * pixelsPerSecond);
    const int w = visibleWidth();
    const int x = getX();
    // over is how far px lies past the visible right edge (canvas x = w - x). under is px relative
    // to the visible left edge.
    const double over = px - (w - x);
    const double under = px + x;
    const double lowest = -(getWidth() - w);

    // Scrolls just enough to bring the time to the nearer edge, clamped to between lowest and 0.
    // With w 1000, x -2000 and px 3500, over is 500 and x becomes -2500.
    if (over > 1.0)
        setTopLeftPosition ((int) juce::jmax (juce::jmin (x - over, 0.0), lowest), getY());
    else if (under < -1.0)
        setTopLeftPosition ((int) juce::jmax (juce::jmin (x - under, 0.0), lowest), getY());
}

void CtvrJMainDisplay::setTransportPosition (double seconds, bool mayScroll, bool playingNow)
{
    const double px = juce::jmax (0.0, seconds * pixelsPerSecond);
    playing = playingNow;

    // Follows only during play with following on and no mouse button held, so a drag is never
    // moved under the pointer.
    if (mayScroll && playing && followCursor && ! CtvrJInputState::isMouseButtonDown())
    {
        const int w = visibleWidth();
        const int x = getX();
        const double over = px - (w - x);
        const double under = px + x;
        const double lowest = -(getWidth() - w);

        // Page turns: the cursor ends at the left edge going forwards, at the right edge going back.
        if (over > 1.0)
            setTopLeftPosition ((int) juce::jmax (juce::jmin (x - over - w, 0.0), lowest), getY());
        else if (under < -1.0)
            setTopLeftPosition ((int) juce::jmax (juce::jmin (x - under + w, 0.0), lowest), getY());
    }

    placeCursor (juce::roundToInt (px - 1.0));
}

double CtvrJMainDisplay::getCursorPosition() const
{
    return (transportCursor->getX() + 1) / pixelsPerSecond;
}

void CtvrJMainDisplay::setCutGlueMode (bool shouldCutGlue)
{
    // The temporary mode is cleared on every call, but only a real change of cutGlueMode is
    // announced.
    temporaryCutGlueMode = false;
    if (shouldCutGlue == cutGlueMode)
        return;
    cutGlueMode = shouldCutGlue;
    sendChangeMessage();
    repaint();
}

void CtvrJMainDisplay::updateAdditionalBar()
{
    sendActionMessage ("UpdateAdditionalBar");
    repaint();
}

//==============================================================================
double CtvrJMainDisplay::snapToGrid (double seconds) const
{
    // The same step as drawGrid's for denominator 4. The value is rounded to the nearest step, and
    // negatives become 0: at 0.125 s, 0.3 becomes 0.25.
    const float step = 60.0f / (gridStepsPerBeat * tempo);
    return juce::jmax (0.0, (double) (std::trunc ((float) seconds / step + 0.5f) * step));
}

double CtvrJMainDisplay::snapTime (double seconds) const
{
    // Snapping is skipped when it is off or while the looks report combination 9 down.
    if (! snapEnabled || isModifierCombinationDown (9, CtvrJInputState::getCurrentModifiers()))
        return seconds;

    const float step = 60.0f / (gridStepsPerBeat * tempo);
    // Rounds the magnitude and restores the sign, so -0.3 becomes -0.25 as 0.3 becomes 0.25.
    const float sign = seconds >= 0.0 ? 1.0f : -1.0f;
    const float q = (float) std::abs (seconds) / step;
    const float nearest = std::trunc (q + 0.5f);

    // Exactly halfway between two steps stays where it is.
    if (std::abs (q - nearest) < 0.5f)
        return (double) (sign * nearest * step);
    return seconds;
}

//==============================================================================
juce::MouseEvent CtvrJMainDisplay::autoScrollForDrag (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this);
    // The pointer in canvas coordinates, built from the press point and the drag offset.
    const auto p = local.mouseDownPosition + local.getOffsetFromDragStart().toFloat();

    const int w = visibleWidth(), h = visibleHeight();
    const int x = getX(), y = getY();
    // A band of 5% of the visible size along each edge triggers scrolling. In a 1000 px wide view
    // the band is 50 px and each call scrolls 20 px sideways; vertical steps are half as large.
    const float marginX = 0.05f * (float) w, marginY = 0.05f * (float) h;

    float dx = 0.0f, dy = 0.0f;
    if (p.x > (float) (w - x) - marginX)
        dx = 0.4f * marginX;
    else if (p.x < marginX - (float) x)
        dx = -0.4f * marginX;
    if (p.y > (float) (h - y) - marginY)
        dy = 0.2f * marginY;
    else if (p.y < marginY - (float) y)
        dy = -0.2f * marginY;

    const int newX = (int) juce::jmax (juce::jmin ((float) x - dx, 0.0f), (float) -(getWidth() - w));
    const int newY = (int) juce::jmax (juce::jmin ((float) y - dy, 0.0f), (float) -(getHeight() - h));

    // The offsets add up over the drag until resetDragScrollOffset, and the returned event
    // subtracts them from the press point.
    dragScrollOffsetX += newX - x;
    dragScrollOffsetY += newY - y;
    setTopLeftPosition (newX, newY);

    return e.withNewPosition (juce::Point<float> (e.mouseDownPosition.x - (float) dragScrollOffsetX + (float) e.getDistanceFromDragStartX(),
                                                  e.mouseDownPosition.y - (float) dragScrollOffsetY + (float) e.getDistanceFromDragStartY()));
}

void CtvrJMainDisplay::resetDragScrollOffset()
{
    dragScrollOffsetX = dragScrollOffsetY = 0;
}

//==============================================================================
void CtvrJMainDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto& m = e.mods;
    const bool ctrlAndAlt = m.isCtrlDown() && m.isAltDown();

    // Left or right without ctrl+alt starts a rubber band. Both paths set clickPending, so a
    // release without a drag places the cursor.
    if ((m.isLeftButtonDown() || m.isRightButtonDown()) && ! ctrlAndAlt)
    {
        lassoActive = false;
        clickPending = true;
        lasso->endLasso();

        // ctrl with the left button lets the rubber band combine with the current selection.
        if (! (m.isCtrlDown() && ! m.isRightButtonDown()))
        {
            selection.deselectAll();
            repaint();
        }

        lasso->beginLasso (e, this);
        return;
    }

    // A hand drag: the middle button, or ctrl+alt with a button.
    if (m.isLeftButtonDown() || m.isMiddleButtonDown())
        dragStartBounds = getBounds();
    lassoActive = false;
    clickPending = true;
}

void CtvrJMainDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // Any drag cancels the pending click.
    clickPending = false;

    const auto& m = e.mods;
    const bool ctrl = m.isCtrlDown(), alt = m.isAltDown();
    // The right button starts a rubber band only with ctrl alone, and only after more than 2 px.
    const bool rubberBand = (m.isLeftButtonDown() && ! (ctrl && alt))
                            || (m.isRightButtonDown() && ctrl && ! alt && e.getDistanceFromDragStart() > 2);
    const bool handDrag = (m.isLeftButtonDown() && ctrl && alt) || m.isMiddleButtonDown();

    if (rubberBand)
    {
        lassoActive = true;
        setCursorKind (1);
        lasso->dragLasso (e);
    }
    else if (handDrag)
    {
        setCursorKind (2);
        const int w = visibleWidth(), h = visibleHeight();
        // Clamped so that the canvas always covers the view: x stays between w - getWidth() and 0.
        const int newX = juce::jmin (0, juce::jmax (dragStartBounds.getX() + e.getDistanceFromDragStartX(), w - getWidth()));
        const int newY = juce::jmin (0, juce::jmax (dragStartBounds.getY() + e.getDistanceFromDragStartY(), h - getHeight()));
        lassoActive = true;
        setTopLeftPosition (newX, newY);

        const int cursorOnScreen = transportCursor->getX() + newX;
        // Dragging the cursor out of view while playing turns following off, and the change is
        // announced.
        if (playing && followCursor && (cursorOnScreen < 0 || cursorOnScreen > w))
        {
            followCursor = false;
            sendActionMessage ("MainFollowCursorChanged");
        }
    }
    else
    {
        setCursorKind (0);
    }

    // Runs on every drag, whatever its mode.
    autoScrollForDrag (e);
}

void CtvrJMainDisplay::mouseUp (const juce::MouseEvent& e)
{
    setCursorKind (0);

    if (lassoActive)
    {
        // Ctrl+alt at release leaves the lasso running.
        if (! (e.mods.isCtrlDown() && e.mods.isAltDown()))
            lasso->endLasso();
    }
    else if (clickPending)
    {
        clickPending = false;
        // The cursor goes to the click 240 ms later, in timerCallback, placed one pixel left as
        // placeCursor expects.
        pendingClickX = juce::roundToInt (e.position.x - 1.0f);
        startTimer (240);
    }

    sendChangeMessage();
}

void CtvrJMainDisplay::timerCallback()
{
    // One shot: the timer stops before the cursor moves.
    stopTimer();
    placeCursor (pendingClickX);
    sendActionMessage ("TransportChangedMain");
}

void CtvrJMainDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == transportCursor)
        sendActionMessage ("TransportChangedMain");
}

void CtvrJMainDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A horizontal delta is used in preference to a vertical one. The anchor is in parent
    // coordinates because setPixelsPerSecond compares it with getX.
    const float delta = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
    auto* parent = getParentComponent();
    const auto p = parent != nullptr ? e.getEventRelativeTo (parent).position : e.position;

    if (isModifierCombinationDown (6, e.mods))
    {
        // Zooms by a quarter of the delta: a delta of 0.2 multiplies the zoom by 1.05.
        setPixelsPerSecond (pixelsPerSecond + delta * pixelsPerSecond * 0.25, p.x);
        sendActionMessage ("HorZoomChangedMain");
        return;
    }

    if (isModifierCombinationDown (7, e.mods))
    {
        // Rows change by a sixteenth of the delta.
        setRowHeight (rowHeight + rowHeight * delta * 0.25f * 0.25f, p.y);
        return;
    }

    int x = getX(), y = getY();
    // Scrolls by delta seconds' worth of pixels sideways, or by delta * 128 px vertically, both
    // clamped so that the canvas covers the view.
    if (isModifierCombinationDown (4, e.mods))
        x = juce::jmin (0, juce::jmax (juce::roundToInt (x + delta * pixelsPerSecond), visibleWidth() - getWidth()));
    else if (isModifierCombinationDown (5, e.mods))
        y = juce::jmin (0, juce::jmax (juce::roundToInt ((float) y + delta * 128.0f), visibleHeight() - getHeight()));

    clickPending = false;
    setTopLeftPosition (x, y);
}

//==============================================================================
void CtvrJMainDisplay::zoomBoundsHorizontally (juce::Rectangle<int>& r, double p, double anchorX)
{
    // Computes target bounds for an animated zoom without changing pixelsPerSecond. resized
    // derives the zoom once the animator applies the bounds. The anchor defaults to the centre of
    // the view.
    if (anchorX == -1.0)
        anchorX = visibleWidth() / 2;

    const double zoom = juce::jmin (p, maxPixelsPerSecond);
    r.setWidth ((int) (r.getWidth() * zoom / pixelsPerSecond));
    r.setX (juce::jmin (0, juce::roundToInt (anchorX - (anchorX - r.getX()) / pixelsPerSecond * zoom)));

    playing = false;
    placeCursor (juce::roundToInt (juce::jmax (0.0, pixelsPerSecond * getCursorPosition()) - 1.0));
}

void CtvrJMainDisplay::zoomBoundsVertically (juce::Rectangle<int>& r, float h, float anchorY)
{
    if (anchorY == -1.0f)
        anchorY = (float) (visibleHeight() / 2);

    // An unchanged height leaves r as it is.
    if (h == rowHeight)
        return;

    h = juce::jmax (h, minRowHeight);
    // Keeps the row under anchorY fixed, like setRowHeight.
    r.setY (juce::roundToInt (anchorY - (anchorY - (float) r.getY()) / rowHeight * h));
    r.setHeight ((int) ((float) numRows * h));
}

juce::Rectangle<int> CtvrJMainDisplay::getLassoZoomBounds() const
{
    // Rows are counted as 128 pitches from the top, row 127 at the top.
    const auto a = lastLassoArea.toDouble();
    const double topRow = 127.0 - a.getY() / rowHeight;
    const double bottomRow = 127.0 - a.getBottom() / rowHeight;
    // The floor of 0.1 rows keeps the division finite for a flat lasso.
    const double span = juce::jmax (0.1, topRow - bottomRow);
    const double t0 = juce::jmax (0.0, a.getX() / pixelsPerSecond);
    const double tSpan = a.getRight() / pixelsPerSecond - t0;
    // Makes the lasso's rows fill the view. With row height 10 and a lasso from y 100 to 300, rows
    // 117 to 97 span 20, so the canvas becomes 6.4 visible heights tall with row 117 at the top.
    const double newHeight = visibleHeight() * 128.0 / span;
    // Makes the lasso's time span fill the view's width; a lasso with no width keeps the visible
    // width.
    const double newWidth = tSpan > 0.0 ? visibleWidth() * (double) length / tSpan : (double) visibleWidth();

    return { (int) (-newWidth * t0 / length), (int) (-(127.0 - topRow) * newHeight / 128.0),
             (int) newWidth, (int) newHeight };
}

void CtvrJMainDisplay::animateZoomToLasso()
{
    // Animates the bounds over 200 ms; resized derives the new zoom from them.
    animator.animateComponent (this, getLassoZoomBounds(), getAlpha(), 200, false, 1.0, 1.0);
}

void CtvrJMainDisplay::animateZoomToFit()
{
    animator.animateComponent (this, getZoomToFitBounds (true), getAlpha(), 200, false, 1.0, 1.0);
}

//==============================================================================
int CtvrJMainDisplay::findTrack (juce::PositionableAudioSource* source, DisplayTrack*& entry) const
{
    // On a miss, entry becomes nullptr and the result is -1.
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i]->source == source)
        {
            entry = tracks[i];
            return i;
        }
    }
    entry = nullptr;
    return -1;
}

void CtvrJMainDisplay::findObjectPosition (CtvrJAudioDisplayObject* object, int& trackIndex, int& objectIndex) const
{
    // On a miss, both outputs keep what the caller put in.
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < tracks.size(); ++i)
    {
        const int j = tracks[i]->objects.indexOf (object);
        if (j >= 0)
        {
            trackIndex = i;
            objectIndex = j;
            return;
        }
    }
}

void CtvrJMainDisplay::removeTrackObjects (DisplayTrack& track)
{
    // juce::CriticalSection is reentrant, so removeStaleTracks can call this while already holding
    // the lock.
    const juce::ScopedLock sl (lock);
    for (auto* object : track.objects)
    {
        if (object == nullptr)
            continue;
        // Each object is detached from the component tree, the listener list and the selection
        // before it is deleted.
        removeChildComponent (object);
        removeChangeListener (object);
        selection.deselect (object);   // the selection never holds a deleted object
        delete object;
    }
    track.objects.clear();
}

void CtvrJMainDisplay::removeStaleTracks()
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        // Counting down lets tracks.remove(i) run without skipping the next track. Tracks without
        // a source stay.
        for (int i = tracks.size(); --i >= 0;)
        {
            auto* track = tracks[i];
            if (track->source != nullptr && ! isInMixer (*mixer, track->source))
            {
                removeTrackObjects (*track);
                tracks.remove (i);
            }
        }
    }
    repaint();
}

//==============================================================================
void CtvrJMainDisplay::deselectAll()
{
    selection.deselectAll();
}

juce::SelectedItemSet<CtvrJAudioDisplayObject*>& CtvrJMainDisplay::getLassoSelection()
{
    return selection;
}

void CtvrJMainDisplay::findLassoItemsInArea (juce::Array<CtvrJAudioDisplayObject*>& results,
                                             const juce::Rectangle<int>& area)
{
    // Stored even when empty; getLassoZoomBounds reads it.
    lastLassoArea = area;
    if (area.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    for (auto* track : tracks)
    {
        for (auto* object : track->objects)
        {
            // Hidden objects are caught too: the rubber band looks at bounds only.
            if (object == nullptr || object->getBounds().isEmpty() || ! object->getBounds().intersects (area))
                continue;
            results.addIfNotAlreadyThere (object);
            // Objects join the selection directly, besides being reported in results.
            selection.addToSelection (object);
        }
    }
}

void CtvrJMainDisplay::selectAll()
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr)
        return;

    // Adds to the current selection without clearing it, and only visible objects of active
    // tracks.
    const juce::ScopedLock sl (lock);
    for (auto* track : tracks)
    {
        // Only a source that is in the mixer sits on a track; the mixer answers 0 for others.
        if (track->source == nullptr || ! isInMixer (*mixer, track->source)
            || ! mixer->isTrackActive (mixer->getTrackOfSource (track->source)))
            continue;

        for (auto* object : track->objects)
            if (object != nullptr && object->isVisible())
                selection.addToSelection (object);
    }
}

void CtvrJMainDisplay::selectLastTrackObjects()
{
    const juce::ScopedLock sl (lock);
    // Replaces the selection with every object of the last track, hidden ones included.
    selection.deselectAll();
    if (tracks.isEmpty())
        return;

    for (auto* object : tracks.getLast()->objects)
        if (object != nullptr)
            selection.addToSelection (object);
}

void CtvrJMainDisplay::pruneSelection()
{
    const juce::ScopedLock sl (lock);

    // Survivors, last selected first; an object no track holds any more may be gone already
    // and is never touched.
    juce::Array<CtvrJAudioDisplayObject*> survivors;
    const auto& current = selection.getItemArray();
    for (int i = current.size(); --i >= 0;)
    {
        auto* object = current.getUnchecked (i);
        for (auto* track : tracks)
        {
            if (track->objects.contains (object))
            {
                survivors.add (object);
                break;
            }
        }
    }

    // Objects no track holds any more are dropped; the survivors are compared by pointer only.
    selection.replaceWith (survivors);
}
