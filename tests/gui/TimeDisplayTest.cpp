// The time ruler and its markers headless: clicks and drags on the ruler, loop drawing,
// scrubbing, zoom requests, marker drags, bar numbers and the markers' drawing.
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "TestAudioView.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJTransportCursor.h"

#include "GuiTestLook.h"
#include "TimelineTestFixtures.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;
using timelinetest::ActionRecorder;
using juce::ModifierKeys;
using juce::Rectangle;

namespace
{
// Each button constant stands alone, so a case adds extra keys with withFlags, as the shift and
// ctrl cases do.
const auto leftButton = ModifierKeys (ModifierKeys::leftButtonModifier);
const auto rightButton = ModifierKeys (ModifierKeys::rightButtonModifier);
const auto middleButton = ModifierKeys (ModifierKeys::middleButtonModifier);

// Only the vertical delta is set; every other wheel field stays zero.
juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

// A 20 pixel high ruler over 20 s at 200 pixels per second, 120 bpm, 4 steps per beat, in an
// 800 pixel wide strip of a view.
struct TimeRuler : ::testing::Test
{
    // The ruler's initial 1000 pixel width does not survive: setLength (20.0) at 200 pixels per
    // second makes it 4000 wide, as the first test checks.
    TimeRuler()
    {
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 900, 100);
        view.addAndMakeVisible (strip);
        strip.setBounds (50, 0, 800, 20);
        strip.addAndMakeVisible (ruler);
        ruler.setBounds (0, 0, 1000, 20);
        ruler.setLength (20.0);
        ruler.addActionListener (&actions);
    }
    ~TimeRuler() override
    {
        ruler.removeActionListener (&actions);
        strip.removeChildComponent (&ruler);
        view.setLookAndFeel (nullptr);
    }

    // The ruler's action strings arrive through posted messages, so they are drained first, then
    // handed back and forgotten so each check sees only its own step.
    juce::StringArray drained()
    {
        EXPECT_TRUE (drainPostedMessages());
        auto m = actions.messages;
        actions.messages.clear();
        return m;
    }

    // A drag of the ruler through the given x positions, then the release at the last one.
    void dragThrough (std::initializer_list<float> xs, ModifierKeys mods, float y = 10.0f)
    {
        // Every drag event is sent with this first point as the mouse-down position, so each drag
        // distance is measured from the first x.
        const juce::Point<float> down { *xs.begin(), y };
        sendMouseDown (ruler, down, mods);
        for (auto it = xs.begin() + 1; it != xs.end(); ++it)
            sendMouseDrag (ruler, down, { *it, y }, mods);
        sendMouseUp (ruler, down, { *(xs.end() - 1), y }, mods);
    }

    guitest::WidgetTestLook look;
    ScopedInputState input;
    guitest::TestAudioView view;
    juce::Component strip;
    CtvrJTimeDisplay ruler;
    ActionRecorder actions;
};
} // namespace

TEST_F (TimeRuler, AClickPutsTheArrowOnTheGridUnlessShiftIsHeld)
{
    EXPECT_EQ (ruler.getWidth(), 4000);
    struct Case
    {
        ModifierKeys extra;
        double arrowTime;
    };
    // 252 pixels is 1.26 s. The grid step at 120 bpm with 4 steps per beat is 0.125 s, so the
    // click snaps to 1.25 s unless shift is held.
    const Case cases[] = { { {}, 1.25 }, { ModifierKeys::shiftModifier, 1.26 } };
    for (const auto& c : cases)
    {
        // The arrow is moved away and drained each time so the click must move it and post exactly
        // one TransportChangedTime.
        ruler.setArrowTime (5.0);
        drained();
        sendClick (ruler, { 252.0f, 10.0f }, leftButton.withFlags (c.extra.getRawFlags()));
        EXPECT_DOUBLE_EQ (ruler.getArrowTime(), c.arrowTime);
        EXPECT_EQ (drained(), juce::StringArray ("TransportChangedTime"));
    }
    // The arrow's tip marks the time: x + h/2.
    EXPECT_EQ (ruler.getArrow()->getX(), 252 - 10);
}

