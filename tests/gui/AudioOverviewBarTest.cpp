/*
 * Tests the overview bar, which shows the visible part of an arrangement as a handle on a
 * 500-pixel strip. The fixture gives the bar a 100 s length and a visible part that starts at 0.25
 * of the content and is 0.1 wide, which covers pixels 125 to 175. Synthetic mouse events drive the
 * hover modes, grip and body drags, and clicks beside the handle, and the tests read back the
 * start and the visible fraction as fractions of the content. Without a length, the bar falls back
 * to the longest track of the manager's current mixer. The window tests register canvases with
 * addDisplay, so scrolling one canvas moves the others and a grip drag resizes a canvas.
 */
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioOverviewBar.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

using namespace testsupport;

namespace
{
// A voice whose level is the same everywhere.
struct SteadyVoice : TestVoice
{
    using TestVoice::TestVoice;
    // The first constructor argument acts as the voice's length in seconds, as the 30 s effective
    // length further down shows.
    float getLevelAtTime (double) override { return 0.8f; }
};

struct Bar : ::testing::Test
{
    Bar()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        bar.setSize (500, 30);
        bar.setLength (100.0f);
        bar.setVisiblePart (0.25, 0.1);
    }

    // Sends a hover, a press and a single drag with the press point kept at from, and no release,
    // so each call is one complete gesture from the bar's point of view.
    void drag (float from, float to)
    {
        bar.mouseMove (makeMouseEvent (bar, { from, 10.0f }));
        bar.mouseDown (makeMouseEvent (bar, { from, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { from, 10.0f }));
        bar.mouseDrag (makeMouseEvent (bar, { to, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { from, 10.0f }, true));
    }

    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    // The bar is given the manager so that, without a length of its own, it can find the longest
    // track.
    CtvrJAudioOverviewBar bar { &manager };
};
} // namespace

TEST_F (Bar, HandleGeometryAndDragModes)
{
    // For the visible part at pixels 125 to 175, the handle reported is 120 wide-start and 58
    // wide, so the hover zones below lie relative to these numbers.
    EXPECT_EQ (bar.getHandleX(), 120);
    EXPECT_EQ (bar.getHandleWidth(), 58);

    // The expected modes are 125 for the left grip (0), 150 for the body (1), 183 for the right
    // grip (2) and 300, away from the handle, for none (-1).
    const std::pair<float, int> moves[] = { { 125.0f, 0 }, { 150.0f, 1 }, { 183.0f, 2 }, { 300.0f, -1 } };
    for (auto [x, mode] : moves)
    {
        bar.mouseMove (makeMouseEvent (bar, { x, 10.0f }));
        EXPECT_EQ (bar.getDragMode(), mode) << x;
    }
    // Leaving the bar resets the mode, so a later press cannot start a stale drag.
    bar.mouseExit (makeMouseEvent (bar, { 0.0f, 0.0f }));
    EXPECT_EQ (bar.getDragMode(), -1);
}

TEST_F (Bar, GripAndBodyDrags)
{
    // The left grip to the right end.
    drag (125.0f, 500.0f);
    // Pushing the left grip past the right end moves the start to 1.0 and shrinks the visible part
    // to its floor of 0.001.
    EXPECT_DOUBLE_EQ (bar.getStart(), 1.0);
    EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 0.001);

    // The right grip left of the start: the start moves left by the overshoot.
    bar.setVisiblePart (0.25, 0.1);
    drag (183.0f, 100.0f);
    // Pixel 100 is 0.2 of the bar, so a right grip pulled past the start moves the start down to
    // 0.2.
    EXPECT_NEAR (bar.getStart(), 0.25 - (0.25 - 100.0 / 500.0), 1e-12);
    EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 0.001);

    // More than 10 pixels past the bar: nothing.
    bar.setVisiblePart (0.25, 0.1);
    // Pixel 511 is 11 pixels past the 500-pixel bar, which is outside the 10-pixel slack, so the
    // drag is ignored.
    drag (183.0f, 511.0f);
    EXPECT_DOUBLE_EQ (bar.getStart(), 0.25);
    EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 0.1);
    drag (183.0f, 510.0f);
    // At 510 the drag counts: 1.02 - 0.25 gives 0.77, so the end may lie past the content's end.
    EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 510.0 / 500.0 - 0.25);

    // The body keeps the grab offset and stays inside.
    bar.setVisiblePart (0.25, 0.1);
    drag (150.0f, 200.0f);
    // 50 pixels is 0.1 of the bar, so the start moves from 0.25 to 0.35.
    EXPECT_NEAR (bar.getStart(), 0.35, 1e-12);
    drag (bar.getHandleX() + 30.0f, 800.0f);
    // Grabbed 30 pixels into the handle and thrown far right, the start is clamped to 1 - 0.1 =
    // 0.9.
    EXPECT_NEAR (bar.getStart(), 0.9, 1e-12);
}

