/*
 * Tests for the voice settings: the detail and volume parameter sets, their text in both
 * directions, the decibel view of the gain and the fader curve. They also cover the wiring that
 * builds one volume set and one detail set per mixer track and keeps those sets and the mixer in
 * step. The fixture gives the manager one current mixer with tracks 0 to 3, so the wiring finds
 * four tracks.
 */
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Shortcuts to a parameter's value as shown text and as a number.
juce::String textOf (const tvrControllableAPI::ParameterDef::Ptr& p) { return p->getValue()->getText(); }
double valueOf (const tvrControllableAPI::ParameterDef::Ptr& p) { return p->getValue()->getDouble(); }

struct MixerFixture : public ::testing::Test
{
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;

    void SetUp() override
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        // Makes sure track 3 exists, so tracks 0 to 3 are all present.
        mixer->ensureTrack (3);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
    }
};

using VoiceWiring = MixerFixture;
} // namespace

TEST (VoiceSettings, DetailTextsBothWays)
{
    CtvrJCantorelDetailSettings::Ptr settings (new CtvrJCantorelDetailSettings());
    EXPECT_EQ (textOf (settings->getTuneParameter()), "0%");
    EXPECT_EQ (textOf (settings->getDriftParameter()), "100%");
    EXPECT_EQ (textOf (settings->getTimingParameter()), "0.00");
    EXPECT_EQ (textOf (settings->getShapeParameter()), "0.0st");
    // Four detail parameters: tune, drift, timing and shape.
    EXPECT_EQ (settings->getParameters().size(), 4);

    settings->getTimingParameter()->getValue()->setDouble (-0.5);
    EXPECT_EQ (textOf (settings->getTimingParameter()), "-0.50");
    settings->getShapeParameter()->getValue()->setDouble (2.0);
    EXPECT_EQ (textOf (settings->getShapeParameter()), "+2.0st");

    settings->getTuneParameter()->getValue()->setText ("50");
    // Text is read as a percentage, so "50" becomes 0.5.
    EXPECT_DOUBLE_EQ (valueOf (settings->getTuneParameter()), 0.5);
    settings->getShapeParameter()->getValue()->setText ("-9");
    EXPECT_DOUBLE_EQ (valueOf (settings->getShapeParameter()), -6.0) << "clamped by the parameter";
}

TEST (VoiceSettings, GainInDecibels)
{
    CtvrJCantorelVolumeSettings::Ptr settings (new CtvrJCantorelVolumeSettings());
    auto gain = settings->getGainParameter();
    auto gainDb = settings->getGainDbParameter();
    EXPECT_EQ (textOf (gainDb), "0.0 dB");
    // The decibel view is transient while the linear gain is not, so only the gain is stored; the
    // state test checks this.
    EXPECT_TRUE (gainDb->isTransient());
    EXPECT_FALSE (gain->isTransient());

    gainDb->getValue()->setDouble (-40.0);
    // The bottom of the range, -40 dB, shows as -inf and sets the linear gain to exactly 0.
    EXPECT_EQ (textOf (gainDb), "-inf dB");
    EXPECT_EQ (valueOf (gain), 0.0);

    gainDb->getValue()->setText ("6");
    // "6" is above the +2 dB maximum and is clamped to it, so the linear gain becomes 10^(2/20),
    // about 1.2589.
    EXPECT_EQ (textOf (gainDb), "+2.0 dB");
    EXPECT_NEAR (valueOf (gain), 1.2589254117941673, 1e-9);

    gainDb->getValue()->setText ("-inf");
    EXPECT_EQ (valueOf (gain), 0.0);
    EXPECT_NEAR (gainDb->getMaximum()->getDouble(), 2.0, 1e-9);
    EXPECT_NEAR (gainDb->getMinimum()->getDouble(), -40.0, 1e-9);
}

TEST (VoiceSettings, PanParameterSnapsAndShows)
{
    CtvrJCantorelVolumeSettings::Ptr settings (new CtvrJCantorelVolumeSettings());
    auto pan = settings->getPanParameter();
    pan->getValue()->setDouble (-0.66);
    // Negative pan is left, shown as a percentage followed by L.
    EXPECT_EQ (textOf (pan), "66L");
    pan->getValue()->setDouble (0.02);
    // Values this close to the centre snap to 0.
    EXPECT_EQ (valueOf (pan), 0.0);
    pan->getValue()->setText ("30L");
    EXPECT_DOUBLE_EQ (valueOf (pan), -0.3);
}

