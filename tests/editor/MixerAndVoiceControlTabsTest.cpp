// The Mixer and Voice Control tabs bound to a real processor's per-voice settings, headless:
// layout, what they show, pad drags and fader moves written through the host automation, solo
// across both tabs, the voice count, the meters and the saved state.
#include "engine/GoldenProjectState.h"
#include "support/editor/WidgetWiringFixture.h"
#include "support/engine/TestVoice.h"
#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include "editor/LookHelpers.h"
#include "engine/CtvrJLoopableTransportSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

using testsupport::drainPostedMessages;
using testsupport::runMessageLoopUntil;
using testsupport::WidgetWiringFixture;

namespace
{
// Maps dB to the fader scale: -40 dB gives 0 and +2 dB gives 1, raised to the fourth power; e.g. 0
// dB gives (40/42)^4 ≈ 0.8227, and -6 dB gives (34/42)^4 ≈ 0.4295.
float faderPosition (double dB) { return (float) std::pow ((dB + 40.0) / 42.0, 4.0); }

// Gestures and writes the host sees, in order, as "begin 0", "set 1", "end 0".
struct HostLog : public juce::AudioProcessorParameter::Listener
{
    // Subscribes to each listed parameter index and keeps the list so the destructor can
    // unsubscribe; the processor must outlive the log.
    HostLog (juce::AudioProcessor& p, std::initializer_list<int> indices) : processor (p)
    {
        for (int i : indices)
        {
            processor.getParameters()[i]->addListener (this);
            watched.push_back (i);
        }
    }
    ~HostLog() override
    {
        for (int i : watched)
            processor.getParameters()[i]->removeListener (this);
    }
    // The written value is ignored; only the order of writes and gestures is checked.
    void parameterValueChanged (int index, float) override { log.push_back ("set " + std::to_string (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        log.push_back ((starting ? "begin " : "end ") + std::to_string (index));
    }
    // The log without repeated neighbours, so a drag's many writes show as one.
    std::vector<std::string> condensed() const
    {
        // For example, "begin 0, set 0, set 0, set 1, end 0" condenses to "begin 0, set 0, set 1,
        // end 0".
        std::vector<std::string> out;
        for (const auto& e : log)
            if (out.empty() || out.back() != e)
                out.push_back (e);
        return out;
    }

    juce::AudioProcessor& processor;
    std::vector<int> watched;
    std::vector<std::string> log;
};

// Gain opens and closes the gesture around pan's, and every write lies inside both.
void expectGesturesAroundWrites (const std::vector<std::string>& log)
{
    std::vector<std::string> gestures;
    // firstSet starts past the end and lastSet at 0, so the first set found overwrites both.
    size_t firstSet = log.size(), lastSet = 0;
    int sets[2] = {};
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i].rfind ("set", 0) == 0)
        {
            firstSet = std::min (firstSet, i);
            lastSet = i;
            // Every set other than "set 1" is counted as a write to parameter 0.
            ++sets[log[i] == "set 1" ? 1 : 0];
        }
        else
            gestures.push_back (log[i]);
    }
    const std::vector<std::string> expected { "begin 0", "begin 1", "end 1", "end 0" };
    EXPECT_EQ (gestures, expected);
    EXPECT_GT (sets[0], 0);
    EXPECT_GT (sets[1], 0);
    // Every entry must be a gesture or a set; nothing else may appear.
    ASSERT_EQ (log.size(), gestures.size() + (size_t) (sets[0] + sets[1]));
    // Index 2 is the first entry after "begin 0" and "begin 1"; size - 3 is the last before "end
    // 1" and "end 0", so every write lies inside both gestures.
    EXPECT_EQ (firstSet, 2u);
    EXPECT_EQ (lastSet, log.size() - 3);
}

