// The timeline canvas headless: grid, snapping, zoom and scrolling, following the transport,
// mouse states and the wheel, scrolling during drags and the zoom to a rubber band.
#include "TimelineTestFixtures.h"

#include "support/juce/GuiImages.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace timelinetest;
using juce::ModifierKeys;
using juce::Rectangle;

namespace
{
using MainDisplay = CanvasFixture;

// Button flags the tables below pass as the pressed button, alone or joined with key modifiers
// through withFlags.
const auto leftButton = ModifierKeys (ModifierKeys::leftButtonModifier);
const auto rightButton = ModifierKeys (ModifierKeys::rightButtonModifier);
const auto middleButton = ModifierKeys (ModifierKeys::middleButtonModifier);

// Builds an opaque colour from three 0–255 channel values, to compare against snapshot pixels.
juce::Colour rgb (int r, int g, int b) { return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b); }

// Only deltaY is set; value-initialisation zeroes the horizontal delta and the other fields, so
// each wheel event in these tests is a plain vertical step.
juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

// What the canvas shows in its first visible area, painted as the view would paint it.
juce::Image paintVisiblePart (juce::Component& c, Rectangle<int> area = { 0, 0, 800, 400 })
{
    // The scale of 1.0 keeps one image pixel per canvas pixel, so x and y in the snapshot are
    // canvas coordinates offset by the area's top-left.
    return c.createComponentSnapshot (area, true, 1.0f);
}

// Pixels of the area that are not the background, not counting the grid-line columns.
int inkBetweenLines (const juce::Image& image, Rectangle<int> area)
{
    // Counts every pixel that is not the background colour; callers pick areas that lie between
    // grid lines, so any count above zero means text was drawn there.
    return countPixels (image, area, [] (juce::Colour c) { return c != juce::Colours::whitesmoke; });
}
} // namespace

// The canvas is 4000 pixels wide (20 s at 200 pixels per second) and 1536 high (128 rows of 12).
// The 3-pixel cursor at x 0 has its middle pixel at 1, and 1 / 200 is the time it reports, so the
// cursor's time is its middle pixel over the zoom.
TEST_F (MainDisplay, StartsAt200PixelsPerSecondWithRowsOf12)
{
    EXPECT_EQ (display.getBounds(), Rectangle<int> (0, 0, 4000, 1536));
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 200.0);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 12.0f);
    EXPECT_EQ (display.getTransportCursor()->getBounds(), Rectangle<int> (0, 0, 3, 1536));
    EXPECT_DOUBLE_EQ (display.getCursorPosition(), 1.0 / 200.0);
}

TEST_F (MainDisplay, GridLinesAtBarsBeatsAndSteps)
{
    // At 200 pixels per second bars fall every 400 pixels (2 s), beats every 100 (0.5 s) and steps
    // every 25 (0.125 s), each drawn in its own grey.
    const auto shot = paintVisiblePart (display);
    const int y = 200;
    EXPECT_EQ (pixelAt (shot, 400, y), rgb (85, 85, 85)) << "bar line, 2 s";
    // The next bar line, at 4 s, lies at x 800, so x 799 is background: lines are one pixel wide
    // at their exact x.
    EXPECT_EQ (pixelAt (shot, 800 - 1, y), juce::Colours::whitesmoke);
    EXPECT_EQ (pixelAt (shot, 100, y), rgb (128, 128, 128)) << "beat line, 0.5 s";
    EXPECT_EQ (pixelAt (shot, 25, y), rgb (211, 211, 211)) << "step line: one step is 0.125 s";
    EXPECT_EQ (pixelAt (shot, 50, y), rgb (211, 211, 211));
    EXPECT_EQ (pixelAt (shot, 37, y), juce::Colours::whitesmoke) << "between lines";
    // One pixel right of the bar line at 400 is background already.
    EXPECT_EQ (pixelAt (shot, 401, y), juce::Colours::whitesmoke);

    // With the time ruler shown, the canvas writes no bar numbers.
    EXPECT_EQ (inkBetweenLines (shot, { 402, 0, 22, 24 }), 0);
}