TEST (VoiceSettings, FaderScale)
{
    const CtvrJCantorelVolumeSettings::GainMixerNormalizer normalizer;
    const struct
    {
        double db;
        float position;
    } cases[] = { { 0.0, 0.8227f }, { -6.0, 0.4295f }, { -40.0, 0.0f }, { 2.0, 1.0f } };
    // The curve maps -40 to 2 dB onto 0 to 1 but is not linear: a straight line would put 0 dB at
    // 40 / 42, about 0.952, not 0.8227. Round trips may be off by up to 0.02 dB.
    for (const auto& c : cases)
    {
        EXPECT_NEAR (normalizer.toNormalized (c.db, -40.0, 2.0), c.position, 1e-3) << c.db;
        EXPECT_NEAR (normalizer.fromNormalized (c.position, -40.0, 2.0), c.db, 0.02) << c.db;
    }
}

TEST_F (VoiceWiring, DefaultMixReachesTheMixer)
{
    CtvrJCantorelControllableWiring wiring (&manager);
    ASSERT_EQ (wiring.getNumTracks(), 4);
    // Indices outside 0 to 3 give no settings.
    EXPECT_EQ (wiring.getVolumeSettings (4), nullptr);
    EXPECT_EQ (wiring.getDetailSettings (-1), nullptr);

    const double gainsDb[] = { 0.0, -6.0, -6.0, -6.0 };
    const double pans[] = { 0.0, -0.66, 0.66, 0.0 };
    for (int t = 0; t < 4; ++t)
    {
        auto volume = wiring.getVolumeSettings (t);
        EXPECT_NEAR (valueOf (volume->getGainDbParameter()), gainsDb[t], 1e-5) << t; // the power runs in single precision
        EXPECT_DOUBLE_EQ (valueOf (volume->getPanParameter()), pans[t]) << t;
        // The mixer receives linear gain, so -6 dB arrives as 10^(-6/20), about 0.501.
        EXPECT_NEAR (mixer->getTrackVolume (t), std::pow (10.0, gainsDb[t] / 20.0), 1e-6) << t;
        EXPECT_FLOAT_EQ (mixer->getTrackPan (t), (float) pans[t]) << t;
    }
}

TEST_F (VoiceWiring, StateHoldsEightControllablesWithoutTheDecibelView)
{
    CtvrJCantorelControllableWiring wiring (&manager);
    const auto state = wiring.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "state");

    juce::StringArray prefixes;
    for (auto* c : state->getChildIterator())
    {
        prefixes.add (c->getStringAttribute ("prefix"));
        for (auto* p : c->getChildIterator())
            EXPECT_NE (p->getStringAttribute ("name"), "gainDb");
    }
    // Volume sets for all four tracks come first and detail sets follow, so child 2 is
    // track2.volume.
    EXPECT_EQ (prefixes.joinIntoString (" "), "track0.volume track1.volume track2.volume track3.volume "
                                               "track0.detail track1.detail track2.detail track3.detail");

    // A restored state reaches the mixer through the same listeners.
    state->getChildElement (2)->getChildElement (0)->setAttribute ("value", "0.25");
    CtvrJCantorelControllableWiring other (&manager);
    other.restoreStateFromXml (*state);
    // Child 0 of track2.volume is the linear gain, so the edited 0.25 comes back as the gain.
    EXPECT_DOUBLE_EQ (valueOf (other.getVolumeSettings (2)->getGainParameter()), 0.25);
    EXPECT_FLOAT_EQ (mixer->getTrackVolume (2), 0.25f);
}

TEST_F (VoiceWiring, SoloIsExclusiveInTheMixerAndTheParameters)
{
    CtvrJCantorelControllableWiring wiring (&manager);
    auto solo = [&] (int t) { return wiring.getVolumeSettings (t)->getSoloParameter(); };

    solo (1)->getValue()->setBool (true);
    EXPECT_TRUE (mixer->isTrackSoloed (1));

    // Soloing track 2 clears the solo on track 1 in both the mixer and the parameter, so at most
    // one track is soloed.
    solo (2)->getValue()->setBool (true);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (mixer->isTrackSoloed (t), t == 2) << t;
        EXPECT_EQ (solo (t)->getValue()->getBool(), t == 2) << t;
    }

    wiring.getVolumeSettings (3)->getMuteParameter()->getValue()->setBool (true);
    EXPECT_TRUE (mixer->isTrackMuted (3));
}