// Logs its name with each pad callback; when removeOnMove is set, it unsubscribes from inside its
// own move callback.
struct RecordingPadListener : public CtvrJCantorelStereoMixer::VolumeChangeListener
{
    RecordingPadListener (std::vector<std::string>& sink, std::string n) : calls (sink), name (std::move (n)) {}
    void nupsiDragStarted() override { calls.push_back (name + " started"); }
    void nupsiMoved() override
    {
        calls.push_back (name + " moved");
        // Leaving here is why c appears in only the first round of "moved" calls in the
        // listener-order test.
        if (removeOnMove != nullptr)
            removeOnMove->removeVolumeChangeListener (this);
    }
    void nupsiDragEnded() override { calls.push_back (name + " ended"); }

    std::vector<std::string>& calls;
    std::string name;
    CtvrJCantorelStereoMixer* removeOnMove = nullptr;
};

struct SliderCounter : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++count; }
    int count = 0;
};

juce::Rectangle<int> boundsOf (juce::Component& c) { return c.getBounds(); }
} // namespace

// ---- layout ---------------------------------------------------------------------------------

TEST (MixerTabLayout, PadsFadersAndColumnsSitInTheColumnLayout)
{
    // A default fixture enables only voice 0 (see the voice count test), so four voices are set to
    // enable every pad and column.
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    for (int i = 0; i < 4; ++i)
    {
        // Columns start at x 138 and step by 184 px, so pad 3 sits at x 690.
        const juce::Rectangle<int> square (138 + 184 * i, 20, 151, 151);
        EXPECT_EQ (boundsOf (f.pad (i)), square) << i;
        EXPECT_EQ (boundsOf (f.column (i)), square) << i;
        // The fader pair: 26 px wider and higher from the pad's corner.
        EXPECT_EQ (boundsOf (f.faders (i)), square.withSize (177, 177)) << i;
    }

    auto& pad = f.pad (0);
    // The gain field is at the top right and the pan field at the bottom left, both 51 by 19; solo
    // and mute are 12 px squares 4 px apart at the bottom right.
    EXPECT_EQ (boundsOf (pad.getGainField()), juce::Rectangle<int> (100, 0, 51, 19));
    EXPECT_EQ (boundsOf (pad.getPanField()), juce::Rectangle<int> (0, 132, 51, 19));
    EXPECT_EQ (boundsOf (pad.getSoloMuteOverlay()), pad.getLocalBounds());
    EXPECT_EQ (boundsOf (pad.getSoloMuteOverlay().getSoloButton()), juce::Rectangle<int> (120, 136, 12, 12));
    EXPECT_EQ (boundsOf (pad.getSoloMuteOverlay().getMuteButton()), juce::Rectangle<int> (136, 136, 12, 12));
    // In the faders' own coordinates, the gain slider fills the 26 px strip right of the pad and
    // the pan slider the strip below it.
    EXPECT_EQ (boundsOf (f.faders (0).getGainSlider()), juce::Rectangle<int> (151, 0, 26, 151));
    EXPECT_EQ (boundsOf (f.faders (0).getPanSlider()), juce::Rectangle<int> (0, 151, 151, 26));

    auto& column = f.column (2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (boundsOf (column.getSliderContainer (k)), juce::Rectangle<int> (0, 4 + 33 * k, 151, 33)) << k;
    auto& container = column.getSliderContainer (1);
    // The caption's line starts 3 px above the box (3, 6, 72, 10), in a label tall enough for it.
    EXPECT_EQ (boundsOf (container.getCaption()).withHeight (0), juce::Rectangle<int> (3, 3, 72, 0));
    EXPECT_GE (container.getCaption().getBottom(), 16);
    EXPECT_EQ (boundsOf (container.getValueField()), juce::Rectangle<int> (106, 4, 42, 12));
    EXPECT_EQ (boundsOf (container.getSlider()), juce::Rectangle<int> (3, 16, 145, 16));
    EXPECT_EQ (boundsOf (column.getSoloMuteOverlay().getMuteButton()), juce::Rectangle<int> (136, 136, 12, 12));
}

// ---- what the tabs show ---------------------------------------------------------------------

// Every caption is drawn whole: drawn by its look on an open canvas, none of its ink falls
// outside its label (where the label's own bounds would cut it, at the top or at a descender).
TEST (VoiceControlTab, CaptionsAreDrawnWhole)
{
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    auto& column = f.column (0);
    constexpr int margin = 20;
    for (int k = 0; k < 4; ++k)
    {
        auto& caption = column.getSliderContainer (k).getCaption();
        SCOPED_TRACE (caption.getText());
        // The canvas is the label plus 20 px on every side, so ink the label's bounds would clip
        // still lands on the image and can be counted.
        const auto open = testsupport::drawToImage (caption.getWidth() + 2 * margin, caption.getHeight() + 2 * margin,
                                                    [&] (juce::Graphics& g)
                                                    {
                                                        g.setOrigin ({ margin, margin });
                                                        caption.getLookAndFeel().drawLabel (g, caption);
                                                    });
        const auto inked = [] (juce::Colour c) { return c.getAlpha() > 0; };
        // All inked pixels, then those inside the label's rectangle shifted by the margin; any
        // difference is ink outside the label.
        const int all = testsupport::countPixels (open, open.getBounds(), inked);
        const int inside = testsupport::countPixels (open, caption.getLocalBounds() + juce::Point<int> (margin, margin), inked);
        // Requiring more than 40 inked pixels keeps a caption that draws nothing from passing.
        EXPECT_GT (inside, 40);
        EXPECT_EQ (all - inside, 0);
    }

    // Painted at scale 4 and written to a file for people to look at; nothing is asserted on it.
    const auto picture = testsupport::paintToImage (column, 4.0f);
    std::cout << "screenshot: " << testsupport::writeScreenshot (picture, "voice-control-captions").getFullPathName() << std::endl;
}

TEST (MixerTab, ShowsTheDefaultMixWhenBound)
{
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    // Per voice: voice 0 at 0 dB centred, voices 1 and 2 at -6 dB panned left and right, voice 3
    // at -6 dB centred.
    const struct
    {
        const char *gain, *pan;
        float x, y;
    } cases[] = { { "0.0 dB", "C", 75.5f, 32.6f },
                  { "-6.0 dB", "66L", 31.6f, 84.9f },
                  { "-6.0 dB", "66R", 119.4f, 84.9f },
                  { "-6.0 dB", "C", 75.5f, 84.9f } };

    const auto image = testsupport::paintToImage (f.tabs.mixerTab);
    for (int i = 0; i < 4; ++i)
    {
        auto& pad = f.pad (i);
        EXPECT_EQ (pad.getGainField().getText(), cases[i].gain) << i;
        EXPECT_EQ (pad.getPanField().getText(), cases[i].pan) << i;
        EXPECT_NEAR (pad.getNupsiCentre().x, cases[i].x, 0.5f) << i;
        EXPECT_NEAR (pad.getNupsiCentre().y, cases[i].y, 0.5f) << i;

        // The nupsi centre is relative to the pad, so the pad's position is added to find it in
        // the tab image; colours may differ by 2.
        const auto centre = pad.getPosition() + pad.getNupsiCentre().roundToInt();
        EXPECT_TRUE (testsupport::coloursNear (testsupport::pixelAt (image, centre.x, centre.y), getVoiceColour (i), 2))
            << i << " " << testsupport::describe (testsupport::pixelAt (image, centre.x, centre.y));
    }
    // The gain faders follow too.
    EXPECT_NEAR (f.faders (0).getGainSlider().getValue(), faderPosition (0.0), 1e-4);
    EXPECT_NEAR (f.faders (1).getGainSlider().getValue(), faderPosition (-6.0), 1e-4);
    // Voice Control's fields show the detail defaults.
    EXPECT_EQ (f.column (3).getSliderContainer (0).getValueField().getText(), "0%");
    EXPECT_EQ (f.column (3).getSliderContainer (1).getValueField().getText(), "100%");
}

// ---- the pad --------------------------------------------------------------------------------

TEST (MixerPad, DraggingWritesGainAndPanThroughTheHost)
{
    // Pad positions run over 133 px starting 9 px in, clamped at both ends. x 20 gives (20 - 9) /
    // 133 = 0.0827, so pan is 2 * 0.0827 - 1 ≈ -0.83, shown as "83L". y 151 clamps to 1, giving
    // -inf dB, and (400, -300) clamps to (1, 0), giving +2 dB and 100R.
    const struct
    {
        const char* what;
        juce::Point<float> to;
        const char *gain, *pan;
        juce::Point<float> nupsi;
    } cases[] = {
        // x = 75 is 66/133 of the way: pan -0.0075, which the pan modifier stores as 0.
        { "top edge, middle", { 75.0f, 0.0f }, "+2.0 dB", "C", { 0.4962f, 0.0f } },
        { "bottom edge, left", { 20.0f, 151.0f }, "-inf dB", "83L", { 0.0827f, 1.0f } },
        { "bottom edge, right", { 130.0f, 151.0f }, "-inf dB", "82R", { 0.9098f, 1.0f } },
        { "beyond the top right corner", { 400.0f, -300.0f }, "+2.0 dB", "100R", { 1.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidgetWiringFixture f;
        // Making track 2 active first shows that the drag itself moves the active track to 0.
        f.mixer().setTrackActive (2, true);
        ASSERT_FALSE (f.mixer().isTrackActive (0));
        // Watches parameters 0 and 1, which expectGesturesAroundWrites treats as gain and pan.
        HostLog host (*f.processor, { 0, 1 });

        auto& pad = f.pad (0);
        testsupport::sendMouseDown (pad, { 60.0f, 60.0f });
        testsupport::sendMouseDrag (pad, { 60.0f, 60.0f }, c.to);
        testsupport::sendMouseUp (pad, { 60.0f, 60.0f }, c.to);

        // The pad's texts change through the message loop, which is spun up to the 10000 limit
        // until they match.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return pad.getGainField().getText() == c.gain; }, 10000))
            << pad.getGainField().getText();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return pad.getPanField().getText() == c.pan; }, 10000))
            << pad.getPanField().getText();
        // Pending messages are handled first so the nupsi position reflects the last write.
        drainPostedMessages();
        EXPECT_NEAR (pad.getNupsiPosition().x, c.nupsi.x, 1e-3f);
        EXPECT_NEAR (pad.getNupsiPosition().y, c.nupsi.y, 1e-3f);
        EXPECT_TRUE (f.mixer().isTrackActive (0));

        expectGesturesAroundWrites (host.log);
    }
}

