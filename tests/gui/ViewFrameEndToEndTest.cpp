/*
 * Runs two end-to-end checks of a fully built arrangement view. In the first, a real processor
 * listens to the view, and a click on the time ruler sets the view's transport arrow; the test
 * then pumps the message loop until the processor's transport position catches up. In the second,
 * an overview bar sits above a collapsible split that holds the view inside an on-screen window,
 * and dragging the bar's handle scrolls the canvas, with the time ruler and the horizontal bar
 * following it. A screenshot of the window then checks the overview's fill colours and the title
 * drawn in the corner.
 */
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioOverviewBar.h"
#include "views/arrangement/CtvrJCollapsibleSplitComponent.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/arrangement/StyleProperties.h"

#include "TestAudioView.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace testsupport;

namespace
{
// Runs the view's three setup steps in its constructor, so each test starts with the displays
// created and laid out.
struct BuiltView : guitest::TestAudioView
{
    BuiltView (CtvrJAudioViewLooks* looks, juce::UndoManager* undo, CtvrJMixerManager* manager,
               CtvrJHorizontalDisplay* bar)
        : TestAudioView (looks, undo, manager, bar)
    {
        setLayoutDefaults();
        createDisplays();
        buildLayout();
    }
};

struct SteadyVoice : TestVoice
{
    using TestVoice::TestVoice;
    // A constant level makes the voice's outline the same height everywhere, so a pixel check can
    // sample any column of the overview.
    float getLevelAtTime (double) override { return 0.8f; }
};
} // namespace

TEST (ViewFrameEndToEnd, AClickOnTheTimeRulerMovesTheProcessorsTransport)
{
    CtvrJCantorelAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    ScopedInputState input;
    {
        // The view lives in this inner scope, so it is destroyed before the final drain and the
        // release, after the processor is removed from its listeners.
        BuiltView view (nullptr, &processor.getUndoManager(), &processor.getMixerManager(), nullptr);
        view.addListener (&processor);
        view.setBounds (0, 0, 800, 400);
        ASSERT_TRUE (drainPostedMessages());
        ASSERT_NEAR (processor.getTransportPositionSeconds(), 0.0, 1e-9);

        auto& ruler = *view.getTimeDisplay();
        // x = 613 on the 800-wide view lands past two seconds on the ruler, which the next check
        // requires.
        sendClick (ruler, { 613.0f, 8.0f });
        const double arrow = view.getTransportPosition();
        ASSERT_GT (arrow, 2.0);
        // The processor's position follows asynchronously, so the loop runs until it is within
        // 0.01 of the arrow or until the 20000 limit passes.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (processor.getTransportPositionSeconds() - arrow) < 0.01; },
                                          20000))
            << processor.getTransportPositionSeconds() << " vs " << arrow;
        view.removeListener (&processor);
    }
    ASSERT_TRUE (drainPostedMessages());
    processor.releaseResources();
}

TEST (ViewFrameEndToEnd, OverviewBarOverASplitWithTheViewInAWindow)
{
    juce::UndoManager undo;
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);
    mixer->addSourceToTrack (new SteadyVoice (30.0, 44100.0), 0, false, true);
    mixer->prepareToPlay (512, 44100.0);

    CtvrJCantorelAudioViewLooks looks;
    const juce::Colour objectColour (30, 120, 200);

    juce::Component root;
    root.setSize (900, 560);
    // The colours are stored as text; the pixel checks below compare against exactly these two
    // values.
    root.getProperties().set ("overview_object_color", objectColour.toString());
    root.getProperties().set ("overview_background_color", juce::Colours::white.toString());

    CtvrJAudioOverviewBar overview (&manager);
    root.addAndMakeVisible (overview);
    overview.setBounds (0, 0, 900, 40);

    auto* split = new CtvrJCollapsibleSplitComponent();
    root.addAndMakeVisible (split);
    auto* bar = new CtvrJHorizontalDisplay();
    bar->setTitle ("Chords");
    auto* view = new BuiltView (&looks, &undo, &manager, bar);
    auto* lower = new juce::Component();
    split->addAndMakeVisible (view);
    split->addAndMakeVisible (lower);
    split->setBounds (0, 40, 900, 520);
    view->setLength (30.0f);

    // The window puts the component tree on screen, which the showing check and the capture both
    // need.
    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    auto& canvas = *view->getMainDisplay();
    ASSERT_TRUE (canvas.isShowing());
    overview.addDisplay (&canvas);
    overview.setLength (30.0f);

    // The bar learns the visible width from the canvas's first move.
    canvas.setTopLeftPosition (-10, canvas.getY());
    const double fraction = overview.getVisibleFraction();
    ASSERT_GT (fraction, 0.05);
    ASSERT_LT (fraction, 0.9);

    // Drag the handle's body 150 pixels to the right through the window.
    const float grabX = (float) overview.getHandleX() + (float) overview.getHandleWidth() * 0.5f;
    window.moveMouse ({ grabX, 20.0f });
    window.pressMouse ({ grabX, 20.0f });
    window.dragMouse ({ grabX + 75.0f, 20.0f });
    window.dragMouse ({ grabX + 150.0f, 20.0f });
    window.releaseMouse ({ grabX + 150.0f, 20.0f });

    // The start is the 10-pixel offset as a fraction of the canvas width, plus the 150-pixel drag
    // over the bar's 900-pixel width.
    EXPECT_NEAR (overview.getStart(), 10.0 / canvas.getWidth() + 150.0 / 900.0, 0.01);
    // The canvas is scrolled to the bar's start, and the time ruler and the horizontal bar share
    // its x.
    EXPECT_NEAR (-canvas.getX() / (double) canvas.getWidth(), overview.getStart(), 0.005);
    EXPECT_EQ (view->getTimeDisplay()->getX(), canvas.getX());
    EXPECT_EQ (bar->getX(), canvas.getX());

    ASSERT_TRUE (drainPostedMessages());
    // The queue is drained first, so pending repaints are done before the capture.
    const auto shot = window.capture();
    const auto file = writeScreenshot (shot, "view-frame-window");
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;

    // Inside the handle the outline of the steady voice is filled in the object colour.
    const int handleMid = overview.getHandleX() + overview.getHandleWidth() / 2;
    EXPECT_EQ (shot.getPixelAt (handleMid, 22), objectColour);
    // Outside the handle the outline is filled with the background.
    EXPECT_EQ (shot.getPixelAt (overview.getHandleX() + overview.getHandleWidth() + 60, 22), juce::Colours::white);

    // The title is written in white into the corner under the ruler, over the top-bar colour.
    int light = 0;
    // Scans window rows 59 to 77 and columns 0 to 32, which are rows 19 to 37 of the split that
    // starts at y = 40; more than 10 pixels brighter than 0.7 count as written text.
    for (int y = 40 + 19; y < 40 + 38; ++y)
        for (int x = 0; x < 33; ++x)
            light += shot.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT (light, 10);
    // Pixel (31, 42) lies just inside the split, where the top-bar colour shows.
    EXPECT_EQ (shot.getPixelAt (31, 40 + 2), juce::Colour (80, 80, 90));

    root.removeChildComponent (&overview);
    delete split;
}
