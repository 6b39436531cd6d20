/*
 * Exercises the zoomable viewport: where its scroll bars, zoom sliders and content holder are laid
 * out, how a slider value or a drag on a bar's end grip resizes the content, and how wheel and key
 * input are routed. The fixture builds a 500 × 300 viewport whose bars never auto-hide, with
 * content twice the 481 × 281 visible area, inside a parent that counts the wheel events forwarded
 * to it. Further tests check how replacing or deleting the content is handled, that the visible
 * area is reported only when it changes, and how bar visibility follows auto-hide and explicit
 * flags.
 */
#include "views/arrangement/CtvrDragComp.h"
#include "views/arrangement/CtvrScrollBar.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "GuiTestLook.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <vector>

using juce::Rectangle;

namespace
{
struct RecordingViewPort : CtvrZoomableViewPort
{
    // Records each reported visible area, so tests can count and compare the reports.
    void visibleAreaChanged (int x, int y, int w, int h) override { areas.push_back ({ x, y, w, h }); }
    std::vector<Rectangle<int>> areas;
};

struct WheelCatcher : juce::Component
{
    // Counts the wheel events that reach the viewport's parent.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// A 500 x 300 viewport with bars (auto-hide off, as the views use it), sliders and a content
// twice the visible size.
struct ViewPort : ::testing::Test
{
    ViewPort()
    {
        parent.setLookAndFeel (&look);
        parent.setBounds (0, 0, 500, 300);
        parent.addAndMakeVisible (vp);
        vp.getHorizontalScrollBar()->setAutoHide (false);
        vp.getVerticalScrollBar()->setAutoHide (false);
        vp.setBounds (0, 0, 500, 300);
        content = new juce::Component();
        // 962 × 562 is twice the 481 × 281 area left after the 19-pixel bars, so both zoom sliders
        // start at 2.
        content->setSize (962, 562);
        vp.setViewedComponent (content);
        // The queue is drained so the posted layout has settled before any test runs.
        EXPECT_TRUE (testsupport::drainPostedMessages());
    }
    ~ViewPort() override { parent.setLookAndFeel (nullptr); }