TEST (MixerPad, ADisabledPadIgnoresTheMouseAndShowsNoFaders)
{
    WidgetWiringFixture f; // one voice in use: pads 1 to 3 disabled
    auto& pad = f.pad (1);
    ASSERT_FALSE (pad.isEnabled());
    EXPECT_NEAR (pad.getAlpha(), 0.5f, 0.01f);
    // Index 6 is voice 2's gain, as the end-to-end test's host write shows; 7 is watched with it.
    HostLog host (*f.processor, { 6, 7 });
    const auto before = pad.getNupsiPosition();

    testsupport::sendMouseDown (pad, { 75.0f, 0.0f });
    testsupport::sendMouseUp (pad, { 75.0f, 0.0f }, { 75.0f, 0.0f });
    // The tab's mouseEnter is called directly with an event on the disabled pad, and its faders
    // must still stay hidden.
    f.tabs.mixerTab.mouseEnter (testsupport::makeMouseEvent (pad, { 75.0f, 75.0f }));
    drainPostedMessages();

    EXPECT_EQ (pad.getNupsiPosition(), before);
    EXPECT_TRUE (host.log.empty());
    EXPECT_EQ (pad.getGainField().getText(), "-6.0 dB");
    EXPECT_FALSE (f.faders (1).isVisible());
}

