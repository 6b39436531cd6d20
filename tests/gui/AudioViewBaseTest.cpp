/*
 * Tests the shared base of the audio views, built by BuiltView in the order a subclass constructor
 * uses: look and feel, layout defaults, displays, then layout. ViewFixture creates the view with
 * or without an additional bar, registers a recorder for the messages the view sends, and zeroes
 * the refresh and rebuild counts after construction. The tests cover the layout of the rulers, the
 * vertical display and the canvas viewport, how each action name is dispatched and which message
 * it sends, tempo scaling of zoom and loop, range display, transport rounding, and how the canvas,
 * rulers and bar follow one another. Two further tests check ownership of the looks and the
 * bitwise transport of a float inside the message's int.
 */
#include "editor/CtvrJCantorelLookandFeel.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJVerticalDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "TestAudioView.h"
#include "TimelineTestFixtures.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using juce::Rectangle;

struct Sent
{
    juce::String name;
    float value;
    float second;
};

struct MessageRecorder : CtvrJMessageListener
{
    void handleMessage (const juce::String& name, void*, float value, int number) override
    {
        // The int argument carries a second float packed bit for bit; it is unpacked so the
        // expectations can compare it as a float.
        sent.push_back ({ name, value, unpackMessageFloat (number) });
    }
    std::vector<Sent> sent;
};

struct TestBar : CtvrJHorizontalDisplay
{
    // Counts rebuild requests instead of rebuilding, so the tests can see how often the view asks
    // for one.
    void rebuild() override { ++rebuilds; }
    int rebuilds = 0;
};

// A view built the way a subclass's constructor builds one.
struct BuiltView : guitest::TestAudioView
{
    BuiltView (juce::LookAndFeel& look, juce::UndoManager* undo, CtvrJMixerManager* manager, CtvrJHorizontalDisplay* bar)
        : TestAudioView (nullptr, undo, manager, bar)
    {
        setLookAndFeel (&look);
        setLayoutDefaults();
        createDisplays();
        buildLayout();
    }
    // Clears the look and feel so the view holds no pointer to it as it goes.
    ~BuiltView() override { setLookAndFeel (nullptr); }
};

struct ViewFixture : ::testing::Test
{
    static constexpr int W = 800, H = 500;

    ViewFixture()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
    }

    ~ViewFixture() override
    {
        // Runs before the members are destroyed, so the recorder is unregistered while both it and
        // the view still exist.
        if (view != nullptr)
            view->removeListener (&recorder);
    }

    BuiltView& make (bool withBar)
    {
        bar = withBar ? new TestBar() : nullptr;
        view = std::make_unique<BuiltView> (look, &undo, &manager, bar);
        view->setBounds (0, 0, W, H);
        view->addListener (&recorder);
        // Messages posted during construction are drained first; the counters are zeroed
        // afterwards, so each test counts only what it causes.
        EXPECT_TRUE (testsupport::drainPostedMessages());
        if (bar != nullptr)
            bar->rebuilds = 0;
        view->refreshes = 0;
        return *view;
    }

    CtvrJMainDisplay& canvas() { return *view->getMainDisplay(); }
    CtvrJTimeDisplay& ruler() { return *view->getTimeDisplay(); }

    CtvrJCantorelLookandFeel look;
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    TestBar* bar = nullptr;   // owned by the view
    MessageRecorder recorder;
    std::unique_ptr<BuiltView> view;
};
} // namespace

