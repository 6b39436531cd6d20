/*
 * Keeps the bar's position as startFraction, a fraction of the total range, and its view as
 * visibleLength, in range units; updateThumbPosition turns these into a pixel thumb inside the
 * thumb area that resized sets. Mouse, wheel, key and timer input all go through setCurrentRange,
 * which clamps the values and queues an async update. handleAsyncUpdate then tells each listener
 * either scrollBarMoved or, while a grip drag has set zoomFraction, scrollBarZoomed. Grip drags
 * write startFraction and zoomFraction directly without moving the thumb; the listener resizes its
 * content and sets the range again. Drawing uses the look's LookAndFeelMethods when it has them,
 * else the static defaults.
 */
#include "views/arrangement/CtvrScrollBar.h"

#include "views/arrangement/CtvrDragComp.h"
#include "views/arrangement/ScrollBarButton.h"

#include "resources/CtvrJInputState.h"

#include <algorithm>
#include <cmath>

namespace
{
// Paging on a track click: the first repeat comes after 400 ms, then one every 40 ms while the
// button stays down (see timerCallback).
constexpr int pagingFirstDelayMs = 400;
constexpr int pagingRepeatDelayMs = 40;
// A grip is a third of the bar's thickness long: an 18-pixel-wide vertical bar gets grips (int)
// (18 * 0.33) = 5 pixels long.
constexpr double gripThicknessRatio = 0.33;
} // namespace

//==============================================================================
void CtvrScrollBar::drawDefaultScrollBar (juce::Graphics& g, CtvrScrollBar& bar,
                                          int x, int y, int width, int height, bool isVertical,
                                          int thumbStart, int thumbSize, bool isMouseOver,
                                          bool isMouseDown)
{
    // The whole thumb area is filled as the track before the thumb is laid over it.
    g.setColour (bar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (x, y, width, height);

    // paint passes 0 when the area is too small for a thumb, so only the track shows.
    if (thumbSize <= 0)
        return;

    auto thumb = isVertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                            : juce::Rectangle<int> (thumbStart, y, thumbSize, height);
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver || isMouseDown)
        colour = colour.brighter (0.1f);
    g.setColour (colour);
    // Inset by one pixel on every side and rounded by 3, so the thumb sits inside the track.
    g.fillRoundedRectangle (thumb.reduced (1).toFloat(), 3.0f);
}

// The arrow triangles are fractions of the button, so they scale with it; any direction other than
// 0 to 3 draws nothing.
void CtvrScrollBar::drawDefaultScrollBarButton (juce::Graphics& g, CtvrScrollBar& bar,
                                                int width, int height, int direction,
                                                bool /*isVertical*/, bool /*isMouseOverButton*/,
                                                bool isButtonDown)
{
    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    switch (direction)
    {
        case 0: arrow.addTriangle (w * 0.5f, h * 0.25f, w * 0.2f, h * 0.7f, w * 0.8f, h * 0.7f); break;
        case 1: arrow.addTriangle (w * 0.75f, h * 0.5f, w * 0.3f, h * 0.2f, w * 0.3f, h * 0.8f); break;
        case 2: arrow.addTriangle (w * 0.5f, h * 0.75f, w * 0.2f, h * 0.3f, w * 0.8f, h * 0.3f); break;
        case 3: arrow.addTriangle (w * 0.25f, h * 0.5f, w * 0.7f, h * 0.2f, w * 0.7f, h * 0.8f); break;
        default: return;
    }
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    // A pressed button draws its arrow in a colour contrasting slightly with the thumb colour.
    g.setColour (isButtonDown ? colour.contrasting (0.2f) : colour);
    g.fillPath (arrow);
}