TEST (MixerPad, ListenersAreCalledLastAddedFirstAndMayRemoveThemselves)
{
    // A bare pad without a processor; only its listener list is exercised.
    CtvrJCantorelStereoMixer pad (0);
    pad.setBounds (0, 0, 151, 151);
    std::vector<std::string> calls;
    RecordingPadListener a (calls, "a"), b (calls, "b"), c (calls, "c");
    pad.addVolumeChangeListener (&a);
    pad.addVolumeChangeListener (&b);
    pad.addVolumeChangeListener (&c);
    // The repeated add and the null add are expected to be ignored, since the expected calls name
    // three listeners at most.
    pad.addVolumeChangeListener (&b); // already there
    pad.addVolumeChangeListener (nullptr);
    c.removeOnMove = &pad;

    testsupport::sendMouseDown (pad, { 10.0f, 10.0f });
    testsupport::sendMouseUp (pad, { 10.0f, 10.0f }, { 10.0f, 10.0f });
    // This press and release without a drag yields started, two move rounds and ended. c, added
    // last, is called first and leaves during its first move, so the second move round and ended
    // reach only b and a.
    const std::vector<std::string> expected { "c started", "b started", "a started", "c moved", "b moved", "a moved",
                                              "b moved", "a moved", "b ended", "a ended" };
    EXPECT_EQ (calls, expected);
}

