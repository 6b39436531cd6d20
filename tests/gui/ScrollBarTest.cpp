#include "views/arrangement/CtvrDragComp.h"
#include "views/arrangement/CtvrScrollBar.h"
#include "views/arrangement/ScrollBarButton.h"

#include "GuiTestLook.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using testsupport::sendMouseDown;
using testsupport::sendMouseDrag;
using testsupport::sendMouseUp;

namespace
{
struct Call
{
    std::string listener;
    bool zoomed;
    double value;
};

struct RecordingListener : CtvrScrollBarListener
{
    RecordingListener (std::string n, std::vector<Call>& l) : name (std::move (n)), log (l) {}
    void scrollBarZoomed (CtvrScrollBar*, double v) override { log.push_back ({ name, true, v }); if (onCall) onCall(); }
    void scrollBarMoved (CtvrScrollBar*, double f) override { log.push_back ({ name, false, f }); if (onCall) onCall(); }

    std::string name;
    std::vector<Call>& log;
    std::function<void()> onCall;
};

// A horizontal 300 x 19 bar with buttons and grips over a range of 1000, a quarter visible.
struct HorizontalBar : ::testing::Test
{
    HorizontalBar()
    {
        bar.setLookAndFeel (&look);
        bar.createZoomGrips();
        bar.setAutoHide (false);
        bar.setBounds (0, 0, 300, 19);
        bar.setRangeLimits (0.0, 1000.0);
        bar.setCurrentRange (0.0, 250.0);
        bar.setSingleStepSize (10.0);
        EXPECT_TRUE (testsupport::drainPostedMessages());
    }
    ~HorizontalBar() override { bar.setLookAndFeel (nullptr); }

    juce::Point<float> at (int x) const { return { (float) x, 9.0f }; }

    guitest::WidgetTestLook look;
    testsupport::ScopedInputState input;
    CtvrScrollBar bar { false, true };
};
} // namespace

TEST_F (HorizontalBar, GeometryOfThumbButtonsAndGrips)
{
    EXPECT_EQ (bar.getMinimumThumbSize(), 9);
    EXPECT_EQ (bar.getThumbAreaStart(), 19);
    EXPECT_EQ (bar.getThumbAreaSize(), 262);   // 19 .. 281
    EXPECT_EQ (bar.getThumbStart(), 19);
    EXPECT_EQ (bar.getThumbSize(), juce::roundToInt (262 * 0.25));
    EXPECT_EQ (bar.getUpButton()->getBounds(), juce::Rectangle<int> (0, 0, 19, 19));
    EXPECT_EQ (bar.getDownButton()->getBounds(), juce::Rectangle<int> (281, 0, 19, 19));
    EXPECT_EQ (bar.getUpButton()->getDirection(), 3);
    EXPECT_EQ (bar.getDownButton()->getDirection(), 1);

    const int end = bar.getThumbStart() + bar.getThumbSize();
    EXPECT_EQ (bar.getStartGrip()->getBounds(), juce::Rectangle<int> (19, 0, 6, 19));
    EXPECT_EQ (bar.getEndGrip()->getBounds(), juce::Rectangle<int> ((int) (end - 19 * 0.33), 0, 6, 19));

    // Thumb sizes follow the visible part, never below the minimum.
    for (double visible : { 100.0, 500.0, 1.0 })
    {
        bar.setCurrentRange (0.0, visible);
        EXPECT_EQ (bar.getThumbSize(), std::max (9, juce::roundToInt (262 * visible / 1000.0))) << visible;
    }

    // The up button steps back, the down button forward.
    bar.setCurrentRange (0.5, 250.0);
    bar.getDownButton()->triggerClick();
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 510.0);
    bar.getUpButton()->triggerClick();
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 500.0);
}

TEST (ScrollBar, VerticalGeometryAndMinimumThumb)
{
    guitest::WidgetTestLook look;
    CtvrScrollBar bar (true, true);
    bar.setLookAndFeel (&look);
    bar.createZoomGrips();
    bar.setBounds (0, 0, 19, 300);
    bar.setRangeLimits (0.0, 1000.0);
    bar.setCurrentRange (0.0, 500.0);
    EXPECT_EQ (bar.getThumbAreaStart(), 19);
    EXPECT_EQ (bar.getThumbAreaSize(), 263);
    EXPECT_EQ (bar.getUpButton()->getDirection(), 0);
    EXPECT_EQ (bar.getDownButton()->getBounds(), juce::Rectangle<int> (0, 281, 19, 19));
    EXPECT_EQ (bar.getStartGrip()->getBounds(), juce::Rectangle<int> (0, 19, 19, 6));

    for (auto [w, h, expected] : { std::tuple { 19, 300, 9 }, { 20, 300, 10 }, { 300, 7, 3 }, { 1, 50, 0 } })
    {
        bar.setSize (w, h);
        EXPECT_EQ (bar.getMinimumThumbSize(), expected) << w << "x" << h;
    }
    bar.setLookAndFeel (nullptr);
}