TEST_F (MainDisplay, BarNumbersOnlyWithoutTheTimeRulerOrForBarsOnly)
{
    // With the ruler hidden, the canvas writes bar numbers itself, just right of each bar line at
    // the top.
    display.setTimeDisplayVisible (false);
    const auto shot = paintVisiblePart (display);
    EXPECT_GT (inkBetweenLines (shot, { 402, 0, 22, 24 }), 10) << "bar 2";
    EXPECT_EQ (inkBetweenLines (shot, { 402, 100, 22, 24 }), 0) << "numbers stay at the top";

    // Bars only: bar lines and numbers, no beat or step lines, whatever the ruler does.
    display.setTimeDisplayVisible (true);
    // The true argument asks for bars only; the grid is drawn straight into an 800 by 400 image on
    // the background colour, without the rest of the canvas.
    const auto bars = drawToImage (800, 400, [&] (juce::Graphics& g) { display.drawGrid (g, true, 0.0f, 0.0f); },
                                   juce::Colours::whitesmoke);
    EXPECT_EQ (pixelAt (bars, 400, 200), rgb (85, 85, 85));
    EXPECT_EQ (pixelAt (bars, 100, 200), juce::Colours::whitesmoke);
    EXPECT_EQ (pixelAt (bars, 25, 200), juce::Colours::whitesmoke);
    // Bar numbers appear here even though the ruler is shown again.
    EXPECT_GT (inkBetweenLines (bars, { 402, 0, 22, 24 }), 10);

    // Numbers keep 3 pixels below the top of the visible area while the canvas scrolls down.
    display.setTimeDisplayVisible (false);
    // Scrolls the canvas 300 pixels down, so the visible area begins at canvas y 300; the snapshot
    // of that area has the visible top at image row 0.
    display.setTopLeftPosition (0, -300);
    const auto scrolled = paintVisiblePart (display, { 0, 300, 800, 400 });
    EXPECT_GT (inkBetweenLines (scrolled, { 402, 0, 22, 24 }), 10);
}