// ---- the gain fader and the entering rules --------------------------------------------------

TEST (MixerGainFader, RunsGainDbOnTheFaderScale)
{
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    auto& slider = f.faders (1).getGainSlider();
    auto gainDb = f.volume (1)->getGainDbParameter();

    // 0.8227 is faderPosition (0.0), so gain should settle at about 0 dB.
    slider.setValue (0.8227, juce::sendNotificationSync);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (gainDb->getValue()->getDouble()) < 0.01; }, 10000))
        << gainDb->getValue()->getDouble();

    SliderCounter counter;
    slider.addListener (&counter);
    // Writing the parameter must move the slider without notifying its listeners.
    gainDb->getValue()->setDouble (-20.0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (slider.getValue() - faderPosition (-20.0)) < 1e-5; }, 10000));
    drainPostedMessages();
    EXPECT_EQ (counter.count, 0) << "moved without notification";
    slider.removeListener (&counter);

    // A drag start makes the track active.
    f.mixer().setTrackActive (3, true);
    testsupport::sendMouseDown (slider, { 13.0f, 70.0f });
    testsupport::sendMouseUp (slider, { 13.0f, 70.0f }, { 13.0f, 70.0f });
    EXPECT_TRUE (f.mixer().isTrackActive (1));
}

TEST (MixerTab, EnteringAPadShowsOnlyItsFaders)
{
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    auto& tab = f.tabs.mixerTab;
    // The pads are visited out of order, so entering one pad must also hide the faders of the pad
    // entered before.
    for (int i : { 2, 0, 3 })
    {
        tab.mouseEnter (testsupport::makeMouseEvent (f.pad (i), { 70.0f, 70.0f }));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (f.faders (k).isVisible(), k == i) << i << " " << k;
    }
    // Entering the tab away from every pad hides all faders.
    tab.mouseEnter (testsupport::makeMouseEvent (tab, { 5.0f, 5.0f }));
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE (f.faders (k).isVisible()) << k;
}

// ---- solo across the tabs -------------------------------------------------------------------

TEST (SoloButtons, SoloIsExclusiveInTheMixerParametersAndBothTabs)
{
    WidgetWiringFixture f;

    // At count 1 pad 1 is disabled and its solo button ignores clicks.
    auto& disabledSolo = f.pad (1).getSoloMuteOverlay().getSoloButton();
    testsupport::sendClick (disabledSolo, { 6.0f, 6.0f });
    drainPostedMessages();
    EXPECT_FALSE (f.volume (1)->getSoloParameter()->getValue()->getBool());

    f.setVoiceCount (2);
    // Solo track 0 from the Voice Control tab, then track 1 from the Mixer tab; exclusive solo
    // must clear track 0.
    testsupport::sendClick (f.column (0).getSoloMuteOverlay().getSoloButton(), { 6.0f, 6.0f });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackSoloed (0); }, 10000));

    testsupport::sendClick (f.pad (1).getSoloMuteOverlay().getSoloButton(), { 6.0f, 6.0f });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackSoloed (1); }, 10000));
    drainPostedMessages();

    // The mixer, the solo parameters and the buttons in both tabs must agree that only track 1 is
    // soloed.
    for (int t = 0; t < 4; ++t)
    {
        const bool soloed = t == 1;
        EXPECT_EQ (f.mixer().isTrackSoloed (t), soloed) << t;
        EXPECT_EQ (f.volume (t)->getSoloParameter()->getValue()->getBool(), soloed) << t;
        EXPECT_EQ (f.pad (t).getSoloMuteOverlay().getSoloButton().getToggleState(), soloed) << t;
        EXPECT_EQ (f.column (t).getSoloMuteOverlay().getSoloButton().getToggleState(), soloed) << t;
    }

    // Mute is a plain toggle, also shown in both tabs.
    testsupport::sendClick (f.column (1).getSoloMuteOverlay().getMuteButton(), { 6.0f, 6.0f });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.mixer().isTrackMuted (1); }, 10000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.pad (1).getSoloMuteOverlay().getMuteButton().getToggleState(); }, 10000));
}