TEST_F (ViewFixture, LayoutWithRulersWithAndWithoutTheAdditionalBar)
{
    auto& v = make (false);
    // A 33-pixel vertical display sits on the left, below the 19-pixel ruler.
    EXPECT_EQ (v.getVerticalDisplayViewport()->getBounds(), Rectangle<int> (0, 19, 33, H - 19));
    EXPECT_EQ (v.getZoomableViewport()->getBounds(), Rectangle<int> (33, 19, W - 33, H - 19));
    EXPECT_EQ (v.getTimeDisplayViewport()->getBounds(),
               Rectangle<int> (33, 0, v.getZoomableViewport()->getMaximumVisibleWidth(), 19));
    EXPECT_EQ (v.getZoomableViewport()->getMaximumVisibleWidth(), W - 33 - 19);

    // After buildLayout: 20 s of ruler and canvas, scrolled down by half the canvas.
    EXPECT_DOUBLE_EQ (ruler().getLength(), 20.0);
    EXPECT_FLOAT_EQ (canvas().getLength(), 20.0f);
    // After buildLayout, 20 s at 200 pixels per second gives a 4000-pixel canvas.
    EXPECT_EQ (canvas().getWidth(), 4000);
    EXPECT_EQ (canvas().getX(), 0);
    EXPECT_EQ (canvas().getY(), -(int) (canvas().getHeight() * 0.5));

    v.getProperties().set ("use_full_vertical_space", true);
    v.resized();
    // Full vertical space moves both viewports up to y = 1.
    EXPECT_EQ (v.getZoomableViewport()->getY(), 1);
    EXPECT_EQ (v.getVerticalDisplayViewport()->getY(), 1);

    // Ruler and scroll bar hidden: the canvas fills the viewport's height.
    v.setScrollBarsShown (false, true);
    v.setVerticalDisplayVisible (false);
    // With the vertical display hidden, the canvas viewport spans the full width from y = 1.
    EXPECT_EQ (v.getZoomableViewport()->getBounds(), Rectangle<int> (0, 1, W, H - 1));
    EXPECT_EQ (canvas().getY(), 0);
    EXPECT_EQ (canvas().getHeight(), H - 1);
}

TEST_F (ViewFixture, LayoutWithAnAdditionalBarWritesItsTitleIntoTheCorner)
{
    auto& v = make (true);
    bar->setTitle ("Chords");
    v.getProperties().set ("top_bar_background_color", juce::Colours::darkblue.toString());
    v.getProperties().set ("top_bar_text_color", juce::Colours::white.toString());

    // Two 19-pixel rows, ruler then bar, put the canvas viewport at y = 38.
    EXPECT_EQ (v.getZoomableViewport()->getBounds(), Rectangle<int> (33, 38, W - 33, H - 38));
    EXPECT_EQ (v.getAdditionalBarViewport()->getPosition(), juce::Point<int> (33, 19));
    EXPECT_EQ (v.getAdditionalBarViewport()->getHeight(), 19);
    EXPECT_EQ (v.getVerticalDisplayViewport()->getBounds(), Rectangle<int> (0, 38, 33, H - 38));

    // The bar follows the canvas from its first zoom on.
    EXPECT_TRUE (std::isfinite (bar->getPixelsPerSecond()));
    EXPECT_FLOAT_EQ (bar->getPixelsPerSecond(), (float) canvas().getPixelsPerSecond());
    EXPECT_EQ (bar->getX(), canvas().getX());
    EXPECT_EQ (bar->getWidth(), canvas().getWidth());

    juce::Image image (juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
    }
    // The corner under the ruler holds white text on the bar colour; the corner above is plain.
    int whiteish = 0;
    // Counts bright pixels in the corner cell that is 33 wide and spans rows 19 to 38, where the
    // bar's title is drawn.
    for (int y = 19; y < 38; ++y)
        for (int x = 0; x < 33; ++x)
            whiteish += image.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT (whiteish, 10);
    // The top-left pixel shows the bar's background colour.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::darkblue);
}

