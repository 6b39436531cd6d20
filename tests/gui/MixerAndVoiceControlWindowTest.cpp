// The Mixer and Voice Control tabs bound to a real processor, in a real window (Xvfb): hover
// texts, clicks that pass the overlays, control-click on a gain fader, entering columns, the
// meters' repaints, the tune pop-up, and a captured picture of both tabs.
#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"
#include "editor/LookHelpers.h"
#include "support/editor/WidgetWiringFixture.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

namespace
{
// Keeps only the text shown last; hideInfo clears it, so a wait for a text is met only while that
// text is shown.
struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int) override { shown = text; }
    void hideInfo (juce::Component*) override { shown.clear(); }
    juce::String shown;
};

// Both tabs, the Mixer above the Voice Control, in one window with a hover-text display.
struct TabsWindow : public juce::Component, public CtvrJContextInfo::ContainingComponent
{
    // The Mixer tab keeps its own position at the top; the Voice Control tab starts at y 201 in
    // the same 980 by 402 window.
    explicit TabsWindow (WidgetWiringFixture& f) : fixture (f)
    {
        setSize (980, 402);
        addAndMakeVisible (f.tabs.mixerTab);
        addAndMakeVisible (f.tabs.voiceControlTab);
        f.tabs.voiceControlTab.setTopLeftPosition (0, 201);
    }
    // The tabs belong to the fixture, so they are detached here rather than left with a parent
    // that is going away.
    ~TabsWindow() override { removeAllChildren(); }
    // Hands the window's recorder to the context-info code, so the hover texts of the tabs'
    // widgets end up in info.shown.
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }

    // A point inside a component, in window coordinates.
    juce::Point<float> at (juce::Component& c, juce::Point<int> local) const
    {
        // getLocalPoint converts from c's own coordinates to this window's, which are the
        // coordinates the TestWindow's mouse calls take.
        return getLocalPoint (&c, local).toFloat();
    }

    WidgetWiringFixture& fixture;
    RecordingInfo info;
};

struct CountingPad : CtvrJCantorelStereoMixer
{
    // The mixer is built with 1 and fixed at 151 by 151 pixels, then shown on its own.
    CountingPad() : CtvrJCantorelStereoMixer (1) { setSize (151, 151); }
    void paint (juce::Graphics& g) override
    {
        // Every paint is counted before the mixer draws, so tests can wait for a repaint or check
        // that none came.
        ++paints;
        CtvrJCantorelStereoMixer::paint (g);
    }
    int paints = 0;
};
} // namespace

TEST (MixerAndVoiceControlWindow, HoverTextsOfTheSlidersAndButtons)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    // Four voices, so all pads and columns are enabled.
    f.setVoiceCount (4);
    TabsWindow content (f);
    TestWindow window (content);

    const char* const sliderTexts[] = { "Controls the amount of pitch correction to be applied for this voice.",
                                        "How much vibrato should be retained for this voice.",
                                        "Humanize this voice by applying a timing offset.",
                                        "Change the formant characteristics of this voice." };
    // The four slider containers of column 1 each show their own text; every wait gives up after
    // 5000 ms.
    for (int k = 0; k < 4; ++k)
    {
        window.moveMouse (content.at (f.column (1).getSliderContainer (k), { 20, 8 }));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content.info.shown == sliderTexts[k]; }, 5000))
            << k << " shows \"" << content.info.shown << "\"";
    }

    struct Button { const char* what; juce::Button* button; const char* text; };
    const Button buttons[] = {
        { "pad solo", &f.pad (2).getSoloMuteOverlay().getSoloButton(), "Switch solo state for this voice." },
        { "pad mute", &f.pad (2).getSoloMuteOverlay().getMuteButton(), "Switch mute state for this voice." },
        { "column solo", &f.column (3).getSoloMuteOverlay().getSoloButton(), "Switch solo state for this voice." },
        { "column mute", &f.column (3).getSoloMuteOverlay().getMuteButton(), "Switch mute state for this voice." },
    };
    for (const auto& b : buttons)
    {
        // Pad and column buttons share their texts, so without a move away in between a wait could
        // be met by the text left from the last button.
        window.moveMouse (content.at (f.pad (0), { 70, 70 })); // away, so the text changes
        window.moveMouse (content.at (*b.button, { 6, 6 }));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return content.info.shown == b.text; }, 5000))
            << b.what << " shows \"" << content.info.shown << "\"";
    }
}