TEST_F (TimeRuler, DraggingMovesTheArrowAndScrubsOnlyWhenAllowed)
{
    for (bool allowed : { false, true })
    {
        SCOPED_TRACE (allowed ? "scrubbing allowed" : "scrubbing not allowed");
        view.getProperties().set ("allow_scrub_with_transport_arrow", allowed);
        drained();
        // 201 is within 2 pixels of the press at 200, so only 210, 300 and 402 count as movement.
        // The release at 402 pixels is 2.01 s, which snaps to 2.0.
        dragThrough ({ 200.0f, 201.0f, 210.0f, 300.0f, 402.0f }, leftButton);
        EXPECT_DOUBLE_EQ (ruler.getArrowTime(), 2.0) << "the release snaps it";
        const auto m = drained();
        EXPECT_EQ (m.indexOf ("AudioScrubOn") >= 0, allowed);
        EXPECT_EQ (m.indexOf ("AudioScrubOff") >= 0, allowed);
        if (allowed)
        {
            // Six messages are the scrub start, the three movements, the release and the scrub
            // end.
            EXPECT_EQ (m.size(), 6);
            EXPECT_EQ (m[0], "AudioScrubOn") << "once, at the first movement past 2 pixels";
            EXPECT_EQ (m[m.size() - 1], "AudioScrubOff");
            EXPECT_EQ (m.indexOf ("AudioScrubOn", false, 1), -1) << "only one per drag";
        }
        else
        {
            EXPECT_EQ (m.size(), 4);   // three drag events past 2 pixels, then the release
        }
    }
}

TEST_F (TimeRuler, DrawingLoops)
{
    struct Case
    {
        const char* name;
        double oldStart, oldEnd;
        std::initializer_list<float> xs;
        ModifierKeys mods;
        double start, end;
        const char* lastAction;
    };
    const auto ctrlLeft = leftButton.withFlags (ModifierKeys::ctrlModifier);
    // In the first case, 400 pixels is 2 s and 200 pixels is 1 s, so a backward drag makes 1 s the
    // start and 2 s the end, and the last string names the start.
    const Case cases[] = {
        { "right button, 2 s back to 1 s", 0, 0, { 400.0f, 397.0f, 350.0f, 300.0f, 200.0f }, rightButton, 1.0, 2.0, "LoopStartChangedTime" },
        { "in one step", 0, 0, { 400.0f, 200.0f }, rightButton, 1.0, 2.0, "LoopStartChangedTime" },
        { "ctrl+left, forwards", 0, 0, { 200.0f, 203.0f, 500.0f, 600.0f }, ctrlLeft, 1.0, 3.0, "LoopEndChangedTime" },
        { "right of an old loop", 0.5, 1.0, { 400.0f, 500.0f, 600.0f }, rightButton, 2.0, 3.0, "LoopEndChangedTime" },
        { "left of an old loop", 3.0, 4.0, { 400.0f, 300.0f, 200.0f }, rightButton, 1.0, 2.0, "LoopStartChangedTime" },
        { "from an old loop's start, back", 2.0, 3.0, { 400.0f, 396.0f, 200.0f }, rightButton, 1.0, 2.0, "LoopStartChangedTime" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The setters clamp, so the end is set twice. After a loop of 1 to 2, setLoopEnd (0) is
        // held at 1, setLoopStart (0) then succeeds, and the second setLoopEnd (0) lands.
        ruler.setLoopEnd (c.oldEnd);
        ruler.setLoopStart (c.oldStart);
        ruler.setLoopEnd (c.oldEnd);
        // An arrow far from every drag shows that a loop drag does not move it.
        ruler.setArrowTime (7.0);
        drained();
        dragThrough (c.xs, c.mods);
        EXPECT_DOUBLE_EQ (ruler.getLoopStart(), c.start);
        EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), c.end);
        EXPECT_DOUBLE_EQ (ruler.getArrowTime(), 7.0) << "a loop drag leaves the arrow";
        const auto m = drained();
        ASSERT_FALSE (m.isEmpty());
        EXPECT_EQ (m[m.size() - 1], c.lastAction);
        EXPECT_EQ (m.indexOf ("TransportChangedTime"), -1);
        // The markers' centres show the loop.
        EXPECT_EQ (ruler.getLoopStartMarker()->getBounds(), Rectangle<int> ((int) (c.start * 200) - 10, 0, 20, 20));
        EXPECT_EQ (ruler.getLoopEndMarker()->getBounds(), Rectangle<int> ((int) (c.end * 200) - 10, 0, 20, 20));
    }
}