TEST_F (ViewFixture, EachActionGivesExactlyItsReactionAndMessage)
{
    auto& v = make (true);
    auto& c = canvas();
    auto& r = ruler();

    struct Case
    {
        const char* action;
        std::function<void()> prepare;
        std::function<void()> check;
        std::vector<Sent> expected;   // empty name: no message
    };

    // The cases run in order and share state: the LoopStartChangedTime case expects the points 1
    // and 3.75 that the case before it set, and HorZoomChangedMain expects the 200 pixels per
    // second still in place before the wheel zoom.
    const std::vector<Case> cases = {
        { "AudioScrubOn", [&] { c.setTransportPosition (2.5, false, false); }, [] {},
          { { "AudioView_ScrubbingOn", 0.0f, 0.0f } } },
        { "AudioScrubOff", [] {}, [] {}, { { "AudioView_ScrubbingOff", 0.0f, 0.0f } } },
        { "MainFollowCursorChanged", [] {}, [] {}, { { "AudioView_FollowCursorChanged", 0.0f, 0.0f } } },
        { "TransportChangedTime", [&] { r.setArrowTime (3.0); },
          [&] { EXPECT_NEAR (c.getCursorPosition(), r.getArrowTime(), 1.0 / 200.0); }, {} },
        { "TransportChangedMain", [&] { c.setTransportPosition (4.0, false, false); },
          [&] { EXPECT_NEAR (r.getArrowTime(), c.getCursorPosition(), 1.0 / 200.0); }, {} },
        { "LoopEndChangedTime", [&] { r.setLoopEnd (3.75); r.setLoopStart (1.0); }, [] {},
          { { "AudioView_LoopPointsChanged", 1.0f, 3.75f } } },
        { "LoopStartChangedTime", [] {}, [] {}, { { "AudioView_LoopPointsChanged", 1.0f, 3.75f } } },
        { "VerZoomChangedVer", [&] { v.getVerticalDisplay()->setRowHeight (30.0f); },
          [&] { EXPECT_FLOAT_EQ (c.getRowHeight(), v.getVerticalDisplay()->getRowHeight()); }, {} },
        { "UpdateAdditionalBar", [] {}, [&] { EXPECT_EQ (bar->rebuilds, 1); }, {} },
        { "HorZoomChangedMain", [] {}, [&] { EXPECT_DOUBLE_EQ (c.getPixelsPerSecond(), 200.0); }, {} },
        { "HorZoomChangedTime",
          [&] {
              juce::MouseWheelDetails wheel {};
              // One wheel step over the ruler zooms from 200 to 250 pixels per second with the
              // arrow at 5 s, and playback must not start.
              wheel.deltaY = 1.0f;
              r.setArrowTime (5.0);
              r.mouseWheelMove (testsupport::makeMouseEvent (r, { 100.0f, 5.0f }), wheel);
          },
          [&] {
              EXPECT_DOUBLE_EQ (c.getPixelsPerSecond(), 250.0);
              EXPECT_NEAR (c.getCursorPosition(), r.getArrowTime(), 1.0 / 250.0);
              EXPECT_FALSE (c.isPlaying());
          },
          {} },
        { "UpdateVertical", [] {}, [] {}, {} },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.action);
        k.prepare();
        // Messages from prepare are drained and the counts cleared, so only the action's own
        // output is checked.
        ASSERT_TRUE (testsupport::drainPostedMessages());
        recorder.sent.clear();
        bar->rebuilds = 0;

        v.actionListenerCallback (k.action);
        ASSERT_TRUE (testsupport::drainPostedMessages());
        k.check();

        auto expected = k.expected;
        // The scrub rows carry the cursor time, the transport rows the time the other display
        // ended up at.
        if (juce::String (k.action).startsWith ("AudioScrub"))
            expected[0].value = (float) c.getCursorPosition();
        if (juce::String (k.action) == "TransportChangedTime")
            expected = { { "AudioView_TransportChanged", (float) c.getCursorPosition(), 0.0f } };
        if (juce::String (k.action) == "TransportChangedMain")
            expected = { { "AudioView_TransportChanged", (float) r.getArrowTime(), 0.0f } };

        // The count must match exactly, so any extra message fails the case.
        ASSERT_EQ (recorder.sent.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (recorder.sent[i].name, expected[i].name);
            EXPECT_FLOAT_EQ (recorder.sent[i].value, expected[i].value);
            EXPECT_FLOAT_EQ (recorder.sent[i].second, expected[i].second);
        }
    }
}