// ---- the voice count ------------------------------------------------------------------------

TEST (VoiceCount, EnablesThePadsAndColumnsOfTheVoicesInUse)
{
    WidgetWiringFixture f;
    auto enabledPads = [&] { std::vector<bool> v; for (int i = 0; i < 4; ++i) v.push_back (f.pad (i).isEnabled()); return v; };
    auto enabledColumns = [&] { std::vector<bool> v; for (int i = 0; i < 4; ++i) v.push_back (f.column (i).isEnabled()); return v; };

    const std::vector<bool> one { true, false, false, false }, all (4, true), two { true, true, false, false };
    EXPECT_EQ (enabledPads(), one) << "right after construction";
    EXPECT_EQ (enabledColumns(), one);

    f.setVoiceCount (4);
    EXPECT_EQ (enabledPads(), all);
    EXPECT_EQ (enabledColumns(), all);

    // With track 0 active, column alphas split three ways (active 1.0, other enabled 0.85,
    // disabled 0.5); pad alphas only split enabled 1.0 from disabled 0.5.
    f.mixer().setTrackActive (0, true);
    f.setVoiceCount (2);
    EXPECT_EQ (enabledPads(), two);
    EXPECT_EQ (enabledColumns(), two);
    const float padAlphas[] = { 1.0f, 1.0f, 0.5f, 0.5f };
    const float columnAlphas[] = { 1.0f, 0.85f, 0.5f, 0.5f };
    for (int i = 0; i < 4; ++i)
    {
        // Alphas are kept in eight bits.
        EXPECT_NEAR (f.pad (i).getAlpha(), padAlphas[i], 0.01f) << i;
        EXPECT_NEAR (f.column (i).getAlpha(), columnAlphas[i], 0.01f) << i;
    }

    // The active track's column is the light one.
    f.mixer().setTrackActive (1, true);
    // Compared exactly, because 1.0 survives the eight-bit storage; the message loop runs until
    // the change arrives.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f.column (1).getAlpha() == 1.0f; }));
    EXPECT_NEAR (f.column (0).getAlpha(), 0.85f, 0.01f);

    f.setVoiceCount (1);
    EXPECT_EQ (enabledPads(), one);
    EXPECT_TRUE (f.column (0).isEnabled()) << "voice 0 stays enabled";
}

// ---- the meters -----------------------------------------------------------------------------