TEST_F (TimeRuler, LoopSettersClampButPlacingDoesNot)
{
    ruler.setLoopEnd (2.0);
    ruler.setLoopStart (1.0);
    // 3.0 is past the end at 2.0, so the start is held at 2.0.
    ruler.setLoopStart (3.0);
    EXPECT_DOUBLE_EQ (ruler.getLoopStart(), 2.0) << "not past the end";
    ruler.setLoopStart (-1.0);
    EXPECT_DOUBLE_EQ (ruler.getLoopStart(), 0.0);
    ruler.setLoopStart (1.0);
    ruler.setLoopEnd (0.5);
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 1.0) << "not before the start";
    ruler.setLoopEnd (2.0);

    // Placing skips the ordering clamp: 600 pixels puts the start at 3.0 s, past the end at 2.0.
    ruler.placeMarkerAt (600, ruler.getLoopStartMarker());
    EXPECT_DOUBLE_EQ (ruler.getLoopStart(), 3.0);
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 2.0);
    // 61 pixels is 0.305 s, nearer to 0.25 than to 0.375, so the end snaps to 0.25 s. The marker
    // centred at 50 pixels then has x = 40.
    ruler.placeMarkerAt (61, ruler.getLoopEndMarker());
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 0.25) << "snapped";
    EXPECT_EQ (ruler.getLoopEndMarker()->getBounds(), Rectangle<int> (40, 0, 20, 20));

    // Snapping follows the ruler's own switch and shift.
    ruler.setLoopStart (0.0);
    ruler.setSnapEnabled (false);
    ruler.setLoopEnd (2.01);
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 2.01);
    ruler.setSnapEnabled (true);
    // The shift state comes from the scoped input state, not from a mouse event, and still turns
    // snapping off for a setter.
    input.setModifiers (ModifierKeys::shiftModifier);
    ruler.setLoopEnd (2.02);
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 2.02);
}

TEST_F (TimeRuler, DraggingTheEndMarkerBeforeTheStartTakesTheStartAlong)
{
    ruler.setLoopEnd (2.0);
    ruler.setLoopStart (1.0);
    auto& endMarker = *ruler.getLoopEndMarker();
    // An end at 2 s is centred at 400 pixels, so x = 390.
    ASSERT_EQ (endMarker.getX(), 390);
    drained();

    sendMouseDown (endMarker, { 10.0f, 10.0f });
    // The pointer goes 240 pixels left, so the centre is at 160 pixels, 0.8 s, which snaps to
    // 0.75. That is before the start at 1.0, so the start moves to 0.75 as well and both markers
    // sit at x = 140. Only the end posts a change.
    sendMouseDrag (endMarker, { 10.0f, 10.0f }, { 10.0f - 240.0f, 15.0f });
    EXPECT_DOUBLE_EQ (ruler.getLoopStart(), 0.75);
    EXPECT_DOUBLE_EQ (ruler.getLoopEnd(), 0.75);
    EXPECT_EQ (ruler.getLoopStartMarker()->getX(), 140);
    EXPECT_EQ (endMarker.getBounds(), Rectangle<int> (140, 0, 20, 20)) << "sideways only";
    EXPECT_EQ (drained(), juce::StringArray ("LoopEndChangedTime"));

    // The arrow, dragged, lands centred on the grid point under the pointer.
    auto& arrow = *ruler.getArrow();
    ruler.setArrowTime (1.0);
    sendMouseDown (arrow, { 11.0f, 5.0f });
    // The arrow at 1.0 s has x = 190. The pointer ends at 190 + 11 + 99 = 300 pixels, which is 1.5
    // s.
    sendMouseDrag (arrow, { 11.0f, 5.0f }, { 11.0f + 99.0f, 5.0f });
    EXPECT_DOUBLE_EQ (ruler.getArrowTime(), 1.5);
    EXPECT_EQ (drained(), juce::StringArray ("TransportChangedTime"));
}