TEST_F (ViewFixture, SetTempoScalesZoomAndLoopByNewOverOldTempo)
{
    make (true);
    ruler().setLoopEnd (2.0);
    ruler().setLoopStart (1.0);
    ASSERT_DOUBLE_EQ (canvas().getPixelsPerSecond(), 200.0);
    ASSERT_FLOAT_EQ (canvas().getTempo(), 120.0f);

    // Halving the tempo from 120 to 60 halves the zoom from 200 to 100 and doubles the loop in
    // seconds, from 1..2 to 2..4, with one message carrying the new points.
    view->setTempo (60.0f);
    EXPECT_DOUBLE_EQ (canvas().getPixelsPerSecond(), 100.0);
    EXPECT_FLOAT_EQ (ruler().getPixelsPerSecond(), 100.0f);
    EXPECT_FLOAT_EQ (bar->getPixelsPerSecond(), 100.0f);
    EXPECT_FLOAT_EQ (canvas().getTempo(), 60.0f);
    EXPECT_FLOAT_EQ (ruler().getTempo(), 60.0f);
    EXPECT_DOUBLE_EQ (ruler().getLoopStart(), 2.0);
    EXPECT_DOUBLE_EQ (ruler().getLoopEnd(), 4.0);

    ASSERT_TRUE (testsupport::drainPostedMessages());
    ASSERT_EQ (recorder.sent.size(), 1u);
    EXPECT_EQ (recorder.sent[0].name, "AudioView_LoopPointsChanged");
    EXPECT_FLOAT_EQ (recorder.sent[0].value, 2.0f);
    EXPECT_FLOAT_EQ (recorder.sent[0].second, 4.0f);
}

TEST_F (ViewFixture, ShowTimeRangeFillsTheViewWithTheRange)
{
    auto& v = make (false);
    v.setLength (60.0f);
    v.showTimeRange (10.0, 20.0);
    // The range 10 to 20 s is shown at 40 pixels per second, so x = -10 × 40 = -400.
    EXPECT_DOUBLE_EQ (canvas().getPixelsPerSecond(), 40.0);
    EXPECT_EQ (canvas().getX(), -400);
    EXPECT_EQ (v.getMainDisplayBounds(), canvas().getBounds());
}

TEST_F (ViewFixture, TransportPositionReadsBackWithinHalfAPixel)
{
    auto& v = make (false);
    for (double t : { 0.0, 0.3, 1.0, 7.77, 19.5 })
    {
        SCOPED_TRACE (t);
        v.setTransportPosition (t, false);
        // The tolerance is half a pixel at 200 pixels per second, which is 0.0025 s.
        EXPECT_NEAR (v.getTransportPosition(), t, 0.5 / 200.0 + 1e-9);
        EXPECT_NEAR (canvas().getCursorPosition(), t, 1.0 / 200.0);
    }
    // The arrow's x is rounded (to even) and the ruler is 19 high.
    v.setTransportPosition (1.0, false);
    // 0.9975 is 199.5 / 200, the arrow's rounded position read back.
    EXPECT_DOUBLE_EQ (v.getTransportPosition(), 0.9975);
}

TEST_F (ViewFixture, SetLengthWithTheCurrentLengthChangesNothing)
{
    auto& v = make (false);
    ruler().setLength (30.0);
    // Passing the canvas's own 20 s leaves the ruler at 30, so setLength returns without touching
    // the ruler.
    v.setLength (canvas().getLength());
    EXPECT_DOUBLE_EQ (ruler().getLength(), 30.0);

    v.setLength (40.0f);
    EXPECT_FLOAT_EQ (canvas().getLength(), 40.0f);
    EXPECT_DOUBLE_EQ (ruler().getLength(), 40.0);
}

TEST_F (ViewFixture, ScrollingAndZoomingTheCanvasMoveRulersAndBarInStep)
{
    auto& v = make (true);
    // Scrolling the canvas viewport moves the vertical display by y, and the ruler and the bar by
    // x.
    v.getZoomableViewport()->setViewPosition (300, 200);
    EXPECT_EQ (canvas().getPosition(), juce::Point<int> (-300, -200));
    EXPECT_EQ (v.getVerticalDisplay()->getY(), -200);
    EXPECT_EQ (ruler().getX(), -300);
    EXPECT_EQ (bar->getX(), -300);

    canvas().setPixelsPerSecond (400.0, -1.0);
    EXPECT_FLOAT_EQ (ruler().getPixelsPerSecond(), 400.0f);
    EXPECT_FLOAT_EQ (bar->getPixelsPerSecond(), 400.0f);
    EXPECT_EQ (ruler().getWidth(), canvas().getWidth());
    EXPECT_EQ (bar->getWidth(), canvas().getWidth());
}