//==============================================================================
CtvrScrollBar::CtvrScrollBar (bool isVertical, bool buttonsVisible) : vertical (isVertical)
{
    setButtonsVisible (buttonsVisible);
    setRepaintsOnMouseActivity (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
}

CtvrScrollBar::~CtvrScrollBar()
{
    // Drops queued notifications and stops the paging timer first, so neither can call into the
    // bar while its buttons and grips are released.
    cancelPendingUpdate();
    stopTimer();
    upButton.reset();
    downButton.reset();
    startGrip.reset();
    endGrip.reset();
}

int CtvrScrollBar::getMinimumThumbSize() const noexcept
{
    // Half the bar's smaller side: an 18 by 300 bar gives 9 pixels. It is both the smallest thumb
    // and part of the test in resized for having a thumb area at all.
    return (int) (std::min (getWidth(), getHeight()) * 0.5);
}

CtvrScrollBar::LookAndFeelMethods* CtvrScrollBar::findDrawingHook()
{
    // Null when the current look does not implement this bar's hook; callers then fall back to the
    // static defaults.
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

void CtvrScrollBar::setButtonsVisible (bool shouldBeVisible)
{
    // Any earlier buttons are released first, so calling this again never leaves two pairs.
    upButton.reset();
    downButton.reset();

    if (shouldBeVisible)
    {
        // Vertical bars get up (0) and down (2) buttons, horizontal ones left (3) and right (1).
        upButton = std::make_unique<ScrollBarButton> (vertical ? 0 : 3, *this);
        downButton = std::make_unique<ScrollBarButton> (vertical ? 2 : 1, *this);
        for (auto* b : { upButton.get(), downButton.get() })
        {
            addAndMakeVisible (b);
            b->setRepeatSpeed (initialDelay, repeatDelay, minimumDelay);
        }
    }
    // The thumb area is set only in resized, which reads whether buttons exist; this call only
    // recomputes the thumb inside the current area.
    updateThumbPosition();
}

bool CtvrScrollBar::createZoomGrips()
{
    // Each call replaces any earlier grips; the new grips are placed over the thumb's two ends at
    // once.
    startGrip = std::make_unique<CtvrDragComp> (vertical ? 1 : 0);
    endGrip = std::make_unique<CtvrDragComp> (vertical ? 1 : 0);
    addAndMakeVisible (startGrip.get());
    addAndMakeVisible (endGrip.get());
    placeGrips();
    return true;
}

void CtvrScrollBar::setGripsEnabled (bool shouldBeEnabled)
{
    if (startGrip != nullptr)
        startGrip->setEnabled (shouldBeEnabled);
    if (endGrip != nullptr)
        endGrip->setEnabled (shouldBeEnabled);
}

void CtvrScrollBar::addListener (CtvrScrollBarListener* listener)
{
    // Null and duplicate listeners are ignored, so each listener is called at most once per
    // notification.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void CtvrScrollBar::removeListener (CtvrScrollBarListener* listener)
{
    // Removing a listener that is not present does nothing. handleAsyncUpdate checks this list, so
    // a removal made during a notification takes effect at once.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

//==============================================================================
void CtvrScrollBar::setRangeLimits (double newStart, double newEnd)
{
    if (newStart == totalStart && newEnd == totalEnd)
        return;
    totalStart = newStart;
    totalEnd = newEnd;
    // Re-clamps the current position against the new total: a start of 0.9 with a 250-unit view
    // becomes 0.5 once the total is 500.
    setCurrentRange (startFraction, visibleLength);
    // Needed even after setCurrentRange, which returns early when the clamped values did not
    // change while the thumb's pixel size still depends on the total.
    updateThumbPosition();
}

void CtvrScrollBar::setCurrentRange (double newStartFraction, double newVisibleLength)
{
    // An empty or inverted range sets both the position and the length to 0.
    const double total = totalEnd - totalStart;
    double f = 0.0, len = 0.0;

    if (total > 0.0)
    {
        // A NaN (a division by zero upstream) must not slip through the limits.
        if (std::isnan (newStartFraction) || std::isnan (newVisibleLength))
            return;
        len = juce::jlimit (0.0, total, newVisibleLength);
        // Limit with the new length, so a grown view cannot leave the thumb past its area.
        f = juce::jlimit (0.0, std::max (0.0, 1.0 - len / total), newStartFraction);
    }

    // No change means no repaint and no notification.
    if (f == startFraction && len == visibleLength)
        return;

    startFraction = f;
    visibleLength = len;
    updateThumbPosition();
    // Listeners hear of the change later, through handleAsyncUpdate, so several changes in one
    // pass give a single notification.
    triggerAsyncUpdate();
}

void CtvrScrollBar::setSingleStepSize (double newStepSize)
{
    singleStepSize = newStepSize;
}

void CtvrScrollBar::moveScrollbarInSteps (int steps)
{
    const double total = totalEnd - totalStart;
    // Works in range units and converts back to a fraction. setCurrentRange clamps any overshoot,
    // so stepping past either end stops there. With an empty range it sets 0, whatever this
    // division gives.
    setCurrentRange ((getVisibleStart() + steps * singleStepSize - totalStart) / total, visibleLength);
}

void CtvrScrollBar::moveScrollbarInPages (int pages)
{
    const double total = totalEnd - totalStart;
    // A page is one visible length: with 250 of 1000 units visible from 500, one page forward asks
    // for 750 / 1000 = 0.75, which is also the limit.
    setCurrentRange ((getVisibleStart() + pages * visibleLength - totalStart) / total, visibleLength);
}

void CtvrScrollBar::scrollToTop()
{
    setCurrentRange (0.0, visibleLength);
}

void CtvrScrollBar::scrollToBottom()
{
    const double total = totalEnd - totalStart;
    // Asks for the start that puts the end of the view at totalEnd.
    setCurrentRange ((totalEnd - visibleLength - totalStart) / total, visibleLength);
}

void CtvrScrollBar::setAutoHide (bool shouldHide)
{
    // With auto-hide on, updateThumbPosition hides the bar whenever all of the range is visible or
    // none of it is.
    alwaysVisible = ! shouldHide;
    updateThumbPosition();
}

//==============================================================================
void CtvrScrollBar::updateThumbPosition()
{
    const int minThumb = getMinimumThumbSize();
    const double total = totalEnd - totalStart;

    // The thumb takes the visible share of the area: 250 of 1000 units over 200 pixels gives 50.
    // An empty range fills the whole area.
    int size = totalEnd > totalStart ? juce::roundToInt (thumbAreaSize * visibleLength / total)
                                     : thumbAreaSize;
    // Below the minimum the thumb grows to it, but stays one pixel shorter than the area.
    if (size < minThumb)
        size = std::min (minThumb, thumbAreaSize - 1);
    size = std::min (size, thumbAreaSize);

    int start = thumbAreaStart;
    // The thumb travels (area − thumb) pixels while the start travels (total − visible) units. In
    // the example above, a visible start of 375 gives areaStart + 150 * 375 / 750 = areaStart +
    // 75.
    if (visibleLength < total)
        start += juce::roundToInt ((thumbAreaSize - size) * (getVisibleStart() - totalStart)
                                   / (total - visibleLength));

    // Shown when auto-hide is off, or when part but not all of the range is visible.
    setVisible (alwaysVisible || (visibleLength > 0.0 && visibleLength < total));

    if (start != thumbStart || size != thumbSize)
    {
        // Repaints only the span that covers both the old and the new thumb, with 4 pixels to
        // spare on each side.
        const int from = std::min (thumbStart, start) - 4;
        const int to = std::max (thumbStart + thumbSize, start + size) + 4;
        if (vertical)
            repaint (0, from, getWidth(), to - from);
        else
            repaint (from, 0, to - from, getHeight());

        thumbStart = start;
        thumbSize = size;
        placeGrips();
    }
}

void CtvrScrollBar::placeGrips()
{
    // Does nothing until createZoomGrips has run.
    if (startGrip == nullptr || endGrip == nullptr)
        return;

    const int end = thumbStart + thumbSize;
    if (vertical)
    {
        const int g = (int) (getWidth() * gripThicknessRatio);
        startGrip->setBounds (0, thumbStart, getWidth(), g);
        // The end grip ends at the thumb's end: a thumb from 75 to 125 on an 18-pixel bar puts it
        // at (int) (125 − 5.94) = 119.
        endGrip->setBounds (0, (int) (end - getWidth() * gripThicknessRatio), getWidth(), g);
    }
    else
    {
        const int g = (int) (getHeight() * gripThicknessRatio);
        startGrip->setBounds (thumbStart, 0, g, getHeight());
        endGrip->setBounds ((int) (end - getHeight() * gripThicknessRatio), 0, g, getHeight());
    }
}

void CtvrScrollBar::resized()
{
    const int length = vertical ? getHeight() : getWidth();
    const int thickness = vertical ? getWidth() : getHeight();
    // Buttons are square where they can be, but never longer than half the bar.
    const int buttonSize = upButton != nullptr ? std::min (length / 2, thickness) : 0;

    // A bar shorter than 32 pixels plus the minimum thumb gets an empty thumb area at its middle.
    // paint then draws nothing, and mouseDown cannot start a thumb or grip drag.
    if (length < 32 + getMinimumThumbSize())
    {
        thumbAreaStart = length / 2;
        thumbAreaSize = 0;
    }
    else
    {
        // Otherwise the thumb area is the space between the buttons (buttonSize is 0 when there
        // are none).
        thumbAreaStart = buttonSize;
        thumbAreaSize = length - 2 * buttonSize;
    }

    if (upButton != nullptr)
    {
        if (vertical)
        {
            upButton->setBounds (0, 0, getWidth(), buttonSize);
            // The lower button starts right after the thumb area, before that area gets its extra
            // pixel.
            downButton->setBounds (0, thumbAreaStart + thumbAreaSize, getWidth(), buttonSize);
            // The vertical track reaches one pixel into the lower button; a bar too short
            // for a thumb keeps no area at all.
            if (thumbAreaSize > 0)
                ++thumbAreaSize;
        }
        else
        {
            upButton->setBounds (0, 0, buttonSize, getHeight());
            downButton->setBounds (thumbAreaStart + thumbAreaSize, 0, buttonSize, getHeight());
        }
    }

    updateThumbPosition();
    // The grips follow the bar's thickness even when the thumb itself did not move.
    placeGrips();
}

void CtvrScrollBar::paint (juce::Graphics& g)
{
    if (thumbAreaSize <= 0)
        return;

    // The thumb is drawn only when the area is longer than the minimum thumb size. The drawn end
    // is then stored for mouseDrag's minimum-size grip case.
    const int thumb = getMinimumThumbSize() < thumbAreaSize ? thumbSize : 0;
    const bool over = isMouseOver (true);
    const bool down = isMouseButtonDown (true);

    const auto area = vertical ? juce::Rectangle<int> (0, thumbAreaStart, getWidth(), thumbAreaSize)
                               : juce::Rectangle<int> (thumbAreaStart, 0, thumbAreaSize, getHeight());
    if (auto* hook = findDrawingHook())
        hook->drawCtvrScrollBar (g, *this, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 vertical, thumbStart, thumb, over, down);
    else
        drawDefaultScrollBar (g, *this, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              vertical, thumbStart, thumb, over, down);

    (vertical ? paintedThumbEndY : paintedThumbEndX) = thumbStart + thumb;
}

void CtvrScrollBar::drawButton (juce::Graphics& g, int width, int height, int direction,
                                bool isMouseOverButton, bool isButtonDown)
{
    if (auto* hook = findDrawingHook())
        hook->drawCtvrScrollBarButton (g, *this, width, height, direction, vertical,
                                       isMouseOverButton, isButtonDown);
    else
        drawDefaultScrollBarButton (g, *this, width, height, direction, vertical,
                                    isMouseOverButton, isButtonDown);
}

void CtvrScrollBar::lookAndFeelChanged()
{
    // The bar takes JUCE's scroll-bar effect from the look, even though its drawing goes through
    // its own hook.
    auto* methods = dynamic_cast<juce::ScrollBar::LookAndFeelMethods*> (&getLookAndFeel());
    setComponentEffect (methods != nullptr ? methods->getScrollbarEffect() : nullptr);
}

//==============================================================================
void CtvrScrollBar::mouseDown (const juce::MouseEvent& e)
{
    // Every press starts with no drag; only a press on the thumb can set one.
    dragMode = 0;
    const int pos = vertical ? e.getPosition().y : e.getPosition().x;
    lastMousePos = dragStartMousePos = pos;
    dragStartRange = getVisibleStart();

    // A press before or after the thumb pages once at once and starts the timer for repeats.
    if (pos < thumbStart)
    {
        moveScrollbarInPages (-1);
        startTimer (pagingFirstDelayMs);
        return;
    }
    if (pos >= thumbStart + thumbSize)
    {
        moveScrollbarInPages (1);
        startTimer (pagingFirstDelayMs);
        return;
    }

    const int minThumb = getMinimumThumbSize();
    // No thumb drag and no grip drag when the area cannot hold a movable thumb.
    if (thumbAreaSize < minThumb || thumbAreaSize < thumbSize)
        return;

    // A grip counts only when it exists, is enabled and visible, and contains the press.
    auto isOver = [&e] (const std::unique_ptr<CtvrDragComp>& grip)
    {
        return grip != nullptr && grip->isEnabled() && grip->isVisible()
               && grip->getBounds().contains (e.getPosition());
    };

    if (isOver (startGrip) || isOver (endGrip))
    {
        // Drag modes: 1 moves the thumb, 2 and 3 are the horizontal start and end grips, 4 and 5
        // the vertical ones. Where both grips overlap, the start grip wins.
        dragMode = isOver (startGrip) ? (vertical ? 4 : 2) : (vertical ? 5 : 3);
        // The thumb's pixels at the press, from which the grip drag is measured.
        savedThumbSize = thumbSize;
        savedThumbStart = thumbStart;
    }
    else if (thumbAreaSize > minThumb && thumbAreaSize > thumbSize)
    {
        // A plain thumb drag, possible only when the thumb is shorter than its area.
        dragMode = 1;
    }
}

// Keeps a grip-drag length at least the minimum thumb and at most the pixels from the current
// start fraction to the area's end: with startFraction 0.25 and a 200-pixel area the ceiling is
// 150.
double CtvrScrollBar::clipGripLength (double len) const
{
    const double minThumb = getMinimumThumbSize();
    if (len < minThumb)
        return minThumb;
    return std::min (len, (1.0 - startFraction) * thumbAreaSize);
}

void CtvrScrollBar::mouseDrag (const juce::MouseEvent& e)
{
    const int pos = vertical ? e.getPosition().y : e.getPosition().x;
    const double total = totalEnd - totalStart;
    const int minThumb = getMinimumThumbSize();
    const double area = thumbAreaSize;

    switch (dragMode)
    {
        case 1:
        {
            const int travel = thumbAreaSize - thumbSize;
            if (travel == 0 || ! (total > 0.0))
                return;
            const int delta = pos - dragStartMousePos;
            // Scales pixels to range units: with 750 movable units over 150 pixels of travel, a
            // 30-pixel drag moves the start 150 units past dragStartRange.
            setCurrentRange (((total - visibleLength) * delta / travel + dragStartRange - totalStart) / total,
                             visibleLength);
            return;
        }

        case 2:
        case 4:
        {
            if (area <= 0.0)
                return;
            // The grip cannot be pulled before the area's start.
            const int m = std::max (pos, thumbAreaStart);
            // The length the thumb would have from the pointer to its saved end.
            const double len = (savedThumbStart + savedThumbSize) - m;
            // A drag toward the end is capped so the thumb never gets shorter than the minimum.
            const int delta = std::min (pos - dragStartMousePos, savedThumbSize - minThumb);

            // Dragged back far enough for the thumb to fill the area, the view starts at 0.
            if (savedThumbSize - delta >= thumbAreaSize)
            {
                startFraction = 0.0;
            }
            else if (clipGripLength (len) / area > (minThumb / area) * 1.00000000001)
            {
                // Above the minimum (with a tiny margin for rounding), the start follows the
                // pointer as a pixel fraction of the area. It is written directly; the thumb moves
                // only once the listener's resize sets the range again.
                startFraction = juce::jlimit (0.0, 1.0, (m - thumbAreaStart) / area);
            }
            else
            {
                // The thumb is at its minimum: its start follows the painted end.
                zoomFraction = minThumb / area;
                // The start is put one minimum thumb before the end that the last paint drew, then
                // clamped the same way setCurrentRange clamps.
                const int paintedEnd = vertical ? paintedThumbEndY : paintedThumbEndX;
                startFraction = total > 0.0
                    ? juce::jlimit (0.0, std::max (0.0, 1.0 - visibleLength / total),
                                    ((paintedEnd - minThumb - thumbAreaStart) / area * total - totalStart) / total)
                    : 0.0;
                triggerAsyncUpdate();
                return;
            }
            // The requested visible share is the clipped pixel length over the area: 100 of 200
            // pixels asks for 0.5.
            zoomFraction = clipGripLength (len) / area;
            triggerAsyncUpdate();
            return;
        }

        case 3:
        case 5:
        {
            if (area <= 0.0)
                return;
            // The end grip keeps the saved start and takes the length from it to the pointer.
            zoomFraction = clipGripLength (pos - savedThumbStart) / area;
            triggerAsyncUpdate();
            return;
        }

        default:
            // Outside a drag, only the pointer position used by timer paging is kept.
            lastMousePos = pos;
            return;
    }
}

void CtvrScrollBar::mouseUp (const juce::MouseEvent&)
{
    // Clearing zoomFraction makes the next notification a move again.
    dragMode = 0;
    zoomFraction = 0.0;
    stopTimer();
    repaint();
}

void CtvrScrollBar::timerCallback()
{
    // Stops once the button is up, whether or not mouseUp arrived.
    if (! CtvrJInputState::isMouseButtonDown())
    {
        stopTimer();
        return;
    }

    // Paging goes on until the thumb covers the pointer's position; after that neither branch
    // applies.
    startTimer (pagingRepeatDelayMs);
    if (lastMousePos < thumbStart)
        moveScrollbarInPages (-1);
    else if (lastMousePos > thumbStart + thumbSize)
        moveScrollbarInPages (1);
}

void CtvrScrollBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    float delta = vertical ? wheel.deltaY : wheel.deltaX;
    // Wheels on Linux report only a vertical delta, shift or not.
    if (! vertical && delta == 0.0f)
        delta = wheel.deltaY;

    // Ten steps per unit of wheel delta, but at least one step either way: a delta of 0.05 gives
    // 0.5, raised to 1. A positive delta moves the view toward the start.
    double d = 10.0 * delta;
    if (d < 0.0)
        d = std::min (d, -1.0);
    else if (d > 0.0)
        d = std::max (d, 1.0);
    else
        return;

    const double total = totalEnd - totalStart;
    setCurrentRange ((getVisibleStart() - d * singleStepSize - totalStart) / total, visibleLength);
}

bool CtvrScrollBar::keyPressed (const juce::KeyPress& key)
{
    // A hidden bar leaves keys to other components.
    if (! isVisible())
        return false;

    if (key == juce::KeyPress::pageUpKey)
        moveScrollbarInPages (-1);
    else if (key == juce::KeyPress::pageDownKey)
        moveScrollbarInPages (1);
    else if (key == juce::KeyPress::homeKey)
        scrollToTop();
    else if (key == juce::KeyPress::endKey)
        scrollToBottom();
    else if (key == juce::KeyPress::leftKey || key == juce::KeyPress::upKey)
        moveScrollbarInSteps (-1);
    else if (key == juce::KeyPress::rightKey || key == juce::KeyPress::downKey)
        moveScrollbarInSteps (1);
    else
        return false;
    return true;
}

void CtvrScrollBar::handleAsyncUpdate()
{
    // A notification that starts while listeners are being called is ignored.
    if (notifying)
        return;

    // Detects a listener deleting the bar; once that happens nothing in the bar may be touched, so
    // the loop returns at once.
    juce::Component::SafePointer<CtvrScrollBar> self (this);
    notifying = true;
    // Taken once, so every listener gets the same value even when an earlier one resets the range.
    const double fraction = startFraction;
    // Iterates over a copy so listeners may add or remove themselves; the most recently added
    // listener is called first.
    const auto snapshot = listeners;

    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    {
        // Skip listeners removed by an earlier call.
        if (std::find (listeners.begin(), listeners.end(), *it) == listeners.end())
            continue;
        // During a grip drag listeners are asked to zoom; otherwise they are told the new
        // position.
        if (zoomFraction != 0.0)
            (*it)->scrollBarZoomed (this, zoomFraction);
        else
            (*it)->scrollBarMoved (this, fraction);
        if (self == nullptr)
            return;
    }
    notifying = false;
    // Whatever the listeners triggered while being called is dropped, so that a listener
    // that sets the range in answer cannot bounce the notification back to itself.
    cancelPendingUpdate();
}