TEST_F (HorizontalBar, BarTooShortPaintsNothingAndAPressPages)
{
    bar.setSize (40, 19);   // shorter than 32 + 9
    EXPECT_EQ (bar.getThumbAreaSize(), 0);
    const auto image = testsupport::drawToImage (40, 19, [this] (juce::Graphics& g) { bar.paint (g); });
    EXPECT_EQ (testsupport::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    bar.setCurrentRange (0.0, 100.0);
    sendMouseDown (bar, at (bar.getThumbStart() + 5));
    sendMouseUp (bar, at (bar.getThumbStart() + 5), at (bar.getThumbStart() + 5));
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 100.0);

    // A vertical bar too short for a thumb keeps no area either, buttons or not.
    CtvrScrollBar vertical (true, true);
    vertical.setLookAndFeel (&look);
    vertical.setBounds (0, 0, 19, 40);
    EXPECT_EQ (vertical.getThumbAreaSize(), 0);
    vertical.setLookAndFeel (nullptr);
}

TEST_F (HorizontalBar, RangeIsLimitedWithTheNewVisibleLength)
{
    bar.setCurrentRange (0.9, 100.0);
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.9);
    bar.setCurrentRange (0.9, 500.0);   // the view grew: the thumb must stay inside its area
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.5);
    EXPECT_EQ (bar.getThumbStart() + bar.getThumbSize(), 281);

    bar.setCurrentRange (0.2, 5000.0);  // more than the whole: everything visible, position 0
    EXPECT_DOUBLE_EQ (bar.getVisibleLength(), 1000.0);
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.0);
    bar.setAutoHide (true);
    EXPECT_FALSE (bar.isVisible());
    bar.setCurrentRange (0.2, 300.0);
    EXPECT_TRUE (bar.isVisible());

    bar.scrollToBottom();
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 700.0);
    bar.scrollToTop();
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 0.0);

    // Changing the limits re-limits the position.
    bar.setCurrentRange (0.7, 300.0);
    bar.setRangeLimits (0.0, 400.0);
    EXPECT_DOUBLE_EQ (bar.getVisibleLength(), 300.0);
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.25);
}

TEST_F (HorizontalBar, EmptyTotalsAndZeroDivisorsNeverGiveNaN)
{
    for (auto [a, b] : { std::pair { 5.0, 5.0 }, { 10.0, 0.0 } })
    {
        bar.setRangeLimits (a, b);
        bar.moveScrollbarInSteps (1);
        bar.moveScrollbarInPages (-1);
        bar.scrollToBottom();
        bar.mouseWheelMove (testsupport::makeMouseEvent (bar, at (100)), { 0.0f, 1.0f, false, false, false });
        EXPECT_EQ (bar.getStartFraction(), 0.0) << a << ".." << b;
        EXPECT_EQ (bar.getVisibleLength(), 0.0) << a << ".." << b;
    }

    bar.setRangeLimits (0.0, 1000.0);
    bar.setCurrentRange (0.25, 250.0);
    bar.setCurrentRange (std::nan (""), 250.0);
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.25);

    // A thumb drag whose thumb has grown to fill the area leaves the range as it is.
    const int onThumb = bar.getThumbStart() + bar.getThumbSize() / 2;
    sendMouseDown (bar, at (onThumb));
    ASSERT_EQ (bar.getDragMode(), 1);
    bar.setCurrentRange (0.0, 1000.0);
    sendMouseDrag (bar, at (onThumb), at (onThumb + 30));
    EXPECT_EQ (bar.getStartFraction(), 0.0);
    sendMouseUp (bar, at (onThumb), at (onThumb + 30));

    // A grip drag on a bar that lost its thumb area asks for nothing.
    bar.setCurrentRange (0.0, 250.0);
    sendMouseDown (bar, at (21));
    ASSERT_EQ (bar.getDragMode(), 2);
    bar.setSize (30, 19);
    sendMouseDrag (bar, at (21), at (25));
    EXPECT_EQ (bar.getZoomFraction(), 0.0);
    sendMouseUp (bar, at (21), at (25));
}