TEST_F (ViewFixture, MixerChangesRefreshOnlyWhileVisibleAndCarryTheTempo)
{
    auto& v = make (true);
    mixer->setHostTempo (90.0f);

    // A hidden view ignores mixer changes: no refresh, no rebuild, and the tempo stays at 120.
    v.setVisible (false);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    v.refreshes = bar->rebuilds = 0;
    manager.sendSynchronousChangeMessage();
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (v.refreshes, 0);
    EXPECT_EQ (bar->rebuilds, 0);
    EXPECT_FLOAT_EQ (canvas().getTempo(), 120.0f);

    v.setVisible (true);   // becoming visible refreshes
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (v.refreshes, 1);
    EXPECT_EQ (bar->rebuilds, 1);

    v.refreshes = bar->rebuilds = 0;
    manager.sendSynchronousChangeMessage();
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (v.refreshes, 1);
    EXPECT_GE (bar->rebuilds, 1);   // the tempo's zoom resizes the canvas, which asks again
    EXPECT_FLOAT_EQ (canvas().getTempo(), 90.0f);
    // 200 × 90 / 120 = 150 pixels per second.
    EXPECT_DOUBLE_EQ (canvas().getPixelsPerSecond(), 150.0);
}

TEST_F (ViewFixture, AnotherCanvasPassesOnlyItsTimeAxis)
{
    auto& v = make (false);
    juce::Component holder;
    CtvrJMainDisplay other (&undo, &manager);
    holder.addAndMakeVisible (other);
    // The view listens to a foreign canvas and copies only its x and width, never its y or height.
    other.addComponentListener (&v);

    const auto before = canvas().getBounds();
    other.setBounds (-120, -7, 3000, 99);
    EXPECT_EQ (canvas().getX(), -120);
    EXPECT_EQ (canvas().getWidth(), 3000);
    EXPECT_EQ (canvas().getY(), before.getY());
    EXPECT_EQ (canvas().getHeight(), before.getHeight());
    other.removeComponentListener (&v);
}

TEST_F (ViewFixture, AnAdditionalBarChangeClearsTheSelection)
{
    make (true);
    timelinetest::TestObject object (1, nullptr, &canvas().getSelection());
    canvas().addChildComponent (object);
    canvas().getSelection().addToSelection (&object);
    ASSERT_TRUE (view->hasSelection());

    // A change message from the bar empties the canvas selection.
    bar->sendSynchronousChangeMessage();
    EXPECT_FALSE (view->hasSelection());
    canvas().removeChildComponent (&object);
}

TEST (AudioViewBase, OwnsTheLooksItMadeAndNeverTheGivenOnes)
{
    CtvrJAudioViewLooks given;
    {
        guitest::TestAudioView view (&given);
        EXPECT_EQ (view.getLooks(), &given);
    }
    {
        guitest::TestAudioView view;   // the sanitizer build sees a leak or a double delete
        EXPECT_NE (view.getLooks(), nullptr);
    }
    // Setting a property after the view is gone shows the given looks were not deleted with it.
    given.getProperties().set ("still", "here");
    EXPECT_TRUE (given.getProperties().contains ("still"));
}

TEST (MessageValues, ASecondFloatTravelsBitForBitInTheInt)
{
    // Signed zero, tiny and huge values, the smallest denormal and infinity must all survive
    // packing and unpacking with identical bits.
    for (float f : { 0.0f, -0.0f, 3.75f, -1.0e-30f, 1.0e30f, std::numeric_limits<float>::denorm_min(),
                     std::numeric_limits<float>::infinity() })
    {
        const float back = unpackMessageFloat (packMessageFloat (f));
        EXPECT_EQ (std::memcmp (&back, &f, sizeof (f)), 0) << f;
    }
    // NaN must come back as NaN; its bits are not compared.
    EXPECT_TRUE (std::isnan (unpackMessageFloat (packMessageFloat (std::nanf ("")))));
}