    guitest::WidgetTestLook look;
    WheelCatcher parent;
    RecordingViewPort vp;
    juce::Component* content = nullptr;
};
} // namespace

TEST_F (ViewPort, LayoutOfBarsSlidersAndContentHolder)
{
    // 500 - 19 = 481 and 300 - 19 = 281. The horizontal bar stops at 417, which leaves room for
    // the 48-wide slider at 433; the vertical bar ends at 233, where its 48-tall slider begins.
    EXPECT_EQ (vp.getScrollBarThickness(), 19);
    EXPECT_EQ (vp.getHorizontalScrollBar()->getBounds(), Rectangle<int> (0, 281, 417, 19));
    EXPECT_EQ (vp.getHorizontalZoomSlider()->getBounds(), Rectangle<int> (433, 279, 48, 23));
    EXPECT_EQ (vp.getVerticalScrollBar()->getBounds(), Rectangle<int> (481, 0, 19, 233));
    EXPECT_EQ (vp.getVerticalZoomSlider()->getBounds(), Rectangle<int> (481, 233, 19, 48));
    EXPECT_EQ (vp.getContentHolder()->getBounds(), Rectangle<int> (0, 0, 481, 281));
    EXPECT_EQ (vp.getMaximumVisibleWidth(), 481);
    EXPECT_EQ (vp.getMaximumVisibleHeight(), 281);
    EXPECT_EQ (vp.getHorizontalZoomSlider()->getName(), "horizontal zoom");
    EXPECT_EQ (vp.getVerticalZoomSlider()->getName(), "vertical zoom");
    // Both sliders start at 2 because the content is 962 / 481 and 562 / 281 times the visible
    // size.
    EXPECT_DOUBLE_EQ (vp.getHorizontalZoomSlider()->getValue(), 2.0);
    EXPECT_DOUBLE_EQ (vp.getVerticalZoomSlider()->getValue(), 2.0);

    // Without sliders the bars take the whole side.
    vp.setZoomSlidersVisible (false, false);
    // The horizontal bar now runs the full 500-pixel width, under the vertical bar's column.
    EXPECT_EQ (vp.getHorizontalScrollBar()->getBounds(), Rectangle<int> (0, 281, 500, 19));
    EXPECT_EQ (vp.getVerticalScrollBar()->getBounds(), Rectangle<int> (481, 0, 19, 281));
}

TEST_F (ViewPort, ZoomSlidersResizeTheContentWithinOneToTen)
{
    auto* slider = vp.getHorizontalZoomSlider();
    // The horizontal slider scales only the width, as a multiple of the 481 visible pixels.
    slider->setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (content->getWidth(), juce::roundToInt (481 * 2.5));
    EXPECT_EQ (content->getHeight(), 562);

    struct Case { double asked, got; };
    // Values are clamped to the range 1 to 10 and snapped to the nearest half: 0.2 gives 1, 37
    // gives 10, 3.3 gives 3.5 and 1.2 gives 1.
    for (const auto& c : { Case { 0.2, 1.0 }, { 37.0, 10.0 }, { 3.3, 3.5 }, { 1.2, 1.0 } })
    {
        slider->setValue (c.asked, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (slider->getValue(), c.got) << c.asked;
        EXPECT_EQ (content->getWidth(), juce::roundToInt (481 * c.got)) << c.asked;
    }

    vp.getVerticalZoomSlider()->setValue (4.0, juce::sendNotificationSync);
    // 281 × 4 = 1124; the width stays 481 because the horizontal slider was left at 1.
    EXPECT_EQ (content->getHeight(), 281 * 4);
    EXPECT_EQ (content->getWidth(), 481);
}

TEST_F (ViewPort, EndGripDragZoomsAroundTheBarsStartFraction)
{
    vp.setViewPosition (240, 30);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    auto* bar = vp.getHorizontalScrollBar();
    const double startBefore = bar->getStartFraction();
    // Position 240 out of 962 content pixels is the bar's start fraction, which the zoom must
    // keep.
    ASSERT_DOUBLE_EQ (startBefore, 240.0 / 962.0);

    testsupport::ScopedInputState input;
    auto* grip = bar->getEndGrip();
    testsupport::sendMouseDown (*grip, { 3.0f, 9.0f });
    // Pressing the end grip puts the bar in its drag mode 3.
    ASSERT_EQ (bar->getDragMode(), 3);
    const int thumbStart = bar->getThumbStart();
    const int quarter = juce::roundToInt (bar->getThumbAreaSize() / 4.0);
    // Drags the thumb's end to a quarter of the thumb area, so the visible fraction becomes about
    // 0.25 and the content about 4 × 481 = 1924 pixels wide.
    testsupport::sendMouseDrag (*bar, { (float) thumbStart + 3, 9.0f }, { (float) (thumbStart + quarter), 9.0f });
    ASSERT_TRUE (testsupport::drainPostedMessages());

    const double fraction = quarter / (double) bar->getThumbAreaSize();
    EXPECT_EQ (content->getWidth(), juce::roundToInt (481 / fraction));
    EXPECT_NEAR (content->getWidth(), 4 * 481, 481 * 0.02);
    // The left edge is placed so that the same start fraction stays visible, and the vertical
    // offset of 30 is untouched.
    EXPECT_EQ (content->getX(), -juce::roundToInt (content->getWidth() * startBefore));
    EXPECT_EQ (content->getY(), -30);
    testsupport::sendMouseUp (*grip, { 3.0f, 9.0f }, { 3.0f, 9.0f });
}

TEST_F (ViewPort, ScrollingOneAxisKeepsTheOther)
{
    vp.setViewPosition (100, 50);
    ASSERT_TRUE (testsupport::drainPostedMessages());

    // The start is taken as a fraction of the content: 0.3 of 962 moves x, while y keeps its -50.
    vp.getHorizontalScrollBar()->setCurrentRange (0.3, 481.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-juce::roundToInt (962 * 0.3), -50));

    // The vertical bar then moves y by 0.25 of 562 without disturbing x.
    vp.getVerticalScrollBar()->setCurrentRange (0.25, 281.0);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-juce::roundToInt (962 * 0.3), -juce::roundToInt (562 * 0.25)));
}

TEST_F (ViewPort, WheelGoesToTheBarsOrWithCtrlOrAltToTheParent)
{
    auto wheel = [this] (float dx, float dy, juce::ModifierKeys mods)
    {
        // Sends the event straight to the viewport at (100, 100), then drains the queue so the
        // bars' posted updates land.
        vp.mouseWheelMove (testsupport::makeMouseEvent (vp, { 100.0f, 100.0f }, mods), { dx, dy, false, false, false });
        ASSERT_TRUE (testsupport::drainPostedMessages());
    };

    wheel (0.0f, -0.5f, {});   // vertical scroll
    // A vertical delta of -0.5 moves the content 80 pixels.
    EXPECT_EQ (content->getPosition(), juce::Point<int> (0, -80));

    wheel (0.0f, -0.5f, juce::ModifierKeys::shiftModifier);   // shift: the horizontal bar, vertical delta
    // With shift held, the same vertical delta moves x by 80 instead.
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-80, -80));

    wheel (-0.5f, 0.0f, {});
    // A horizontal delta moves x another 80 pixels.
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-160, -80));

    for (auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        wheel (0.0f, -0.5f, mods);
    // Ctrl and alt each pass the event to the parent once and leave the content where it was.
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-160, -80));
}