TEST (MixerMeters, LevelsOnTheFaderScale)
{
    // Level 1 (0 dB) maps to 0.8227; 10 (+20 dB) clamps to 1; 0.001 (-60 dB) is below -40 and
    // clamps to 0. Zero, negative and NaN levels also give 0.
    const struct
    {
        float level, position;
    } cases[] = { { 1.0f, 0.8227f },
                  { 0.5f, faderPosition (20.0 * std::log10 (0.5)) },
                  { 10.0f, 1.0f },
                  { 0.001f, 0.0f },
                  { 0.0f, 0.0f },
                  { -1.0f, 0.0f },
                  { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (MixerMeterUpdateTimer::levelToPosition (c.level), c.position, 1e-4f) << c.level;
}

TEST (MixerMeters, PlayingShowsTheTrackLevelsAndStoppedTheyFall)
{
    WidgetWiringFixture f;
    auto& mixer = f.mixer();
    auto* voice = new testsupport::TestVoice();
    voice->level = 1.0f;
    mixer.addSourceToTrack (voice, 0, false, true);
    mixer.prepareToPlay (256, 44100.0);
    juce::AudioSampleBuffer buffer (2, 256);
    mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
    // One 256-sample block from a voice at level 1 makes track 0's level read 1.
    ASSERT_NEAR (mixer.getTrackLevel (0, 0), 1.0f, 1e-5f);

    auto& timer = f.widgets->getMeterTimer();
    f.processor->getTransport().start (false);
    ASSERT_TRUE (f.processor->getTransport().isPlaying());
    // Called directly instead of waiting, so each call is exactly one tick.
    timer.timerCallback();
    EXPECT_NEAR (f.pad (0).getLeftLevel(), 0.8227f, 1e-3f);
    EXPECT_NEAR (f.pad (0).getRightLevel(), 0.8227f, 1e-3f);
    EXPECT_EQ (f.pad (1).getLeftLevel(), 0.0f) << "a silent track";

    f.processor->getTransport().stop (false);
    // With the transport stopped, each tick multiplies the shown level by 0.9: 0.8227, then
    // 0.7404, then 0.6664, and so on.
    float expected = f.pad (0).getLeftLevel();
    for (int tick = 0; tick < 5; ++tick)
    {
        timer.timerCallback();
        expected *= 0.9f;
        EXPECT_NEAR (f.pad (0).getLeftLevel(), expected, 1e-5f) << tick;
    }

    // Fallen with the transport stopped, the meters only look now and then whether playback has
    // started; its start brings them back to their pace at once.
    EXPECT_EQ (timer.getTimerInterval(), MixerMeterUpdateTimer::activeIntervalMs);
    // Ticks until the interval switches to the resting one, capped at 200 so a timer that never
    // rests fails instead of looping.
    for (int tick = 0; tick < 200 && timer.getTimerInterval() == MixerMeterUpdateTimer::activeIntervalMs; ++tick)
        timer.timerCallback();
    EXPECT_EQ (timer.getTimerInterval(), MixerMeterUpdateTimer::restingIntervalMs);
    EXPECT_LE (f.pad (0).getLeftLevel(), 0.01f);
    f.processor->getTransport().start (true);
    // Playback must restore the active interval through the message loop alone, without a manual
    // tick.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return timer.getTimerInterval() == MixerMeterUpdateTimer::activeIntervalMs; }, 10000));
    f.processor->getTransport().stop (true);
}

// ---- bindings of the Voice Control tab ------------------------------------------------------

TEST (VoiceControlTab, SlidersAndFieldsEditTheSameParameter)
{
    WidgetWiringFixture f;
    f.setVoiceCount (4);
    auto& tune = f.column (0).getSliderContainer (0);
    auto tuneValue = f.detail (0)->getTuneParameter()->getValue();

    // 0.25 must show as "25%"; typing 50 and pressing return must set 0.5 and move the slider
    // there.
    tune.getSlider().setValue (0.25, juce::sendNotificationSync);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tune.getValueField().getText() == "25%"; }, 10000))
        << tune.getValueField().getText();
    EXPECT_NEAR (tuneValue->getDouble(), 0.25, 1e-6);

    tune.getValueField().setText ("50", false);
    testsupport::sendKey (tune.getValueField(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (tuneValue->getDouble() - 0.5) < 1e-6; }, 10000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tune.getSlider().getValue() == 0.5; }, 10000));

    auto& shape = f.column (2).getSliderContainer (3);
    // Column 2's fourth field accepts -2 and redisplays it as "-2.0st".
    shape.getValueField().setText ("-2", false);
    testsupport::sendKey (shape.getValueField(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (f.detail (2)->getShapeParameter()->getValue()->getDouble() + 2.0) < 1e-5; }, 10000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shape.getValueField().getText() == "-2.0st"; }, 10000));
}

// ---- the processor end to end ---------------------------------------------------------------