TEST_F (TimeRuler, ZoomRequestsFromTheMiddleButtonAndTheWheel)
{
    // Ten pixels of upward middle-button drag from 200 pixels per second request 250, anchored at
    // the press x.
    sendMouseDown (ruler, { 300.0f, 15.0f }, middleButton);
    sendMouseDrag (ruler, { 300.0f, 15.0f }, { 300.0f, 5.0f }, middleButton);   // 10 pixels up
    EXPECT_FLOAT_EQ (ruler.getRequestedPixelsPerSecond(), 250.0f);
    EXPECT_EQ (ruler.getZoomAnchorX(), 300);
    EXPECT_EQ (drained(), juce::StringArray ("HorZoomChangedTime"));
    sendMouseUp (ruler, { 300.0f, 15.0f }, { 300.0f, 5.0f }, middleButton);
    drained();

    // With the ruler shifted 100 pixels left, a wheel event at ruler x 500 is reported as anchor
    // 400 in the strip.
    ruler.setTopLeftPosition (-100, 0);
    ruler.mouseWheelMove (makeMouseEvent (ruler, { 500.0f, 10.0f }), wheelOf (0.4f));
    EXPECT_FLOAT_EQ (ruler.getRequestedPixelsPerSecond(), 220.0f);
    EXPECT_EQ (ruler.getZoomAnchorX(), 400) << "in the strip's coordinates";
    EXPECT_EQ (drained(), juce::StringArray ("HorZoomChangedTime"));
    // The ruler only asks for the new zoom. Its own scale stays 200 until the view applies it.
    EXPECT_FLOAT_EQ (ruler.getPixelsPerSecond(), 200.0f) << "the view applies it";
}

TEST_F (TimeRuler, ZoomKeepsTheArrowAndTheLoop)
{
    ruler.setLoopEnd (2.0);
    ruler.setLoopStart (1.0);
    ruler.setArrowTime (3.0);
    // Doubling the scale doubles the width to 8000. The markers at 1 s and 2 s move to centres 400
    // and 800, so their x values are 390 and 790. The arrow keeps its time.
    ruler.setPixelsPerSecond (400.0f);
    EXPECT_EQ (ruler.getWidth(), 8000);
    EXPECT_DOUBLE_EQ (ruler.getArrowTime(), 3.0);
    EXPECT_EQ (ruler.getLoopStartMarker()->getX(), 390);
    EXPECT_EQ (ruler.getLoopEndMarker()->getX(), 790);

    ruler.setPixelsPerSecond (2.0f);
    // At 2 pixels per second, 20 s would be 40 pixels, but the width is held at the strip's 800.
    EXPECT_EQ (ruler.getWidth(), 800) << "never narrower than the strip";
    ruler.setLength (0.5);
    // A 0.5 s length is raised to the strip's 800 pixels at 3 pixels per second, which is 266.67
    // s.
    EXPECT_DOUBLE_EQ (ruler.getLength(), 800.0 / 3.0) << "at least the strip's width at 3 pixels per second";
}

TEST_F (TimeRuler, BarNumbersThinOutWhenZoomedOut)
{
    // Grey text darker than the gradient; the coloured markers do not count.
    auto textInk = [] (const juce::Image& image, int x0, int x1)
    {
        // Ink counts as text only when it is darker than red 115 and has nearly equal channels, so
        // the grey gradient and the coloured markers are left out.
        return countPixels (image, { x0, 0, x1 - x0, 20 }, [] (juce::Colour c)
                            { return c.getRed() < 115 && std::abs (c.getRed() - c.getGreen()) < 10 && std::abs (c.getGreen() - c.getBlue()) < 10; });
    };

    auto image = paintToImage (ruler);
    // A bar is 4 beats of 0.5 s, 2 s or 400 pixels, so bar 2's number starts just right of x =
    // 400.
    EXPECT_GT (textInk (image, 401, 412), 5) << "bar 2 at 2 s";
    EXPECT_GT (textInk (image, 801, 812), 5) << "bar 3 at 4 s";

    ruler.setPixelsPerSecond (2.0f);   // a bar is 4 pixels: every 16th is numbered
    image = paintToImage (ruler);
    // With 4 pixel bars, bar 17 begins at 16 × 4 = 64 pixels and bar 33 at 128, and the gaps
    // between them stay blank.
    EXPECT_GT (textInk (image, 65, 80), 5) << "bar 17";
    EXPECT_GT (textInk (image, 129, 150), 5) << "bar 33";
    EXPECT_EQ (textInk (image, 20, 62), 0) << "bars 2 to 16";
    EXPECT_EQ (textInk (image, 90, 126), 0) << "bars 18 to 32";
    EXPECT_EQ (textInk (image, 154, 190), 0);
}

