// The timeline canvas in a real window: a time ruler, a vertical ruler and a main display with
// objects in a zoomable viewport. Real clicks and a real rubber band through the window's peer,
// and a screenshot checked at its pixels.
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJVerticalDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "TimelineTestFixtures.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TestDisplay.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace testsupport;
using namespace timelinetest;

namespace
{
// Keys of the vertical ruler's rows, so that the strip shows something.
struct RowRuler : CtvrJVerticalDisplay
{
    void drawRows (juce::Graphics& g) override
    {
        for (int i = 0; i < getNumRows(); ++i)
        {
            g.setColour (i % 12 == 1 || i % 12 == 3 || i % 12 == 6 || i % 12 == 8 || i % 12 == 10
                             ? juce::Colours::black : juce::Colours::beige);
            g.fillRect (0.0f, (float) i * getRowHeight(), (float) getWidth(), getRowHeight() - 1.0f);
        }
    }
};

// Laid out as a view lays out its displays: the ruler on top, the row strip on the left and
// the canvas in a zoomable viewport whose visible area is 800 x 400.
struct TimelineScene : guitest::TestAudioView
{
    static constexpr int rulerH = 20, stripW = 40;

    TimelineScene (juce::UndoManager& undo, CtvrJMixerManager& manager)
    {
        display = new TestMainDisplay (&undo, &manager);
    }

    // After the look is set: the scroll bars' thickness comes from it.
    void layOut()
    {
        setSize (stripW + 819, rulerH + 419);

        addAndMakeVisible (rulerPort);
        rulerPort.setScrollBarsShown (false, false);
        rulerPort.setViewedComponent (&ruler, false);
        rulerPort.setBounds (stripW, 0, 800, rulerH);
        ruler.setBounds (0, 0, 4000, rulerH);
        ruler.setLength (20.0);

        addAndMakeVisible (stripPort);
        stripPort.setScrollBarsShown (false, false);
        stripPort.setViewedComponent (&strip, false);
        stripPort.setBounds (0, rulerH, stripW, 400);
        strip.setBounds (0, 0, stripW, 10);
        strip.setRowHeight (12.0f);

        addAndMakeVisible (viewport);
        viewport.getHorizontalScrollBar()->setAutoHide (false);
        viewport.getVerticalScrollBar()->setAutoHide (false);
        viewport.setViewedComponent (display);
        viewport.setBounds (stripW, rulerH, 819, 419);
        display->setLength (20.0f);
    }

    ~TimelineScene() override
    {
        rulerPort.setViewedComponent (nullptr, false);
        stripPort.setViewedComponent (nullptr, false);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    // Canvas coordinates to the scene's.
    juce::Point<float> onCanvas (float x, float y) const
    {
        return getLocalPoint (display, juce::Point<float> (x, y));
    }

    CtvrJTimeDisplay ruler;
    RowRuler strip;
    juce::Viewport rulerPort, stripPort;
    CtvrZoomableViewPort viewport;
    TestMainDisplay* display = nullptr;   // owned by the viewport
};

struct TimelineWindow : ::testing::Test
{
    TimelineWindow()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        voice = new testsupport::TestVoice();
        mixer->addSourceToTrack (voice, 0, false, true);
        scene.setLookAndFeel (&look);
        scene.layOut();
    }
    ~TimelineWindow() override { scene.setLookAndFeel (nullptr); }

    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE (drainPostedMessages());
    }

    guitest::WidgetTestLook look;
    ScopedInputState input;   // the peer's events keep the modifiers and buttons the canvas asks for
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    testsupport::TestVoice* voice = nullptr;
    TimelineScene scene { undo, manager };
};
} // namespace

TEST_F (TimelineWindow, RulerClickAndRubberBandThroughThePeerWithAScreenshot)
{
    auto& display = *scene.display;
    ASSERT_EQ (display.getParentComponent()->getBounds().getWidth(), 800);
    ASSERT_EQ (display.getParentComponent()->getHeight(), 400);
    ASSERT_DOUBLE_EQ (display.getPixelsPerSecond(), 200.0);

    auto* track = display.addDisplayTrack (voice);
    auto* first = display.addObject (track, { 300, 100, 60, 24 });
    auto* second = display.addObject (track, { 430, 160, 60, 24 });
    auto* third = display.addObject (track, { 640, 300, 60, 24 });

    TestWindow window (scene);
    ASSERT_TRUE (drainPostedMessages());

    // A click on the ruler at 1.26 s puts the arrow's tip at 1.25 s.
    window.click ({ (float) TimelineScene::stripW + 252.0f, 10.0f });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_DOUBLE_EQ (scene.ruler.getArrowTime(), 1.25);

    // A rubber band from empty canvas over the first two objects.
    const auto from = scene.onCanvas (280.0f, 80.0f);
    window.pressMouse (from);
    for (int i = 1; i <= 10; ++i)
        window.dragMouse (from + (scene.onCanvas (520.0f, 200.0f) - from) * ((float) i / 10.0f));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (display.getLastLassoArea().contains (juce::Rectangle<int> (300, 100, 190, 84)));
    window.releaseMouse (scene.onCanvas (520.0f, 200.0f));
    ASSERT_TRUE (drainPostedMessages());

    const auto& items = display.getSelection().getItemArray();
    EXPECT_EQ (items.size(), 2);
    EXPECT_TRUE (display.getSelection().isSelected (first));
    EXPECT_TRUE (display.getSelection().isSelected (second));
    EXPECT_FALSE (third->isSelected());
    EXPECT_FALSE (display.isTimerRunning()) << "a rubber band is no click";

    const auto shot = window.capture();
    const auto file = writeScreenshot (shot, "timeline-window");
    ASSERT_TRUE (file.existsAsFile());
    std::cout << "timeline window: " << file.getFullPathName() << std::endl;

    // The arrow's fill in "transport_color" just under its top edge, at its tip's x.
    const int arrowX = TimelineScene::stripW + 250;
    EXPECT_EQ (pixelAt (shot, arrowX, 5), juce::Colours::red) << describe (pixelAt (shot, arrowX, 5));
    // A bar line in "bar_line_color" at 2 s, below the objects.
    const auto bar = scene.onCanvas (400.0f, 380.0f).roundToInt();
    EXPECT_EQ (pixelAt (shot, bar.x, bar.y), juce::Colour (85, 85, 85)) << describe (pixelAt (shot, bar.x, bar.y));
    // The selected objects show their selection outline, the third does not.
    const auto s1 = scene.onCanvas (301.0f, 112.0f).roundToInt();
    const auto s3 = scene.onCanvas (641.0f, 312.0f).roundToInt();
    EXPECT_EQ (pixelAt (shot, s1.x, s1.y), juce::Colours::red);
    EXPECT_EQ (pixelAt (shot, s3.x, s3.y), juce::Colour (158, 209, 165));
}