TEST_F (MainDisplay, SnappingToTheGrid)
{
    ScopedInputState input;
    struct Case
    {
        // in is the input time, toGrid and time the expected results of snapToGrid and snapTime.
        double in, toGrid, time;
    };
    // With 0.125 s steps: 0.3 is 2.4 steps and snaps to 2 steps, 0.25; 1.26 is 10.08 steps and
    // snaps to 1.25. snapToGrid turns -0.3 into 0 while snapTime gives -0.25, and at 0.0625 (half
    // a step) snapToGrid rounds up to 0.125.
    const Case cases[] = {
        { 0.3, 0.25, 0.25 },
        { -0.3, 0.0, -0.25 },
        { 0.0625, 0.125, 0.0625 },   // exactly halfway: snapTime leaves it
        { 1.26, 1.25, 1.25 },
        { 0.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (display.snapToGrid (c.in), c.toGrid) << c.in;
        EXPECT_DOUBLE_EQ (display.snapTime (c.in), c.time) << c.in;
    }

    // The no-snap modifier (alt in the base looks) and switched-off snapping leave times alone.
    input.setModifiers (ModifierKeys::altModifier | ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (display.snapTime (0.3), 0.3);
    EXPECT_DOUBLE_EQ (display.snapTime (-0.3), -0.3);
    input.setModifiers (ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (display.snapTime (0.3), 0.25);
    input.setModifiers ({});
    // Switched off, snapTime returns its input even with no modifier held.
    display.setSnapEnabled (false);
    EXPECT_DOUBLE_EQ (display.snapTime (0.3), 0.3);
}

TEST_F (MainDisplay, LengthIsAtLeastOneSecondAndFillsTheVisibleWidth)
{
    // A canvas of its own, outside the fixture's 800-pixel visible area, has nothing to fill: 0.5
    // s is raised to the 1 s minimum, 200 pixels wide.
    TestMainDisplay alone (&undo, &manager);
    alone.setLength (0.5f);
    EXPECT_FLOAT_EQ (alone.getLength(), 1.0f);
    EXPECT_EQ (alone.getWidth(), 200);

    display.setLength (0.5f);
    // Inside the visible area the length is raised to 800 / 200 = 4 s.
    EXPECT_FLOAT_EQ (display.getLength(), 4.0f);   // 800 pixels at 200 per second
    EXPECT_EQ (display.getWidth(), 800);
}

TEST_F (MainDisplay, HorizontalZoomLimitsAndAnchors)
{
    // Zooming in stops at 5000 pixels per second and keeps x without an anchor.
    display.setTopLeftPosition (-1000, 0);
    // An anchor of -1 means no anchor: x stays -1000 while the width becomes 20 s × 5000 = 100000.
    display.setPixelsPerSecond (10000.0, -1.0);
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 5000.0);
    EXPECT_EQ (display.getX(), -1000);
    EXPECT_EQ (display.getWidth(), 100000);

    // Zooming out never leaves the canvas narrower than the visible width.
    display.setPixelsPerSecond (1.0, -1.0);
    // The floor here is 40 pixels per second: 20 s × 40 = 800, the visible width. At 800 wide, the
    // only x that still covers the visible area is 0.
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 40.0);
    EXPECT_EQ (display.getWidth(), 800);
    EXPECT_EQ (display.getX(), 0) << "the canvas still covers the visible area";

    // The time under the anchor stays where it is.
    display.setPixelsPerSecond (200.0, -1.0);
    // The anchor is in visible-area coordinates: at x 0, pixel 100 is 0.5 s. At 400 pixels per
    // second 0.5 s lies at canvas x 200, so x becomes 100 − 200 = −100.
    display.setPixelsPerSecond (400.0, 100.0);
    EXPECT_EQ (display.getX(), -100);
    EXPECT_DOUBLE_EQ ((100 - display.getX()) / display.getPixelsPerSecond(), 0.5);
}

TEST_F (MainDisplay, ZoomOutFromFarRightKeepsTheCanvasInView)
{
    // At 80 pixels per second the canvas is 20 × 80 = 1600 wide. Keeping x at −3000 would leave
    // its right end at −1400, so it is moved to 800 − 1600 = −800.
    display.setTopLeftPosition (-3000, 0);
    display.setPixelsPerSecond (80.0, -1.0);
    EXPECT_EQ (display.getWidth(), 1600);
    EXPECT_EQ (display.getX(), 800 - 1600) << "right end at the visible right edge, not beyond it";
}

TEST_F (MainDisplay, CursorKeepsItsTimeAcrossZoomsAndResizes)
{
    // 3 s is pixel 600, so the cursor's left edge is at 599.
    display.setTransportPosition (3.0, false, false);
    EXPECT_EQ (display.getTransportCursor()->getBounds(), Rectangle<int> (599, 0, 3, 1536));
    display.setPixelsPerSecond (400.0, 100.0);
    EXPECT_DOUBLE_EQ (display.getCursorPosition(), 3.0);
    // Doubling the size (8000 wide at 400) doubles both zooms: 800 pixels per second and 24-pixel
    // rows, and the cursor keeps 3 s and the new height.
    display.setSize (display.getWidth() * 2, display.getHeight() * 2);
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 800.0);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 24.0f);
    EXPECT_DOUBLE_EQ (display.getCursorPosition(), 3.0);
    EXPECT_EQ (display.getTransportCursor()->getHeight(), display.getHeight());
}

TEST_F (MainDisplay, RowHeightFitsTheVisibleHeight)
{
    // The row height is raised until the 128 rows fill the 400 visible pixels: 3.125 each.
    display.setRowHeight (1.0f, -1.0f);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 400.0f / 128.0f) << "rows fill the visible height";
    EXPECT_EQ (display.getHeight(), 400);
    display.setRowHeight (1000.0f, -1.0f);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 256.0f);

    // Anchored zoom keeps the row under the anchor; a zoom out leaving space below puts y at 0.
    display.setRowHeight (12.0f, -1.0f);
    display.setTopLeftPosition (0, -600);
    // With the anchor at visible y 0, canvas y 600 is 50 rows of 12. At 24 pixels those 50 rows
    // end at 1200, so y becomes −1200.
    display.setRowHeight (24.0f, 0.0f);
    EXPECT_EQ (display.getY(), -1200);
    // Row 50 at 4 pixels would give y −200, but the 128 rows are only 512 high and would end at
    // visible y 312, so y is set to 0.
    display.setRowHeight (4.0f, 0.0f);
    EXPECT_EQ (display.getY(), 0) << "-200 + 512 would leave a gap below";

    display.setNumRows (64);
    // 64 rows at the current 4 pixels each.
    EXPECT_EQ (display.getHeight(), 256);
}