TEST_F (HorizontalBar, ThumbDragMovesByTheDraggedFraction)
{
    const int onThumb = bar.getThumbStart() + 30;
    sendMouseDown (bar, at (onThumb));
    EXPECT_EQ (bar.getDragMode(), 1);
    const int travel = bar.getThumbAreaSize() - bar.getThumbSize();
    sendMouseDrag (bar, at (onThumb), at (onThumb + 49));
    EXPECT_NEAR (bar.getVisibleStart(), 750.0 * 49 / travel, 1e-9);
    sendMouseUp (bar, at (onThumb), at (onThumb + 49));
    EXPECT_EQ (bar.getDragMode(), 0);
}

TEST_F (HorizontalBar, GripsFollowTheThicknessEvenWhenTheThumbStaysPut)
{
    CtvrScrollBar plain (false, false);
    plain.setLookAndFeel (&look);
    plain.createZoomGrips();
    plain.setBounds (0, 0, 300, 19);
    plain.setRangeLimits (0.0, 1000.0);
    plain.setCurrentRange (0.0, 250.0);
    const int thumbStart = plain.getThumbStart(), thumbSize = plain.getThumbSize();

    plain.setSize (300, 30);
    ASSERT_EQ (plain.getThumbStart(), thumbStart);
    ASSERT_EQ (plain.getThumbSize(), thumbSize);
    EXPECT_EQ (plain.getStartGrip()->getBounds(), juce::Rectangle<int> (thumbStart, 0, 9, 30));
    EXPECT_EQ (plain.getEndGrip()->getBounds(),
               juce::Rectangle<int> ((int) (thumbStart + thumbSize - 30 * 0.33), 0, 9, 30));
    plain.setLookAndFeel (nullptr);
}

TEST_F (HorizontalBar, EndGripAsksForAFractionCappedByTheRestOfTheArea)
{
    std::vector<Call> log;
    RecordingListener listener ("l", log);
    bar.addListener (&listener);
    bar.setCurrentRange (0.5, 250.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    log.clear();

    auto* grip = bar.getEndGrip();
    const juce::Point<float> inGrip { 3.0f, 9.0f };
    sendMouseDown (*grip, inGrip);
    ASSERT_EQ (bar.getDragMode(), 3);
    const int saved = bar.getThumbStart();
    const double area = bar.getThumbAreaSize();

    struct Case { int len; double expected; };
    const Case cases[] = { { 131, 131 / area }, { 100, 100 / area }, { 400, 0.5 }, { 2, 9 / area } };
    for (const auto& c : cases)
    {
        log.clear();
        sendMouseDrag (bar, at (saved + 3), at (saved + c.len));
        EXPECT_NEAR (bar.getZoomFraction(), c.expected, 1e-12) << c.len;
        EXPECT_TRUE (log.empty()) << "listeners hear of it asynchronously";
        ASSERT_TRUE (testsupport::drainPostedMessages());
        ASSERT_EQ (log.size(), 1u);
        EXPECT_TRUE (log[0].zoomed);
        EXPECT_NEAR (log[0].value, c.expected, 1e-12);
    }
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.5);   // an end-grip drag leaves the start alone

    sendMouseUp (*grip, inGrip, inGrip);
    EXPECT_EQ (bar.getZoomFraction(), 0.0);
    log.clear();
    bar.setCurrentRange (0.25, 250.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    ASSERT_EQ (log.size(), 1u);
    EXPECT_FALSE (log[0].zoomed);
    bar.removeListener (&listener);
}

TEST_F (HorizontalBar, StartGripDragPastTheEndGripStopsAtTheMinimumThumb)
{
    bar.setCurrentRange (0.2, 250.0);
    testsupport::paintToImage (bar);   // the minimum-thumb case follows the painted thumb end
    const int thumbStart = bar.getThumbStart(), thumbEnd = thumbStart + bar.getThumbSize();
    const double area = bar.getThumbAreaSize();

    sendMouseDown (bar, at (thumbStart + 2));
    ASSERT_EQ (bar.getDragMode(), 2);

    // Shrinking from the start: the thumb keeps its end and starts under the mouse.
    sendMouseDrag (bar, at (thumbStart + 2), at (thumbStart + 20));
    EXPECT_NEAR (bar.getZoomFraction(), (thumbEnd - thumbStart - 20) / area, 1e-12);
    EXPECT_NEAR (bar.getStartFraction(), (thumbStart + 20 - 19) / area, 1e-12);

    for (int x : { thumbEnd - 9, thumbEnd - 3, thumbEnd, thumbEnd + 40, 290 })
    {
        sendMouseDrag (bar, at (thumbStart + 2), at (x));
        EXPECT_GE (bar.getZoomFraction() * area, 9.0 - 1e-9) << "mouse at " << x;
        EXPECT_LE (bar.getStartFraction(), 0.75) << "mouse at " << x;
    }
    // At the minimum the start follows the painted end of the thumb.
    EXPECT_NEAR (bar.getStartFraction(), (thumbEnd - 9 - 19) / area, 1e-12);

    // Growing from the start towards the bar's start: never beyond the area.
    sendMouseDrag (bar, at (thumbStart + 2), at (-50));
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.0);
    EXPECT_LE (bar.getZoomFraction(), 1.0);
    sendMouseUp (bar, at (thumbStart + 2), at (-50));
}