TEST (MixerAndVoiceControlWindow, ClicksPassTheFaderPairAndTheSoloMuteOverlay)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    TabsWindow content (f);
    TestWindow window (content);

    // Entering pad 0 shows its faders, which cover it.
    window.moveMouse (content.at (f.pad (0), { 60, 60 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.faders (0).isVisible(); }, 5000));
    EXPECT_FALSE (f.faders (1).isVisible());

    // A real drag on the pad moves its handle to the top edge's middle: +2 dB, centre.
    window.pressMouse (content.at (f.pad (0), { 60, 60 }));
    window.dragMouse (content.at (f.pad (0), { 70, 20 }));
    window.dragMouse (content.at (f.pad (0), { 75, -20 }));
    window.releaseMouse (content.at (f.pad (0), { 75, -20 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.pad (0).getGainField().getText() == "+2.0 dB"; }, 10000))
        << f.pad (0).getGainField().getText();
    EXPECT_EQ (f.pad (0).getNupsiPosition().y, 0.0f);

    // The pad's solo and mute buttons under the fader pair still toggle.
    window.click (content.at (f.pad (0).getSoloMuteOverlay().getMuteButton(), { 6, 6 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackMuted (0); }, 10000));
    window.click (content.at (f.pad (0).getSoloMuteOverlay().getSoloButton(), { 6, 6 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackSoloed (0); }, 10000));

    // The Voice Control sliders under the solo and mute overlay still drag.
    auto& drift = f.column (2).getSliderContainer (1).getSlider();
    // Dragging from x 72 to x 20 lowers the drift below 0.9, and the value field then shows the
    // parameter's own text.
    window.pressMouse (content.at (drift, { 72, 8 }));
    window.dragMouse (content.at (drift, { 20, 8 }));
    window.releaseMouse (content.at (drift, { 20, 8 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.detail (2)->getDriftParameter()->getValue()->getDouble() < 0.9; }, 10000));
    EXPECT_EQ (f.column (2).getSliderContainer (1).getValueField().getText(),
               f.detail (2)->getDriftParameter()->getValue()->getText());

    // Leaving for the tab's free area hides every fader pair.
    window.moveMouse ({ 20.0f, 100.0f });
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! f.faders (0).isVisible(); }, 5000));
}

TEST (MixerAndVoiceControlWindow, ControlClickOnAGainFaderResetsZeroDecibelsButAControlDragDoesNot)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    TabsWindow content (f);
    TestWindow window (content);
    auto gainDb = f.volume (2)->getGainDbParameter();
    auto& fader = f.faders (2).getGainSlider();
    const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

    window.moveMouse (content.at (f.pad (2), { 60, 60 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.faders (2).isVisible(); }, 5000));

    // The control key, held as the product asks for it.
    ScopedInputState control (juce::ModifierKeys::ctrlModifier);

    // A control-drag moves the fader and is not a reset.
    window.moveMouse (content.at (fader, { 13, 100 }), juce::ModifierKeys::ctrlModifier);
    window.pressMouse (content.at (fader, { 13, 100 }), ctrlLeft);
    window.dragMouse (content.at (fader, { 13, 130 }), ctrlLeft);
    // The release carries no modifiers; ctrl is still held through the scoped state above.
    window.releaseMouse (content.at (fader, { 13, 130 }));
    // Posted messages are handled before the gain and active track are read.
    drainPostedMessages();
    // A 30-pixel drag down lowers the gain below −6.1 dB, so it did not reset to 0 dB.
    EXPECT_LT (gainDb->getValue()->getDouble(), -6.1) << "moved down, not reset";
    EXPECT_TRUE (f.mixer().isTrackActive (2)) << "a drag start makes the track active";

    // A ctrl-click with no movement resets the gain to 0 dB, which the pad's gain field then
    // shows.
    window.click (content.at (fader, { 13, 60 }), ctrlLeft);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (gainDb->getValue()->getDouble()) < 1e-4; }, 10000))
        << gainDb->getValue()->getDouble();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.pad (2).getGainField().getText() == "0.0 dB"; }, 10000));
}