TEST_F (MainDisplay, WheelZoomsAndScrollsByTheLooksModifiers)
{
    struct Case
    {
        const char* name;
        ModifierKeys mods;
        double pps;
        float rowHeight;
        juce::Point<int> position;
        int horZoomMessages;
    };
    // From 200 pixels per second, 12-pixel rows and position (−1000, −500). alt+shift: 5 s under
    // the pointer goes to 5 × 250 = 1250. alt: canvas y 500 is 41.67 rows, and at 12.75 pixels
    // that is 531.25. shift: 200 pixels, one second. No modifier: 128 pixels up. Only the time
    // zoom posts HorZoomChangedMain.
    const Case cases[] = {
        { "alt+shift zooms time", ModifierKeys::altModifier | ModifierKeys::shiftModifier, 250.0, 12.0f, { -1250, -500 }, 1 },
        { "alt zooms rows", ModifierKeys::altModifier, 200.0, 12.75f, { -1000, -531 }, 0 },
        { "shift scrolls a second", ModifierKeys::shiftModifier, 200.0, 12.0f, { -800, -500 }, 0 },
        { "none scrolls 128 pixels", {}, 200.0, 12.0f, { -1000, -372 }, 0 },
        { "ctrl does nothing", ModifierKeys::ctrlModifier, 200.0, 12.0f, { -1000, -500 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the same zoom and position, so its results depend on its
        // modifiers alone.
        display.setPixelsPerSecond (200.0, -1.0);
        display.setRowHeight (12.0f, -1.0f);
        display.setTopLeftPosition (-1000, -500);
        settle();

        // The pointer at (0, 0) of the visible area anchors the zooms.
        display.mouseWheelMove (makeMouseEvent (display, { 1000.0f, 500.0f }, c.mods), wheelOf (1.0f));
        EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), c.pps);
        EXPECT_FLOAT_EQ (display.getRowHeight(), c.rowHeight);
        EXPECT_EQ (display.getPosition(), c.position);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (actions.count ("HorZoomChangedMain"), c.horZoomMessages);
    }
}