TEST_F (ViewPort, KeysGoToTheVerticalBarFirst)
{
    EXPECT_TRUE (vp.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    ASSERT_TRUE (testsupport::drainPostedMessages());
    // Page down moves the vertical bar by one visible height, 281 pixels.
    EXPECT_EQ (content->getPosition(), juce::Point<int> (0, -281));

    EXPECT_TRUE (vp.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_TRUE (testsupport::drainPostedMessages());
    // The right key falls through to the horizontal bar, which steps 16 pixels.
    EXPECT_EQ (content->getPosition(), juce::Point<int> (-16, -281));

    vp.getVerticalScrollBar()->setVisible (false);
    // With the vertical bar hidden, home reaches the horizontal bar and returns x to 0.
    EXPECT_TRUE (vp.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (content->getX(), 0);
    // A key that neither bar handles returns false.
    EXPECT_FALSE (vp.keyPressed (juce::KeyPress ('x')));
}

TEST_F (ViewPort, NewContentDeletesTheOldAndTheSameContentChangesNothing)
{
    juce::Component::SafePointer<juce::Component> old (content);
    const auto areas = vp.areas.size();
    // Setting the current content again neither deletes it nor reports a new visible area.
    vp.setViewedComponent (content);
    EXPECT_NE (old.getComponent(), nullptr);
    EXPECT_EQ (vp.areas.size(), areas);

    auto* next = new juce::Component();
    next->setSize (100, 100);
    // New content deletes the previous one and is placed in the content holder.
    vp.setViewedComponent (next);
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_EQ (vp.getViewedComponent(), next);
    EXPECT_EQ (next->getParentComponent(), vp.getContentHolder());

    // Content deleted elsewhere leaves the viewport without content.
    delete next;
    // The viewport notices the deletion and reports no content; the position, zoom and resize
    // calls that follow run without any content.
    EXPECT_EQ (vp.getViewedComponent(), nullptr);
    vp.setViewPosition (10, 10);
    vp.getHorizontalZoomSlider()->setValue (3.0, juce::sendNotificationSync);
    vp.setSize (400, 300);
    // The pointer is cleared so the fixture's pointer no longer names the deleted component.
    content = nullptr;
}

TEST_F (ViewPort, VisibleAreaIsReportedOnlyWhenItChanges)
{
    ASSERT_FALSE (vp.areas.empty());
    // The fixture's setup ended with the whole 962 × 562 content visible from the origin.
    EXPECT_EQ (vp.areas.back(), Rectangle<int> (0, 0, 962, 562));
    vp.areas.clear();

    vp.setViewPosition (0, 0);
    vp.setSize (500, 300);
    content->setSize (962, 562);
    // Repeating the same position, viewport size and content size reports nothing.
    EXPECT_TRUE (vp.areas.empty());

    vp.setViewPosition (10, 20);
    ASSERT_EQ (vp.areas.size(), 1u);
    // A move to (10, 20) gives one report: the origin moves and the size shrinks by the same
    // amounts, 962 - 10 and 562 - 20.
    EXPECT_EQ (vp.areas[0], Rectangle<int> (10, 20, 952, 542));
}

TEST (ZoomableViewPort, FirstLayoutWithNothingVisibleLeavesTheSlidersAlone)
{
    guitest::WidgetTestLook look;
    CtvrZoomableViewPort vp;
    vp.setLookAndFeel (&look);
    vp.getHorizontalScrollBar()->setAutoHide (false);
    vp.getVerticalScrollBar()->setAutoHide (false);
    auto* c = new juce::Component();
    c->setSize (300, 200);
    // Content set before the viewport has any size leaves both sliders at 1 instead of deriving
    // them from a zero area.
    vp.setViewedComponent (c);   // the viewport has no size yet
    EXPECT_DOUBLE_EQ (vp.getHorizontalZoomSlider()->getValue(), 1.0);
    EXPECT_DOUBLE_EQ (vp.getVerticalZoomSlider()->getValue(), 1.0);
    vp.setLookAndFeel (nullptr);
}

TEST (ZoomableViewPort, FittingContentHidesBarsByFlagOrByAutoHide)
{
    guitest::WidgetTestLook look;
    CtvrZoomableViewPort vp;
    vp.setLookAndFeel (&look);
    vp.setBounds (0, 0, 500, 300);
    auto* c = new juce::Component();
    c->setSize (200, 100);
    // 200 × 100 fits within 500 × 300.
    vp.setViewedComponent (c);
    // Auto-hide is on by default: content that fits needs no bars.
    EXPECT_FALSE (vp.getHorizontalScrollBar()->isVisible());
    EXPECT_FALSE (vp.getVerticalScrollBar()->isVisible());

    vp.getHorizontalScrollBar()->setAutoHide (false);
    vp.getVerticalScrollBar()->setAutoHide (false);
    // The first flag is the vertical bar and the second the horizontal, as the visibility checks
    // below show.
    vp.setScrollBarsShown (true, false);
    EXPECT_FALSE (vp.getHorizontalScrollBar()->isVisible());
    EXPECT_TRUE (vp.getVerticalScrollBar()->isVisible());
    // A slider follows its bar's visibility as the layout found it, so one layout later.
    vp.setSize (500, 301);
    vp.setSize (500, 300);
    EXPECT_FALSE (vp.getHorizontalZoomSlider()->isVisible());
    // Without a horizontal bar, the content holder keeps the full 300-pixel height while the
    // vertical bar still takes 19 pixels.
    EXPECT_EQ (vp.getContentHolder()->getBounds(), Rectangle<int> (0, 0, 481, 300));
    EXPECT_TRUE (vp.isVerticalScrollBarShown());
    vp.setLookAndFeel (nullptr);
}