TEST_F (HorizontalBar, DisabledGripSwallowsThePress)
{
    bar.setGripsEnabled (false);
    const double start = bar.getVisibleStart();
    sendMouseDown (*bar.getStartGrip(), { 2.0f, 9.0f });
    sendMouseDrag (*bar.getStartGrip(), { 2.0f, 9.0f }, { 60.0f, 9.0f });
    EXPECT_EQ (bar.getDragMode(), 0);
    EXPECT_EQ (bar.getZoomFraction(), 0.0);
    EXPECT_EQ (bar.getVisibleStart(), start);
    sendMouseUp (*bar.getStartGrip(), { 2.0f, 9.0f }, { 60.0f, 9.0f });

    // Enabled again, a press on it starts a grip drag.
    bar.setGripsEnabled (true);
    sendMouseDown (*bar.getStartGrip(), { 2.0f, 9.0f });
    EXPECT_EQ (bar.getDragMode(), 2);
    sendMouseUp (*bar.getStartGrip(), { 2.0f, 9.0f }, { 2.0f, 9.0f });
}

TEST_F (HorizontalBar, KeysWorkOnlyWhileVisible)
{
    struct Case { int key; double start; };
    const Case cases[] = { { juce::KeyPress::pageDownKey, 650 }, { juce::KeyPress::pageUpKey, 150 },
                           { juce::KeyPress::rightKey, 410 }, { juce::KeyPress::downKey, 410 },
                           { juce::KeyPress::leftKey, 390 }, { juce::KeyPress::upKey, 390 },
                           { juce::KeyPress::homeKey, 0 }, { juce::KeyPress::endKey, 750 } };
    for (const auto& c : cases)
    {
        bar.setCurrentRange (0.4, 250.0);
        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (c.key)));
        EXPECT_DOUBLE_EQ (bar.getVisibleStart(), c.start) << c.key;
    }
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('a')));

    bar.setCurrentRange (0.4, 250.0);
    bar.setVisible (false);
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 400.0);
}

TEST_F (HorizontalBar, WheelMovesTenStepsPerUnitAndAtLeastOneStep)
{
    CtvrScrollBar vertical (true, false);
    vertical.setLookAndFeel (&look);
    vertical.setBounds (0, 0, 19, 300);

    struct Case { bool vertical; float dx, dy; double start; };
    const Case cases[] = {
        { true, 0.0f, -0.5f, 550 },   // d = -5: five steps forward
        { true, 0.0f, 0.25f, 475 },   // d = 2.5
        { true, 0.0f, -0.01f, 510 },  // a tiny movement still moves one step
        { true, 0.0f, 0.01f, 490 },
        { true, 0.7f, 0.0f, 500 },    // a vertical bar ignores the horizontal delta
        { false, -0.5f, 0.0f, 550 },
        { false, 0.0f, -0.5f, 550 },  // horizontal bar, wheel with only a vertical delta
        { false, 0.01f, -0.5f, 490 }, // a horizontal delta wins
    };
    for (const auto& c : cases)
    {
        auto& b = c.vertical ? vertical : bar;
        b.setRangeLimits (0.0, 1000.0);
        b.setSingleStepSize (10.0);
        b.setCurrentRange (0.5, 250.0);
        b.mouseWheelMove (testsupport::makeMouseEvent (b, { 5.0f, 5.0f }), { c.dx, c.dy, false, false, false });
        EXPECT_NEAR (b.getVisibleStart(), c.start, 1e-9) << (c.vertical ? "vertical " : "horizontal ") << c.dx << "," << c.dy;
    }
    vertical.setLookAndFeel (nullptr);
}