TEST_F (MainDisplay, PlayingCursorTurnsThePageWhileFollowing)
{
    ScopedInputState input;
    struct Case
    {
        const char* name;
        int startX;
        double time;
        bool mayScroll, playing, follow;
        ModifierKeys held;
        int endX;
    };
    // At 200 pixels per second 5 s is pixel 1000 and 9 s is 1800. A page turn clamps x to [−3200,
    // 0]: from −3000, 19.99 s (pixel 3998) would need x near −3998, so it stops at −3200. From
    // −400, pixel 1000 shows at 600, inside the area, so nothing moves.
    const Case cases[] = {
        { "past the right edge: cursor at the left edge", 0, 5.0, true, true, true, {}, -1000 },
        { "before the left edge: cursor at the right edge", -2000, 9.0, true, true, true, {}, -1000 },
        { "a button held anywhere", 0, 5.0, true, true, true, leftButton, 0 },
        { "not playing", 0, 5.0, true, false, true, {}, 0 },
        { "not following", 0, 5.0, true, true, false, {}, 0 },
        { "may not scroll", 0, 5.0, false, true, true, {}, 0 },
        { "inside the visible area", -400, 5.0, true, true, true, {}, -400 },
        { "never past the end", -3000, 19.99, true, true, true, {}, -3200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display.setTopLeftPosition (c.startX, 0);
        display.setFollowCursor (c.follow);
        input.setModifiers (c.held);
        display.setTransportPosition (c.time, c.mayScroll, c.playing);
        EXPECT_EQ (display.getX(), c.endX);
        // The cursor's left edge is one pixel left of the time's pixel, rounded: 5 s gives 999.
        EXPECT_EQ (display.getTransportCursor()->getX(), juce::roundToInt (c.time * 200.0 - 1.0));
        EXPECT_EQ (display.isPlaying(), c.playing);
    }
    // The page turns put the cursor at the edges.
    display.setTopLeftPosition (0, 0);
    input.setModifiers ({});
    display.setFollowCursor (true);
    display.setTransportPosition (5.0, true, true);
    // 999 + (−1000) = −1: the cursor's middle pixel sits at visible x 0.
    EXPECT_EQ (display.getTransportCursor()->getX() + display.getX(), -1);
    display.setTopLeftPosition (-2000, 0);
    display.setTransportPosition (9.0, true, true);
    // 1799 + (−1000) = 799: the cursor's left edge is at the last visible column.
    EXPECT_EQ (display.getTransportCursor()->getX() + display.getX(), 799);

    // A zoom ends playing.
    display.setPixelsPerSecond (300.0, -1.0);
    EXPECT_FALSE (display.isPlaying());
}

TEST_F (MainDisplay, ScrollToShowTime)
{
    // Starting at x 0, 5 s is pixel 1000, beyond the visible 800, so the canvas moves until that
    // pixel is the right edge: 800 − 1000.
    display.scrollToShowTime (5.0);
    EXPECT_EQ (display.getX(), -200) << "time at the right edge";
    // 0.5 s is pixel 100, left of the visible 200..1000, so it becomes the left edge.
    display.scrollToShowTime (0.5);
    EXPECT_EQ (display.getX(), -100) << "time at the left edge";
    display.scrollToShowTime (1.0);
    EXPECT_EQ (display.getX(), -100) << "visible: nothing moves";
    // 100 s lies past the 20 s end, so x stops at 800 − 4000.
    display.scrollToShowTime (100.0);
    EXPECT_EQ (display.getX(), -3200);
}

TEST_F (MainDisplay, AClickMovesTheCursorAfter240Milliseconds)
{
    ScopedInputState input;
    settle();
    // The canvas waits 240 ms before moving the cursor on a click, so a press that becomes a drag
    // can still be told apart.
    sendClick (display, { 500.0f, 100.0f });
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 240);
    EXPECT_EQ (display.getTransportCursor()->getX(), 0) << "not before the timer";

    // The cursor's middle pixel ends at the clicked x 500 (2.5 s); runMessageLoopUntil gives up
    // after 10000 ms.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return display.getTransportCursor()->getX() == 499; }, 10000));
    EXPECT_EQ (display.getTransportCursor()->getBounds(), Rectangle<int> (499, 0, 3, 1536));
    EXPECT_FALSE (display.isTimerRunning());
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (actions.count ("TransportChangedMain"), 1);
    // Both counts come from the messages drained just above.
    EXPECT_EQ (changes.count, 1) << "one change message per release";

    // A press that turns into a drag does not move the cursor.
    settle();
    sendMouseDown (display, { 300.0f, 100.0f });
    sendMouseDrag (display, { 300.0f, 100.0f }, { 320.0f, 110.0f });
    // A drag of (20, 10) starts no timer, so the cursor stays where the click put it.
    sendMouseUp (display, { 300.0f, 100.0f }, { 320.0f, 110.0f });
    EXPECT_FALSE (display.isTimerRunning());
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (actions.count ("TransportChangedMain"), 0);
    EXPECT_EQ (display.getTransportCursor()->getX(), 499);
    EXPECT_EQ (changes.count, 1);
}

TEST_F (MainDisplay, CutGlueModeAnnouncesOnlyChanges)
{
    settle();
    // Only a change of the mode posts a change message: setting true twice counts once.
    display.setCutGlueMode (true);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (display.isCutGlueMode());
    display.setCutGlueMode (true);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 1);
    display.setCutGlueMode (false);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (changes.count, 2);
    EXPECT_FALSE (display.isCutGlueMode());
}