TEST (MixerAndVoiceControlWindow, EnteringAnEnabledColumnMakesItsTrackActive)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    // With two voices, column 3 and pad 2 are disabled.
    f.setVoiceCount (2);
    TabsWindow content (f);
    TestWindow window (content);
    f.mixer().setTrackActive (0, true);

    window.moveMouse (content.at (f.column (3), { 70, 70 })); // disabled
    window.moveMouse (content.at (f.pad (2), { 70, 70 }));    // disabled
    // Entering disabled widgets leaves track 0 active.
    drainPostedMessages();
    EXPECT_TRUE (f.mixer().isTrackActive (0));

    window.moveMouse (content.at (f.column (1).getSliderContainer (2).getSlider(), { 30, 8 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackActive (1); }, 5000));
    // The active column is drawn at full alpha and the others at 0.85.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (f.column (1).getAlpha() - 1.0f) < 0.01f; }, 5000));
    EXPECT_NEAR (f.column (0).getAlpha(), 0.85f, 0.01f);

    window.moveMouse (content.at (f.pad (0), { 70, 70 }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackActive (0); }, 5000));
}

TEST (MixerAndVoiceControlWindow, TheTunePopUpWritesThePercentage)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    TabsWindow content (f);
    TestWindow window (content);
    auto& tune = f.column (0).getSliderContainer (0);

    window.moveMouse (content.at (tune.getValueField(), { 20, 6 }));
    window.click (content.at (tune.getValueField(), { 20, 6 }));
    // The pop-up appears later, so the modal component is read again inside the wait until it
    // exists and has focus.
    auto* overlayEditor = dynamic_cast<tvrControllableToolbox::TextEditorDesktopOverlay::TextEditorModal*> (
        juce::Component::getCurrentlyModalComponent());
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        overlayEditor = dynamic_cast<tvrControllableToolbox::TextEditorDesktopOverlay::TextEditorModal*> (
            juce::Component::getCurrentlyModalComponent());
        return overlayEditor != nullptr && overlayEditor->hasKeyboardFocus (false);
    }, 5000));
    overlayEditor->selectAll();
    // The typed 50 is a percentage: the parameter becomes 0.5 and the field shows "50%".
    overlayEditor->insertTextAtCaret ("50");
    auto* peer = overlayEditor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Return is sent through the editor's peer, as a key press would arrive.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (runMessageLoopUntil (
        [&] { return std::abs (f.detail (0)->getTuneParameter()->getValue()->getDouble() - 0.5) < 1e-6; }, 10000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tune.getSlider().getValue() == 0.5; }, 10000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tune.getValueField().getText() == "50%"; }, 10000));
}

TEST (MixerAndVoiceControlWindow, StoppedMetersFallAndStopRepainting)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    CountingPad pad;
    TestWindow window (pad);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pad.paints > 0; }, 5000));

    // Each setLevels (0, 0) then lowers the levels; the check after the loop expects the left one
    // to be multiplied by 0.9 per tick, 0.8 × 0.9^n.
    pad.setLevels (0.8f, 0.6f);
    int ticks = 0;
    // 0.8 × 0.9^41 ≈ 0.0106 and 0.8 × 0.9^42 ≈ 0.0096, so the loop ends after 42 ticks; the right
    // level, from 0.6, drops below 0.01 sooner.
    while (pad.getLeftLevel() > 0.01f || pad.getRightLevel() > 0.01f)
    {
        const int before = pad.paints;
        pad.setLevels (0.0f, 0.0f);
        ++ticks;
        // Only a tick that leaves a level above the threshold has to repaint; the tick that
        // crosses it may not.
        if (pad.getLeftLevel() > 0.01f || pad.getRightLevel() > 0.01f)
        {
            EXPECT_TRUE (runMessageLoopUntil ([&] { return pad.paints > before; }, 5000)) << "tick " << ticks;
        }
        // Stops the test if the levels never fall.
        ASSERT_LT (ticks, 100);
    }
    EXPECT_NEAR (pad.getLeftLevel(), 0.8f * std::pow (0.9f, (float) ticks), 1e-4f);
    drainPostedMessages();

    // Below the threshold and changing by less than 0.05: no more repaints.
    const int settled = pad.paints;
    for (int i = 0; i < 5; ++i)
        pad.setLevels (0.0f, 0.0f);
    // 200 ms for any repaint still pending to be painted.
    runMessageLoopFor (200);
    EXPECT_EQ (pad.paints, settled);
}