TEST (WidgetWiringEndToEnd, HostWritesMovePadsAndPadDragsReachTheHostAndTheState)
{
    // Declared outside the block so the saved state outlives the first fixture.
    juce::MemoryBlock saved;
    {
        WidgetWiringFixture f;
        f.setVoiceCount (4);
        // The host value is linear over 42 dB from -40, so 20/42 reads -20 dB; the nupsi y is 1
        // minus the fader position for that value.
        f.processor->getHostParameter (6)->setValue (20.0f / 42.0f); // Voice 2-Gain, -20 dB
        EXPECT_TRUE (runMessageLoopUntil ([&] { return f.pad (1).getGainField().getText() == "-20.0 dB"; }, 10000))
            << f.pad (1).getGainField().getText();
        EXPECT_NEAR (f.pad (1).getNupsiPosition().y, 1.0f - faderPosition (-20.0), 1e-4f);

        HostLog host (*f.processor, { 0, 1 });
        // A click at (40, 100) with no drag must still write gain and pan inside gestures.
        testsupport::sendMouseDown (f.pad (0), { 40.0f, 100.0f });
        testsupport::sendMouseUp (f.pad (0), { 40.0f, 100.0f }, { 40.0f, 100.0f });
        expectGesturesAroundWrites (host.log);
        drainPostedMessages();
        f.processor->getStateInformation (saved);
    }

    WidgetWiringFixture second;
    second.setVoiceCount (4);
    // A fresh processor restores the saved state; voice 2's -20 dB and voice 1's clicked position
    // must both come back.
    second.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return second.pad (1).getGainField().getText() == "-20.0 dB"; }, 10000));
    // (40, 100) on the pad: x = 31/133, y = 91/133.
    const double gain0 = -40.0 + 42.0 * std::pow (1.0 - 91.0 / 133.0, 0.25);
    EXPECT_TRUE (runMessageLoopUntil (
        [&] { return std::abs (second.volume (0)->getGainDbParameter()->getValue()->getDouble() - gain0) < 0.05; }, 10000));
    EXPECT_EQ (second.pad (0).getPanField().getText(), "53L");
    EXPECT_NEAR (second.pad (0).getNupsiPosition().x, 31.0f / 133.0f, 0.01f);
}

TEST (WidgetWiringLifetime, StateBytesUnchangedAndTakenDownCleanlyAfterUse)
{
    WidgetWiringFixture f;
    juce::MemoryBlock block;
    f.processor->getStateInformation (block);
    const auto textSize = std::strlen (goldenNewProcessorState);
    // The state is an 8-byte prefix, then text that must equal the golden state, then one trailing
    // byte.
    ASSERT_EQ (block.getSize(), 8 + textSize + 1);
    EXPECT_EQ (std::string ((const char*) block.getData() + 8, textSize), std::string (goldenNewProcessorState));

    // Gestures, a running meter timer, then the processor goes with the tabs still there.
    f.setVoiceCount (4);
    testsupport::sendMouseDown (f.pad (2), { 30.0f, 30.0f });
    testsupport::sendMouseDrag (f.pad (2), { 30.0f, 30.0f }, { 90.0f, 50.0f });
    testsupport::sendMouseUp (f.pad (2), { 30.0f, 30.0f }, { 90.0f, 50.0f });
    f.faders (3).getGainSlider().setValue (0.3, juce::sendNotificationSync);
    f.column (1).getSliderContainer (2).getSlider().setValue (0.4, juce::sendNotificationSync);
    ASSERT_TRUE (f.widgets->getMeterTimer().isTimerRunning());
    // Destroys the processor while the widgets stay; the widgets are then used again with nothing
    // bound, and the test passes if nothing fails.
    f.processor.reset();
    drainPostedMessages();
    // The widgets stay usable and unbound.
    testsupport::sendMouseDown (f.pad (2), { 30.0f, 30.0f });
    testsupport::sendMouseUp (f.pad (2), { 30.0f, 30.0f }, { 30.0f, 30.0f });
    f.faders (3).getGainSlider().setValue (0.7, juce::sendNotificationSync);
    drainPostedMessages();
}