TEST_F (MainDisplay, APressClearsTheSelectionUnlessCtrlWithTheLeftButton)
{
    ScopedInputState input;
    // One object on one track, in an area far from the press at (500, 300).
    auto* track = display.addDisplayTrack (voiceA);
    auto* object = display.addObject (track, { 100, 100, 50, 20 });
    struct Case
    {
        const char* name;
        ModifierKeys mods;
        bool kept;
    };
    // Only ctrl with the left button keeps the selection on a press in empty space; the middle
    // button starts a hand drag and leaves it alone.
    const Case cases[] = {
        { "left", leftButton, false },
        { "right", rightButton, false },
        { "ctrl+left", leftButton.withFlags (ModifierKeys::ctrlModifier), true },
        { "ctrl+right", rightButton.withFlags (ModifierKeys::ctrlModifier), false },
        { "middle: a hand drag", middleButton, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display.getSelection().selectOnly (object);
        sendMouseDown (display, { 500.0f, 300.0f }, c.mods);
        EXPECT_EQ (display.getSelection().isSelected (object), c.kept);
        EXPECT_EQ (object->isSelected(), c.kept);
        // Releasing ends each press, so the next case starts from no drag.
        sendMouseUp (display, { 500.0f, 300.0f }, { 500.0f, 300.0f }, c.mods);
    }
}

TEST_F (MainDisplay, HandDragStaysInsideTheContent)
{
    ScopedInputState input;
    struct Case
    {
        const char* name;
        ModifierKeys mods;
        juce::Point<float> by;
        juce::Point<int> end;
    };
    const auto ctrlAltLeft = leftButton.withFlags (ModifierKeys::ctrlModifier | ModifierKeys::altModifier);
    // The content limits are x in [800 − 4000, 0] and y in [400 − 1536, 0]; ctrl+alt+left drags
    // the canvas by hand like the middle button.
    const Case cases[] = {
        { "middle, right and down", middleButton, { 5000.0f, 5000.0f }, { 0, 0 } },
        { "middle, left and up", middleButton, { -5000.0f, -5000.0f }, { 800 - 4000, 400 - 1536 } },
        { "ctrl+alt+left, left and up", ctrlAltLeft, { -5000.0f, -5000.0f }, { 800 - 4000, 400 - 1536 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display.setTopLeftPosition (-1000, -500);
        // Canvas coordinates: with the canvas at (−1000, −500) this is visible (400, 200).
        const juce::Point<float> down { 1400.0f, 700.0f };   // the middle of the visible area
        sendMouseDown (display, down, c.mods);
        sendMouseDrag (display, down, down + c.by, c.mods);
        // A pointer far outside the visible area also scrolls the drag a little further
        // (16 pixels at most per event), inside the same limits.
        EXPECT_LE (display.getX(), 0);
        EXPECT_GE (display.getX(), 800 - display.getWidth());
        EXPECT_LE (display.getY(), 0);
        EXPECT_GE (display.getY(), 400 - display.getHeight());
        // The 16-pixel tolerance allows for the extra scroll a pointer outside the visible area
        // causes.
        EXPECT_NEAR (display.getX(), c.end.x, 16);
        EXPECT_NEAR (display.getY(), c.end.y, 16);
        sendMouseUp (display, down, down + c.by, c.mods);
        EXPECT_FALSE (display.isTimerRunning()) << "a drag is no click";
    }

    // Inside the visible area the canvas follows the pointer exactly.
    display.setTopLeftPosition (-1000, -500);
    sendMouseDown (display, { 1400.0f, 700.0f }, middleButton);
    sendMouseDrag (display, { 1400.0f, 700.0f }, { 1300.0f, 650.0f }, middleButton);
    // A move of (−100, −50) moves the canvas by the same amount.
    EXPECT_EQ (display.getPosition(), juce::Point<int> (-1100, -550));
    sendMouseUp (display, { 1400.0f, 700.0f }, { 1300.0f, 650.0f }, middleButton);
}

TEST_F (MainDisplay, HandDragThatLosesThePlayingCursorStopsFollowing)
{
    ScopedInputState input;
    // At 1 s the cursor's middle pixel is canvas x 200, and playing.
    display.setTransportPosition (1.0, false, true);
    settle();
    sendMouseDown (display, { 400.0f, 200.0f }, middleButton);
    // Dragging 50 pixels left puts the canvas at x −50; the cursor shows at visible 150.
    sendMouseDrag (display, { 400.0f, 200.0f }, { 350.0f, 200.0f }, middleButton);
    EXPECT_TRUE (display.isFollowCursor()) << "cursor still visible";
    // At x −250 the cursor would show at −50, outside the area, so following stops.
    sendMouseDrag (display, { 400.0f, 200.0f }, { 150.0f, 200.0f }, middleButton);
    EXPECT_FALSE (display.isFollowCursor());
    sendMouseDrag (display, { 400.0f, 200.0f }, { 140.0f, 200.0f }, middleButton);
    sendMouseUp (display, { 400.0f, 200.0f }, { 140.0f, 200.0f }, middleButton);
    ASSERT_TRUE (drainPostedMessages());
    // The later drag, with the cursor already lost, posts nothing more.
    EXPECT_EQ (actions.count ("MainFollowCursorChanged"), 1) << "announced once, when following stops";
}

TEST_F (MainDisplay, DraggingTheTransportCursorMovesItSideways)
{
    ScopedInputState input;
    display.setTransportPosition (3.0, false, false);
    auto& cursor = *display.getTransportCursor();
    settle();
    sendMouseDown (cursor, { 1.0f, 10.0f });
    // The 50-pixel vertical move is ignored: the cursor keeps y 0 and full height.
    sendMouseDrag (cursor, { 1.0f, 10.0f }, { 101.0f, 60.0f });
    EXPECT_EQ (cursor.getBounds(), Rectangle<int> (700, 0, 3, 1536));
    sendMouseUp (cursor, { 1.0f, 10.0f }, { 101.0f, 60.0f });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (actions.count ("TransportChangedMain"), 1);
    // The cursor's middle pixel, 701, over 200 pixels per second.
    EXPECT_NEAR (display.getCursorPosition(), 3.505, 1e-9);

    // A line the looks say may not be dragged lets clicks through to the canvas.
    EXPECT_TRUE (cursor.hitTest (1, 10));
    // The looks read this property from the view; 0 turns off the cursor's hit test.
    view.getProperties().set ("is_transportcursor_draggable", 0);
    EXPECT_FALSE (cursor.hitTest (1, 10));

    // Nor does a marker made undraggable move.
    CtvrJTransportCursor fixed (&display, CtvrJTransportCursor::transportLine, false);
    display.addAndMakeVisible (fixed);
    fixed.setBounds (99, 0, 3, display.getHeight());
    sendMouseDown (fixed, { 1.0f, 10.0f });
    sendMouseDrag (fixed, { 1.0f, 10.0f }, { 51.0f, 10.0f });
    EXPECT_EQ (fixed.getX(), 99);
    // fixed is a local, so it is detached before it goes out of scope.
    display.removeChildComponent (&fixed);
}

TEST_F (MainDisplay, AutoScrollKeepsADraggedObjectUnderThePointer)
{
    auto* track = display.addDisplayTrack (voiceA);
    auto* object = display.addObject (track, { 700, 100, 50, 20 });
    // Zeroes the scroll total that autoScrollForDrag adds to drag distances, so the first call
    // starts from the object at x 700.
    display.resetDragScrollOffset();

    // Positions in the visible area: the object is grabbed at its (10, 10) and the pointer
    // rests near the right edge. Each event is built as JUCE builds it: relative to where
    // the object is on screen now.
    const juce::Point<float> grabbedAt { 710.0f, 110.0f }, pointer { 790.0f, 110.0f };
    const int startX = object->getX();
    // Each call scrolls 16 pixels and adds the total scrolled so far to the drag distance. Call 1:
    // pointer 90 and grab 10, relative to the object at 700, give a distance of 80, plus 16 makes
    // 96, so the object moves to 796 and shows at 796 − 16 = 780. Call 2: the distance is again
    // 80, plus 32, which gives 812 − 32 = 780.
    for (int call = 1; call <= 3; ++call)
    {
        const auto onScreen = (object->getPosition() + display.getPosition()).toFloat();
        const auto e = makeMouseEvent (*object, pointer - onScreen, leftButton, 1, grabbedAt - onScreen, true);
        const auto moved = display.autoScrollForDrag (e);
        EXPECT_EQ (display.getX(), -16 * call);
        object->setTopLeftPosition (startX + moved.getDistanceFromDragStartX(), object->getY());
        EXPECT_EQ (object->getX() + display.getX(), (int) (pointer.x - 10.0f)) << "call " << call;
    }

    // Away from the edges nothing scrolls.
    const auto e = makeMouseEvent (display, { 400.0f + 48.0f, 200.0f }, leftButton, 1, { 448.0f, 200.0f }, true);
    display.autoScrollForDrag (e);
    EXPECT_EQ (display.getX(), -48);
    // At the far end it stops.
    display.setTopLeftPosition (-3200, 0);
    // 3990 is visible 790, near the right edge, but x is already at its lowest value, 800 − 4000.
    display.autoScrollForDrag (makeMouseEvent (display, { 3990.0f, 200.0f }, leftButton, 1, { 3900.0f, 200.0f }, true));
    EXPECT_EQ (display.getX(), -3200);
}

TEST_F (MainDisplay, LassoZoomBoundsAndTheAnimationToThem)
{
    juce::Array<CtvrJAudioDisplayObject*> found;
    // The 200 by 120 box becomes the visible 800 by 400: the time zoom grows 4 times (800 pixels
    // per second, width 16000) and rows grow 400 / 120 times (12 to 40, height 5120). The box's
    // corner goes to the visible origin: −400 × 4 and −600 × 40 / 12.
    display.findLassoItemsInArea (found, { 400, 600, 200, 120 });
    EXPECT_EQ (display.getLassoZoomBounds(), Rectangle<int> (-1600, -2000, 16000, 5120));

    display.animateZoomToLasso();
    // The animation runs on the message loop; this waits up to 20 s for it to end.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! display.getAnimator().isAnimating (&display); }, 20000));
    EXPECT_EQ (display.getBounds(), Rectangle<int> (-1600, -2000, 16000, 5120));
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 800.0);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 40.0f);

    // The base has nothing to fit: its zoom-to-fit target is empty.
    EXPECT_TRUE (display.getZoomToFitBounds (true).isEmpty());
}

TEST_F (MainDisplay, ZoomTargetsForAnimations)
{
    Rectangle<int> r = display.getBounds();
    // The target is computed in r while the canvas keeps its zoom; the anchor at 100 gives the
    // same −100 as setPixelsPerSecond.
    display.zoomBoundsHorizontally (r, 400.0, 100.0);
    EXPECT_EQ (r, Rectangle<int> (-100, 0, 8000, 1536));
    EXPECT_DOUBLE_EQ (display.getPixelsPerSecond(), 200.0) << "the display itself is not zoomed";

    r = display.getBounds();
    // Here an anchor of −1 centres, unlike setPixelsPerSecond: the visible middle, x 400, is 2 s,
    // which at 5000 is pixel 10000, so x = 400 − 10000.
    display.zoomBoundsHorizontally (r, 20000.0, -1.0);   // 5000 at most, around the middle
    EXPECT_EQ (r, Rectangle<int> (-9600, 0, 100000, 1536));

    r = { 0, -600, 4000, 1536 };
    // Anchor 0: canvas y 600 is 50 rows of 12, which at 24 pixels is 1200; height 128 × 24.
    display.zoomBoundsVertically (r, 24.0f, 0.0f);
    EXPECT_EQ (r, Rectangle<int> (0, -1200, 4000, 3072));
    r = { 0, -600, 4000, 1536 };
    display.zoomBoundsVertically (r, 12.0f, 0.0f);
    EXPECT_EQ (r, Rectangle<int> (0, -600, 4000, 1536)) << "same row height: unchanged";
}

TEST_F (MainDisplay, UpdateAdditionalBarIsAnnounced)
{
    settle();
    display.updateAdditionalBar();
    ASSERT_TRUE (drainPostedMessages());
    // Exactly one message is posted, and nothing else.
    EXPECT_EQ (actions.messages, juce::StringArray ("UpdateAdditionalBar"));
}
