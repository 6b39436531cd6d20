// A real processor's content in a window at the editor's size, for a user who has never opened
// it: the welcome overlay dims everything, closes with its button, the settings button opens
// the preferences, and a key press reaches the commands. Screenshots are saved and inspected.
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "editor/CtvrJCantorelTopToolbar.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "resources/TooltipTexts.h"
#include "support/core/Signals.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"
#include "support/juce/TestDisplay.h"
#include "views/pitch/CtvrJPitchView.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace testsupport;

namespace
{
// Points outside the overlays' 600 x 400 box, over the toolbar, the panels and the margins.
const juce::Point<int> outsideBox[] = { { 20, 30 }, { 120, 100 }, { 30, 400 }, { 100, 620 }, { 900, 90 }, { 960, 600 }, { 500, 600 } };

// The overlay's dimming: (80, 81, 90) at 0.9 over whatever lies beneath, white to black.
bool isDimmed (juce::Colour c)
{
    return c.getRed() >= 72 && c.getRed() <= 98 && c.getGreen() >= 72 && c.getGreen() <= 98 && c.getBlue() >= 81 && c.getBlue() <= 107;
}

juce::Colour lightest (const juce::Image& shot, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::black;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelAt (shot, x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = pixelAt (shot, x, y);
    return best;
}

juce::Point<float> centreIn (juce::Component& root, juce::Component& c)
{
    return root.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
}

struct ContentWindow : ::testing::Test
{
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display";

        // As the plug-in's factory does.
        CtvrJCantorelAudioProcessor::setInstanceHooks (&CtvrJCantorelLookandFeel::processorInstanceAdded,
                                                       &CtvrJCantorelLookandFeel::processorInstanceRemoved);
        CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
        processor = std::make_unique<CtvrJCantorelAudioProcessor>();
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        ui = CtvrJCantorelUIComponent::of (*processor);
        ASSERT_NE (ui, nullptr);
        ui->setSize (1000, 680);
    }

    void TearDown() override
    {
        processor.reset();
        CtvrJCantorelAudioProcessor::setInstanceHooks (nullptr, nullptr);
        drainPostedMessages();
    }

    TemporaryPreferences preferences;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    CtvrJCantorelUIComponent* ui = nullptr;
};
} // namespace