TEST_F (HorizontalBar, PagingRepeatsUntilTheThumbReachesTheMouse)
{
    bar.setCurrentRange (0.0, 100.0);
    const int mouse = 250;
    sendMouseDown (bar, at (mouse));   // left button held from here on
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 100.0);
    EXPECT_TRUE (bar.isTimerRunning());
    EXPECT_EQ (bar.getTimerInterval(), 400);

    int pages = 1;
    for (int i = 0; i < 50 && mouse > bar.getThumbStart() + bar.getThumbSize(); ++i)
    {
        bar.timerCallback();
        EXPECT_EQ (bar.getTimerInterval(), 40);
        ++pages;
    }
    EXPECT_LE (bar.getThumbStart(), mouse);
    EXPECT_GE (bar.getThumbStart() + bar.getThumbSize(), mouse);
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 100.0 * pages);

    bar.timerCallback();   // reached: the timer keeps running but nothing moves
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 100.0 * pages);

    input.setModifiers ({});   // released without an up event reaching the bar
    bar.timerCallback();
    EXPECT_FALSE (bar.isTimerRunning());

    // A press before the thumb pages back; the release stops the timer.
    sendMouseDown (bar, at (20));
    EXPECT_DOUBLE_EQ (bar.getVisibleStart(), 100.0 * (pages - 1));
    sendMouseUp (bar, at (20), at (20));
    EXPECT_FALSE (bar.isTimerRunning());
}

TEST_F (HorizontalBar, ListenersAreCalledLaterLastRegisteredFirst)
{
    std::vector<Call> log;
    RecordingListener first ("first", log), second ("second", log), third ("third", log);
    bar.addListener (&first);
    bar.addListener (&second);
    bar.addListener (&second);   // once only
    bar.addListener (nullptr);
    bar.addListener (&third);
    bar.removeListener (&third);

    bar.setCurrentRange (0.1, 250.0);
    EXPECT_TRUE (log.empty());
    ASSERT_TRUE (testsupport::drainPostedMessages());
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].listener, "second");
    EXPECT_EQ (log[1].listener, "first");
    EXPECT_FALSE (log[0].zoomed);
    EXPECT_DOUBLE_EQ (log[0].value, 0.1);

    // A change made while the listeners are called is not announced again, and a listener
    // removed by an earlier one is skipped.
    log.clear();
    second.onCall = [&]
    {
        bar.setCurrentRange (0.6, 250.0);
        bar.handleUpdateNowIfNeeded();
        bar.removeListener (&first);
    };
    bar.setCurrentRange (0.2, 250.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].listener, "second");
    EXPECT_DOUBLE_EQ (log[0].value, 0.2);
    EXPECT_DOUBLE_EQ (bar.getStartFraction(), 0.6);
    bar.removeListener (&second);
}

TEST_F (HorizontalBar, PaintsThroughTheLooksHookWhenThereIsOne)
{
    struct HookLook : juce::LookAndFeel_V3, CtvrScrollBar::LookAndFeelMethods
    {
        void drawCtvrScrollBar (juce::Graphics& g, CtvrScrollBar&, int x, int y, int w, int h, bool vertical,
                                int start, int size, bool, bool) override
        {
            args = { x, y, w, h, vertical ? 1 : 0, start, size };
            g.fillAll (juce::Colours::red);
        }
        void drawCtvrScrollBarButton (juce::Graphics&, CtvrScrollBar&, int, int, int direction, bool, bool, bool) override
        {
            directions.push_back (direction);
        }
        std::vector<int> args, directions;
    } hook;

    bar.setCurrentRange (0.5, 250.0);
    bar.setLookAndFeel (&hook);
    testsupport::paintToImage (bar);
    EXPECT_EQ (hook.args, (std::vector<int> { 19, 0, 262, 19, 0, bar.getThumbStart(), bar.getThumbSize() }));
    std::sort (hook.directions.begin(), hook.directions.end());
    EXPECT_EQ (hook.directions, (std::vector<int> { 1, 3 }));

    // Without a hook the default drawing shows a thumb.
    juce::LookAndFeel_V3 plainLook;
    bar.setLookAndFeel (&plainLook);
    const auto image = testsupport::paintToImage (bar);
    const auto thumbColour = testsupport::pixelAt (image, bar.getThumbStart() + bar.getThumbSize() / 2, 9);
    const auto trackColour = testsupport::pixelAt (image, 30, 9);
    EXPECT_NE (thumbColour, trackColour);
    bar.setLookAndFeel (&look);
}