TEST_F (Bar, AClickBesideTheHandleCentresItNotBeforeTheStart)
{
    bar.mouseMove (makeMouseEvent (bar, { 300.0f, 10.0f }));
    bar.mouseDown (makeMouseEvent (bar, { 300.0f, 10.0f }));
    // Pixel 300 is 0.6, and the 0.1-wide part is centred there, giving a start of 0.55.
    EXPECT_NEAR (bar.getStart(), 300.0 / 500.0 - 0.05, 1e-12);

    bar.mouseMove (makeMouseEvent (bar, { 10.0f, 10.0f }));
    bar.mouseDown (makeMouseEvent (bar, { 10.0f, 10.0f }));
    // Pixel 10 is 0.02, and centring would give -0.03, so the start is clamped to 0.
    EXPECT_DOUBLE_EQ (bar.getStart(), 0.0);
}

TEST_F (Bar, WithoutALengthTheLongestTrackCounts)
{
    bar.setLength (0.0f);
    EXPECT_FALSE (bar.getEffectiveLength() > 0.0);   // no voice and no sample rate yet: nothing to draw
    mixer->addSourceToTrack (new SteadyVoice (12.0, 44100.0), 0, false, true);
    mixer->addSourceToTrack (new SteadyVoice (30.0, 44100.0), 1, false, true);
    // Preparing the mixer supplies the sample rate; after that, the longer of the 12 s and 30 s
    // voices sets the length.
    mixer->prepareToPlay (512, 44100.0);
    EXPECT_NEAR (bar.getEffectiveLength(), 30.0, 1e-6);
    bar.setLength (-1.0f);
    // A negative length falls back to the tracks as well, just as zero does.
    EXPECT_NEAR (bar.getEffectiveLength(), 30.0, 1e-6);
}

// Below 20 pixels, or without a length, the outline's step never advanced; now the bar paints
// its background and returns, and ignores the mouse.
TEST_F (Bar, NarrowOrEmptyBarsPaintOnlyTheBackground)
{
    mixer->addSourceToTrack (new SteadyVoice (30.0, 44100.0), 0, false, true);
    bar.getProperties().set ("overview_background_color", juce::Colours::yellow.toString());

    struct Case
    {
        int width;
        float length;
    };
    // The cases are widths 0, 10 and 19 (below 20), the boundary width 20, and a full-width bar
    // with no length.
    const Case cases[] = { { 0, 100.0f }, { 10, 100.0f }, { 19, 100.0f }, { 20, 100.0f }, { 500, 0.0f } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.width);
        bar.setSize (k.width, 30);
        bar.setLength (k.length);
        // jmax keeps the image at least one pixel wide, because a zero-width image cannot be made.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, k.width), 30, true);
        // Painting runs on another thread so that a paint that never returns shows up as a failure
        // and does not hang the suite.
        auto painted = std::async (std::launch::async, [&] {
            juce::Graphics g (image);
            bar.paint (g);
        });
        if (painted.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "paint does not return";
            // The test exits at once because destroying the future would block on the stuck
            // thread.
            std::_Exit (1);
        }
        if (k.width > 0)
        {
            EXPECT_EQ (image.getPixelAt (k.width / 2, 15), juce::Colours::yellow);
        }

        // Each case resets the visible part and makes a small drag; the expectations require that
        // drag to change nothing.
        bar.setVisiblePart (0.25, 0.1);
        bar.mouseMove (makeMouseEvent (bar, { 5.0f, 10.0f }));
        bar.mouseDown (makeMouseEvent (bar, { 5.0f, 10.0f }));
        bar.mouseDrag (makeMouseEvent (bar, { 8.0f, 10.0f }));
        EXPECT_DOUBLE_EQ (bar.getStart(), 0.25);
        EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 0.1);
    }
}

namespace
{
struct MoveCounter : juce::ComponentListener
{
    // Counting move and resize callbacks per canvas lets the test check that each follower is
    // repositioned in exactly one step.
    void componentMovedOrResized (juce::Component&, bool, bool) override { ++count; }
    int count = 0;
};
} // namespace