TEST (MixerAndVoiceControlWindow, CapturedTabsShowTheHandlesInTheVoiceColours)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    TabsWindow content (f);
    TestWindow window (content);
    // Different meter levels for each pad, the third at zero.
    const float levels[][2] = { { 0.8f, 0.5f }, { 0.3f, 0.6f }, { 0.0f, 0.0f }, { 0.9f, 0.9f } };
    for (int i = 0; i < 4; ++i)
        f.pad (i).setLevels (levels[i][0], levels[i][1]);

    // A real drag on pad 0 to the left and down.
    window.moveMouse (content.at (f.pad (0), { 75, 33 }));
    window.pressMouse (content.at (f.pad (0), { 75, 33 }));
    window.dragMouse (content.at (f.pad (0), { 50, 60 }));
    // Released at (40, 70), below and left of where the press started at (75, 33).
    window.releaseMouse (content.at (f.pad (0), { 40, 70 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (f.pad (0).getNupsiCentre().x - 40.0f) < 0.5f; }, 10000));
    drainPostedMessages();
    // Moves the pointer off pad 0 before the capture.
    window.moveMouse ({ 5.0f, 5.0f });
    drainPostedMessages();

    // The voice colours for voices 0 to 3; each pad's handle centre must match its colour within 3
    // per channel.
    const juce::Colour voiceColours[] = { { 255, 203, 42 }, { 238, 55, 50 }, { 156, 179, 244 }, { 48, 210, 52 } };
    // The capture is also written as a screenshot file under the given name.
    auto full = window.capture();
    writeScreenshot (full, "mixer-and-voice-control-tabs");
    for (int i = 0; i < 4; ++i)
    {
        auto& pad = f.pad (i);
        const auto centre = content.at (pad, {}) + pad.getNupsiCentre();
        const auto px = pixelAt (full, juce::roundToInt (centre.x), juce::roundToInt (centre.y));
        EXPECT_TRUE (coloursNear (px, voiceColours[i], 3)) << i << " " << describe (px);
        EXPECT_EQ (getVoiceColour (i), voiceColours[i]) << i;
    }
    EXPECT_NEAR (f.pad (0).getNupsiCentre().x, 40.0f, 0.5f);
    EXPECT_NEAR (f.pad (0).getNupsiCentre().y, 70.0f, 0.5f);

    // At count 2 pad 3 is drawn at half alpha over the tab's background.
    f.setVoiceCount (2);
    auto& pad3 = f.pad (3);
    const auto spot = content.at (pad3, { 140, 60 }).roundToInt(); // inside the box, clear of lines
    // Read from the four-voice capture, so this is pad 3 at full alpha.
    const auto opaque = pixelAt (full, spot.x, spot.y);
    auto half = window.capture();
    writeScreenshot (half, "mixer-and-voice-control-tabs-two-voices");
    // Hiding pad 3 shows what lies under it; the half-alpha pixel should sit midway between that
    // and the opaque one.
    pad3.setVisible (false);
    auto background = window.capture();
    pad3.setVisible (true);
    const auto seen = pixelAt (half, spot.x, spot.y), under = pixelAt (background, spot.x, spot.y);
    const auto expected = under.interpolatedWith (opaque, 0.5f);
    EXPECT_TRUE (coloursNear (seen, expected, 3)) << describe (seen) << " vs " << describe (expected);
    // It must also differ clearly from the opaque pixel, so a pad still drawn at full alpha fails.
    EXPECT_FALSE (coloursNear (seen, opaque, 6));
}