TEST_F (TimeRuler, MarkersDrawAndTakeClicksByTheirKeys)
{
    ruler.setArrowTime (1.0);
    ruler.setLoopEnd (3.0);
    ruler.setLoopStart (2.0);

    // The arrow's triangle in "transport_color", here overridden on the view.
    auto arrowImage = paintToImage (*ruler.getArrow());
    // Red is the look's transport colour until the view property overrides it with a colour
    // string.
    EXPECT_EQ (pixelAt (arrowImage, 10, 5), juce::Colours::red);
    view.getProperties().set ("transport_color", juce::Colours::dodgerblue.toString());
    arrowImage = paintToImage (*ruler.getArrow());
    EXPECT_EQ (pixelAt (arrowImage, 10, 5), juce::Colours::dodgerblue);
    EXPECT_EQ (pixelAt (arrowImage, 10, 16), juce::Colours::transparentBlack) << "below the tip";

    // The loop markers: start green on its right half, end red on its left half.
    auto startImage = paintToImage (*ruler.getLoopStartMarker());
    // A green start marker with 0.9 alpha is compared within a tolerance of 2 per channel, since
    // its blended pixel may not match exactly.
    EXPECT_TRUE (coloursNear (pixelAt (startImage, 14, 3), juce::Colours::green.withAlpha (0.9f), 2)) << describe (pixelAt (startImage, 14, 3));
    EXPECT_EQ (pixelAt (startImage, 4, 3), juce::Colours::transparentBlack);
    auto endImage = paintToImage (*ruler.getLoopEndMarker());
    EXPECT_TRUE (coloursNear (pixelAt (endImage, 5, 3), juce::Colours::red.withAlpha (0.9f), 2)) << describe (pixelAt (endImage, 5, 3));

    struct Case
    {
        const char* key;
        juce::var value;
        bool arrow, start, end;
    };
    const Case cases[] = {
        { "show_loop_markers", 1, true, true, true },
        { "show_loop_markers", 0, true, false, false },
        { "draw_custom_transport_head", true, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.value.toString());
        // Both keys are removed before each case, so only that case's key applies. Hiding the loop
        // markers stops them taking clicks, and a custom transport head stops the arrow taking
        // them.
        view.getProperties().remove ("show_loop_markers");
        view.getProperties().remove ("draw_custom_transport_head");
        view.getProperties().set (c.key, c.value);
        EXPECT_EQ (ruler.getArrow()->hitTest (10, 5), c.arrow);
        EXPECT_EQ (ruler.getLoopStartMarker()->hitTest (14, 3), c.start);
        EXPECT_EQ (ruler.getLoopEndMarker()->hitTest (5, 3), c.end);
    }
    // Hidden markers draw nothing.
    view.getProperties().set ("show_loop_markers", 0);
    startImage = paintToImage (*ruler.getLoopStartMarker());
    EXPECT_EQ (countPixels (startImage, startImage.getBounds(), [] (juce::Colour c) { return ! c.isTransparent(); }), 0);
}

TEST_F (TimeRuler, RulerPaintsItsGradient)
{
    const auto image = paintToImage (ruler);
    // The gradient is checked at the ruler's middle, where no bar text or marker falls: light grey
    // at the top row and mid grey at the bottom row, within 4 per channel.
    EXPECT_TRUE (coloursNear (pixelAt (image, 2000, 0), juce::Colour (211, 211, 211), 4)) << describe (pixelAt (image, 2000, 0));
    EXPECT_TRUE (coloursNear (pixelAt (image, 2000, 19), juce::Colour (128, 128, 128), 4)) << describe (pixelAt (image, 2000, 19));
}