// Needs a window: the bar only follows and moves displays that are showing.
TEST_F (Bar, ScrollingOneCanvasBringsTheOthersToTheSameStart)
{
    juce::UndoManager undo;
    juce::Component root;
    root.setSize (900, 700);
    const int widths[] = { 800, 600, 400 };
    juce::OwnedArray<CtvrZoomableViewPort> ports;
    juce::Array<CtvrJMainDisplay*> canvases;
    juce::OwnedArray<MoveCounter> counters;
    for (int i = 0; i < 3; ++i)
    {
        auto* port = ports.add (new CtvrZoomableViewPort());
        port->setScrollBarsShown (false, false);
        port->setZoomSlidersVisible (false, false);
        root.addAndMakeVisible (port);
        port->setBounds (0, i * 200, widths[i], 180);
        auto* canvas = new CtvrJMainDisplay (&undo, &manager);
        port->setViewedComponent (canvas);
        canvas->setLength (100.0f);
        canvases.add (canvas);
    }
    root.addAndMakeVisible (bar);
    bar.setBounds (0, 650, 500, 30);
    TestWindow window (root);
    for (auto* c : canvases)
    {
        // The bar only tracks displays that are showing, so this is asserted before each
        // addDisplay.
        ASSERT_TRUE (c->isShowing());
        bar.addDisplay (c);
        c->addComponentListener (counters.add (new MoveCounter()));
    }

    auto* first = canvases[0];
    const int w0 = first->getWidth();
    // Shifting the first canvas left by half its width puts the bar's start at 0.5.
    first->setTopLeftPosition (-(w0 / 2), first->getY());
    EXPECT_NEAR (bar.getStart(), 0.5, 1e-3);

    for (int i = 1; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* c = canvases[i];
        EXPECT_EQ (counters[i]->count, 1);
        // The tolerance is two pixels of each canvas's own width.
        EXPECT_NEAR (-c->getX() / (double) c->getWidth(), 0.5, 2.0 / c->getWidth());
        EXPECT_LE (widths[i] - c->getX(), c->getWidth());   // inside its content
        // Same visible fraction as the first.
        EXPECT_NEAR ((double) widths[i] / c->getWidth(), (double) widths[0] / w0, 1e-3);
    }

    // Scrolled near the end, each other canvas stops at its content's end.
    for (auto* counter : counters)
        counter->count = 0;
    // This scrolls the first canvas fully to its end: x = -(w0 - 800).
    first->setTopLeftPosition (-(w0 - widths[0]), first->getY());
    for (int i = 1; i < 3; ++i)
    {
        auto* c = canvases[i];
        EXPECT_EQ (counters[i]->count, 1);
        // Each follower's right edge stays at or beyond its viewport's right edge, so no empty
        // space opens up.
        EXPECT_GE (c->getX() + c->getWidth(), widths[i]);
    }

    // The listeners are detached before the counters, which the OwnedArray owns, are destroyed.
    for (int i = 0; i < 3; ++i)
        canvases[i]->removeComponentListener (counters[i]);
    root.removeChildComponent (&bar);
}

// The right grip dragged onto the handle's start, or to just past it, leaves the visible part at
// its smallest, 0.001, and the canvas still follows the bar.
TEST_F (Bar, TheRightGripNeverLeavesLessThanATenthOfAPercentVisible)
{
    juce::UndoManager undo;
    juce::Component root;
    root.setSize (900, 300);
    CtvrZoomableViewPort port;
    port.setScrollBarsShown (false, false);
    port.setZoomSlidersVisible (false, false);
    root.addAndMakeVisible (port);
    port.setBounds (0, 0, 800, 180);
    auto* canvas = new CtvrJMainDisplay (&undo, &manager);
    port.setViewedComponent (canvas);
    canvas->setLength (100.0f);
    root.addAndMakeVisible (bar);
    bar.setBounds (0, 250, 500, 30);
    TestWindow window (root);
    ASSERT_TRUE (canvas->isShowing());
    bar.addDisplay (canvas);
    canvas->setTopLeftPosition (-(canvas->getWidth() / 4), canvas->getY());   // the bar learns the visible width

    // Start and the grip's end in whole pixels of the 500-pixel bar: 0.0004 and 0 of the content.
    for (double start : { 0.2496, 0.25 })
    {
        SCOPED_TRACE (start);
        bar.setVisiblePart (start, 0.1);
        // The grab point is 5 pixels past the handle's right end, within reach of the right grip.
        const float grip = (float) (bar.getHandleX() + bar.getHandleWidth() + 5);
        drag (grip, 125.0f);
        EXPECT_DOUBLE_EQ (bar.getVisibleFraction(), 0.001);
        EXPECT_DOUBLE_EQ (bar.getStart(), start);
        // An 800-pixel viewport showing 0.001 of the content needs an 800000-pixel canvas; its x
        // is then -round(800000 × start), for example -200000 at 0.25.
        const int content = (int) (800 / 0.001);
        EXPECT_EQ (canvas->getWidth(), content);
        EXPECT_EQ (canvas->getX(), juce::roundToInt (-(content * start)));
    }
    root.removeChildComponent (&bar);
}