TEST_F (ContentWindow, WelcomeThenPreferencesAndKeysOnARealWindow)
{
    TestWindow window (*ui);
    ASSERT_TRUE (drainPostedMessages());

    // The first opening greets the user, dimming everything around the box.
    auto* welcome = ui->getWelcomeOverlay();
    ASSERT_TRUE (welcome->isShowing());
    const auto greeted = window.capture();
    const auto greetedFile = writeScreenshot (greeted, "main-interface-welcome");
    std::cout << "welcome: " << greetedFile.getFullPathName() << std::endl;
    for (auto p : outsideBox)
        EXPECT_TRUE (isDimmed (pixelAt (greeted, p.x, p.y))) << p.toString() << " " << describe (pixelAt (greeted, p.x, p.y));

    window.click (centreIn (*ui, welcome->getButton()));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (welcome->isShowing());
    const auto plain = window.capture();
    const auto plainFile = writeScreenshot (plain, "main-interface");
    std::cout << "main interface: " << plainFile.getFullPathName() << std::endl;
    int stillDimmed = 0;
    for (auto p : outsideBox)
        stillDimmed += isDimmed (pixelAt (plain, p.x, p.y)) ? 1 : 0;
    EXPECT_LT (stillDimmed, (int) std::size (outsideBox));

    // The current settings tab's name is white in the strip under the split's upper panel.
    EXPECT_EQ (lightest (plain, { 10, 450, 160, 19 }), juce::Colours::white);
    EXPECT_NE (lightest (plain, { 10 + 160, 450, 160, 19 }), juce::Colours::white);
    // The play button sits left of the overview bar on white.
    EXPECT_EQ (pixelAt (plain, 3, 95), juce::Colours::white);

    // Hover texts of the settings tabs and the play button show in the toolbar.
    auto shownText = [&] { return ui->getTopToolbar()->getInfoTextArea().getLabel().getText(); };
    const juce::String* tips[] = { &tipMixerTab, &tipVoiceControlTab, &tipHarmonySettingsTab, &tipSnapshotsTab, &tipPropertiesTab };
    for (int i = 0; i < 5; ++i)
    {
        window.moveMouse (centreIn (*ui, *ui->getSettingsTabContainer()->getTabButton (i)));
        EXPECT_EQ (shownText(), *tips[i]) << i;
    }

    // The play button: disabled while playback follows the host (the processor starts linked).
    auto& play = *ui->getPlayButton();
    const auto playCentre = centreIn (*ui, play);
    EXPECT_FALSE (play.isEnabled());
    window.moveMouse (playCentre);
    EXPECT_EQ (shownText(), tipPlayDisabled);
    window.moveMouse ({ 500, 300 });

    processor->setFollowHost (0);
    processor->getCommandManager().commandStatusChanged();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return play.isEnabled(); }, 10000));
    window.moveMouse (playCentre);
    EXPECT_EQ (shownText(), tipPlay);
    window.moveMouse ({ 500, 300 });
    EXPECT_NE (shownText(), tipPlay);

    // Its picture follows the play command's tick: the pause sign's lighter face while playing.
    const juce::Point<int> playFace { 7 + 4, 80 + 4 };
    EXPECT_TRUE (coloursNear (pixelAt (window.capture(), playFace.x, playFace.y), juce::Colour (66, 80, 90), 2));
    processor->getTransport().start (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return play.getToggleState(); }, 10000));
    const auto playing = window.capture();
    writeScreenshot (playing, "main-interface-playing");
    EXPECT_TRUE (coloursNear (pixelAt (playing, playFace.x, playFace.y), juce::Colour (119, 140, 156), 2))
        << describe (pixelAt (playing, playFace.x, playFace.y));
    processor->getTransport().stop (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! play.getToggleState(); }, 10000));
    processor->setFollowHost (1);

    // A real click on the toolbar's settings button opens the preferences.
    auto& settingsButton = *ui->getTopToolbar()->findImageButton ("settings");
    window.click (centreIn (*ui, settingsButton));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ui->getPreferencesOverlay()->isShowing(); }, 10000));
    ui->getPreferencesOverlay()->hide();
    ASSERT_TRUE (drainPostedMessages());

    // "c" ticks cut/glue: the piano roll switches and the toolbar toggle shows it.
    auto& cutGlue = *ui->getTopToolbar()->findToggleButton ("cutglue");
    EXPECT_FALSE (cutGlue.getToggleState());
    ui->grabKeyboardFocus();
    EXPECT_TRUE (window.pressKey (juce::KeyPress ('c')));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return cutGlue.getToggleState(); }, 10000));
    EXPECT_TRUE (ui->getPianoRollView()->isCutGlueMode());
}

// A restored project whose melody file moved asks for it only once the content is on screen.
TEST_F (ContentWindow, RelocationWaitsUntilTheContentIsShown)
{
    constexpr double rate = 44100.0;
    const auto wav = preferences.getHome().getChildFile ("melody.wav");
    ASSERT_TRUE (writeAudioFile (wav, noteSequence (scaleNotes ({ 60, 64, 67 }, 0.4, 0.05, 0.1), rate, 1.6), rate));

    juce::MemoryBlock state;
    {
        CtvrJCantorelAudioProcessor maker;
        maker.setRateAndBufferSizeDetails (rate, 512);
        maker.prepareToPlay (rate, 512);
        ASSERT_EQ (maker.getProjectManager().loadSource (wav.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
        maker.getStateInformation (state);
    }
    ASSERT_TRUE (wav.moveFileTo (preferences.getHome().getChildFile ("moved.wav")));

    ScriptedPrompts prompts;
    auto& project = processor->getProjectManager();
    project.setUserPrompts (&prompts);
    processor->setRateAndBufferSizeDetails (rate, 512);
    processor->prepareToPlay (rate, 512);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_GT (project.getNumKeptEntriesWaitingForFiles(), 0);
    EXPECT_TRUE (prompts.shown.empty() && prompts.fileDialogTitles.isEmpty()) << "asked before the window opened";

    {
        TestWindow window (*ui);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! prompts.shown.empty() || ! prompts.fileDialogTitles.isEmpty(); }, 10000));
        ui->getWelcomeOverlay()->hide();
        ASSERT_TRUE (drainPostedMessages());
    }
    project.setUserPrompts (nullptr);
}
