/*
 * Tests for the positionable mixer. Voices on numbered tracks are rendered by getNextAudioBlock
 * into a stereo mix with per-track volume, pan, mute and solo, plus optional pre-gain channel
 * pairs per track. Further tests cover track bookkeeping (add, remove, swap, activation,
 * visibility), ownership of added voices, how a voice added with trimming cuts others on its
 * track, and the XML round trip. The tests treat a TestVoice as a constant level, so each expected
 * sample is a level times gains.
 */
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>

using testsupport::TestVoice;

namespace
{
// Sample rate and block size used by every prepared mixer here.
constexpr double rate = 44100.0;
constexpr int block = 512;

struct ChangeCounter : public juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// The right channel carries level × rightScale, as the pair test shows: 0.1 and 2 give 0.2.
TestVoice* voiceWithLevel (float level, float rightScale = 1.0f)
{
    auto* v = new TestVoice();
    v->level = level;
    v->rightScale = rightScale;
    return v;
}

// Renders one block into a buffer of the given channel count pre-filled with garbage.
juce::AudioSampleBuffer render (CtvrJPositionableMixerAudioSource& mixer, int channels, int n = block)
{
    juce::AudioSampleBuffer buffer (channels, n);

    // The 9.0 fill exposes any sample the mixer leaves unwritten; the empty-mixer test relies on
    // it to show clearing.
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 9.0f, n);

    mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
    return buffer;
}

// Both the minimum and the maximum of the channel must lie within 1e-5 of the value, so the whole
// block equals that constant.
void expectConstant (const juce::AudioSampleBuffer& b, int ch, float value, const char* what)
{
    const auto range = b.findMinMax (ch, 0, b.getNumSamples());
    EXPECT_NEAR (range.getStart(), value, 1e-5f) << what << " channel " << ch;
    EXPECT_NEAR (range.getEnd(), value, 1e-5f) << what << " channel " << ch;
}
} // namespace

// The cases fit gains of volume × √(1 − pan) on the left and volume × √(1 + pan) on the right. Pan
// 0.5 gives √0.5 ≈ 0.7071 and √1.5 ≈ 1.2247, pan −1 gives √2 and 0, and centre gives 1 on both.
TEST (Mixer, PanLawAndVolume)
{
    struct Case { float volume, pan, left, right; };
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 1.0f },
        { 1.0f, -1.0f, std::sqrt (2.0f), 0.0f },
        { 1.0f, 0.5f, 0.70710678f, 1.22474487f },
        { 0.5f, 1.0f, 0.0f, 0.5f * std::sqrt (2.0f) },
        { 0.25f, 0.0f, 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        // Voice 0 renders into the output and voice 1 through the temporary buffer: both paths.
        for (int voices = 1; voices <= 2; ++voices)
        {
            CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
            mixer.prepareToPlay (block, rate);

            // The 0.4 is split across the voices, so the summed mix is the same for one voice or
            // two.
            for (int i = 0; i < voices; ++i)
                mixer.addSourceToTrack (voiceWithLevel (0.4f / (float) voices), 0, false, true);

            mixer.setTrackVolume (0, c.volume);
            mixer.setTrackPan (0, c.pan);
            const auto out = render (mixer, 2);

            expectConstant (out, 0, 0.4f * c.left, "left");
            expectConstant (out, 1, 0.4f * c.right, "right");

            // Only a single voice at unity and centre must come out bit-exact; the other cases
            // compare within tolerance.
            if (c.volume == 1.0f && c.pan == 0.0f && voices == 1)
            {
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (out.getSample (ch, 17), 0.4f) << "centre at unity is bit-exact";
            }

            // Levels are per-channel peaks after gain, the loudest voice of the track.
            const float perVoice = 0.4f / (float) voices;
            // With two voices at 0.2 each, the track level is 0.2 times the gain, not the 0.4 of
            // the mix. Channel −1 gives the larger of the two channels.
            EXPECT_NEAR (mixer.getTrackLevel (0, 0), perVoice * c.left, 1e-5f);
            EXPECT_NEAR (mixer.getTrackLevel (0, 1), perVoice * c.right, 1e-5f);
            EXPECT_NEAR (mixer.getTrackLevel (0, -1), perVoice * std::max (c.left, c.right), 1e-5f);
        }
    }
}

// The track levels 0.1, 0.02 and 0.004 add without colliding digits, so 0.124 means all three
// sound and any other sum names the tracks that do.
TEST (Mixer, MuteAndSolo)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.prepareToPlay (block, rate);
    mixer.ensureTrack (2);
    // Distinct levels per track so the mix tells which tracks sound.
    mixer.addSourceToTrack (voiceWithLevel (0.1f), 0, false, true);
    mixer.addSourceToTrack (voiceWithLevel (0.02f), 1, false, true);
    mixer.addSourceToTrack (voiceWithLevel (0.004f), 2, false, true);

    struct Case { const char* what; int mutedMask; int soloTrack; float expected; };
    const Case cases[] = {
        { "nothing", 0, -1, 0.124f },
        { "track 0 muted", 1, -1, 0.024f },
        { "muted soloed track still sounds", 1, 0, 0.1f },
        { "solo silences the others, muted or not", 2 | 4, 1, 0.02f },
        { "solo on an unmuted track", 0, 2, 0.004f },
    };

    for (const auto& c : cases)
    {
        // Bit t of the mask mutes track t. All solos are cleared first, because mute and solo
        // persist from the previous case.
        for (int t = 0; t < 3; ++t)
            mixer.setTrackMuted (t, (c.mutedMask >> t) & 1);

        for (int t = 0; t < 3; ++t)
            mixer.setTrackSoloed (t, false);

        if (c.soloTrack >= 0)
            mixer.setTrackSoloed (c.soloTrack, true);

        const auto out = render (mixer, 2);
        expectConstant (out, 0, c.expected, c.what);
        expectConstant (out, 1, c.expected, c.what);
    }

    // Soloing track 2 takes the solo away from track 1.
    mixer.setTrackSoloed (1, true);
    mixer.setTrackSoloed (2, true);
    EXPECT_FALSE (mixer.isTrackSoloed (1)) << "at most one track is soloed";
    EXPECT_TRUE (mixer.isAnyTrackSoloed());
}

// With multi-track output on, track t also writes to channels 2 + 2t and 3 + 2t, before volume and
// pan, but only when both channels exist. Track 0 needs more than 3 channels, track 1 more than 5.
TEST (Mixer, PerTrackPairsCarrySignalBeforeGainWhenBufferHasRoom)
{
    for (int channels : { 2, 4, 5, 6, 10 })
    {
        CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
        mixer.prepareToPlay (block, rate);
        mixer.setMultiTrackOutputEnabled (true);
        mixer.ensureTrack (1);
        mixer.addSourceToTrack (voiceWithLevel (0.1f, 2.0f), 0, false, true);
        mixer.addSourceToTrack (voiceWithLevel (0.05f), 1, false, true);
        mixer.addSourceToTrack (voiceWithLevel (0.01f), 1, false, true); // voices of one track add up
        mixer.setTrackVolume (0, 0.5f);
        mixer.setTrackPan (0, -1.0f);
        mixer.setTrackVolume (1, 2.0f);

        const auto out = render (mixer, channels);
        // With 5 channels, channel 4 exists but track 1's pair does not fit, so channel 4 stays 0.
        const bool track0Pair = channels > 3, track1Pair = channels > 5;

        if (channels > 2)
        {
            // Track 0's pair carries 0.1 left and 0.2 right: its voice is not scaled by the 0.5
            // volume or the hard-left pan.
            expectConstant (out, 2, track0Pair ? 0.1f : 0.0f, "track 0 left pair");
            expectConstant (out, 3, track0Pair ? 0.2f : 0.0f, "track 0 right pair");
        }

        if (channels > 4)
            expectConstant (out, 4, track1Pair ? 0.06f : 0.0f, "track 1 left pair");

        if (channels > 5)
            expectConstant (out, 5, track1Pair ? 0.06f : 0.0f, "track 1 right pair");

        for (int ch = 6; ch < channels; ++ch)
            expectConstant (out, ch, 0.0f, "unused channel");

        // Mix: track 0 panned hard left at 0.5, track 1 centred at 2.
        expectConstant (out, 0, 0.1f * 0.5f * std::sqrt (2.0f) + 0.06f * 2.0f, "mix");
        // Left is 0.1 × 0.5 × √2 ≈ 0.0707 from track 0 plus 0.06 × 2 = 0.12 from track 1. Right
        // gets only the 0.12, since track 0's right gain is 0 at pan −1.
        expectConstant (out, 1, 0.06f * 2.0f, "mix");
    }
}

// Muting stops a track's pair as well as its share of the mix, and its meter reads 0.
TEST (Mixer, PerTrackPairsCarryNothingOfSilencedVoices)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.prepareToPlay (block, rate);
    mixer.setMultiTrackOutputEnabled (true);
    mixer.ensureTrack (1);
    mixer.addSourceToTrack (voiceWithLevel (0.1f), 0, false, true);
    mixer.addSourceToTrack (voiceWithLevel (0.2f), 1, false, true);
    mixer.setTrackMuted (0, true);
    mixer.setTrackMuted (1, true);

    const auto out = render (mixer, 6);

    for (int ch = 0; ch < 6; ++ch)
        expectConstant (out, ch, 0.0f, "muted");

    EXPECT_EQ (mixer.getTrackLevel (0, -1), 0.0f);
    EXPECT_EQ (mixer.getTrackLevel (1, -1), 0.0f);
}

TEST (Mixer, EmptyMixerClearsAndFixedTotalLength)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.prepareToPlay (block, rate);
    // Four channels prefilled with 9 must all come back 0 when there are no voices.
    const auto out = render (mixer, 4);

    for (int ch = 0; ch < 4; ++ch)
        expectConstant (out, ch, 0.0f, "empty");

    // The total length is the fixed endlessLength whatever the voices; track −1 with no voices has
    // length 0.
    EXPECT_EQ (mixer.getTotalLength(), CtvrJPositionableMixerAudioSource::endlessLength);
    EXPECT_EQ (mixer.getTrackLength (-1), 0);
}

TEST (Mixer, ReadPositionReachesVoicesAndAdvances)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.prepareToPlay (block, rate);
    auto* early = new TestVoice();
    mixer.addSourceToTrack (early, 0, false, true);

    // One block of 512 read from 1000 leaves both the mixer and the voice at 1512.
    mixer.setNextReadPosition (1000);
    render (mixer, 2);
    EXPECT_EQ (mixer.getNextReadPosition(), 1000 + block);
    EXPECT_EQ (early->position, 1000 + block);

    // A voice added to a prepared mixer is prepared and positioned before it is listed.
    auto* late = new TestVoice();
    // The late voice is prepared once with the block size and placed at 1512 when it is added.
    mixer.addSourceToTrack (late, 0, false, true);
    EXPECT_EQ (late->prepareCount, 1);
    EXPECT_EQ (late->lastPreparedBlock, block);
    EXPECT_EQ (late->position, 1000 + block);
}

TEST (Mixer, AVoiceAddedBesideAPreparationPlaysAtTheRateInForce)
{
    // The host prepares the mixer at a new rate on its own thread while the message thread adds
    // a voice: here, just as the voice is being prepared at the old rate, before it is listed.
    struct RateVoice : TestVoice
    {
        // On its first preparation, this voice runs a re-preparation of the mixer at 256 samples
        // and 48000 Hz on another thread and waits for it, so the rate changes while the voice is
        // still being added. std::exchange makes this happen once, so a later preparation does not
        // start another.
        void prepareToPlay (int samplesPerBlock, double sampleRate) override
        {
            TestVoice::prepareToPlay (samplesPerBlock, sampleRate);
            preparedRate = sampleRate;
            if (std::exchange (firstPreparation, false))
                std::thread ([this] { mixer->prepareToPlay (256, 48000.0); }).join();
        }
        CtvrJPositionableMixerAudioSource* mixer = nullptr;
        bool firstPreparation = true;
        double preparedRate = 0.0;
    };

    for (const bool inserted : { false, true })
    {
        SCOPED_TRACE (inserted ? "inserted" : "added");
        CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
        mixer.prepareToPlay (block, rate);
        auto* voice = new RateVoice();
        voice->mixer = &mixer;
        if (inserted)
            mixer.insertSource (voice, 0, 0, true);
        else
            mixer.addSourceToTrack (voice, 0, false, true);

        // After the add returns, the voice must have been prepared last at the new rate and block
        // size, on both the add path and the insert path.
        ASSERT_EQ (mixer.getNumSources(), 1);
        EXPECT_EQ (mixer.getSampleRate(), 48000.0);
        EXPECT_EQ (voice->preparedRate, 48000.0);
        EXPECT_EQ (voice->lastPreparedBlock, 256);
    }
}

TEST (Mixer, TrackActivationAndChangeMessages)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    ChangeCounter counter;
    mixer.addChangeListener (&counter);

    auto activeCount = [&] {
        int n = 0;

        for (int t = 0; t < mixer.getNumTracks(); ++t)
            n += mixer.isTrackActive (t) ? 1 : 0;

        return n;
    };

    // A new mixer has one track, named from 1.
    EXPECT_EQ (mixer.getNumTracks(), 1);
    EXPECT_EQ (mixer.getTrackName (0), "Track 1");

    // Each added track becomes the active one, so after two adds only track 2 is active.
    mixer.addTrack();
    mixer.addTrack();
    EXPECT_EQ (mixer.getTrackName (2), "Track 3");
    EXPECT_EQ (activeCount(), 1);
    EXPECT_TRUE (mixer.isTrackActive (2));

    mixer.setTrackActive (0, true);
    EXPECT_EQ (activeCount(), 1);
    EXPECT_TRUE (mixer.isTrackActive (0));
    EXPECT_EQ (mixer.getActiveTrack(), 0);

    // Deactivating the active track leaves no track active.
    mixer.setTrackActive (0, false);
    EXPECT_EQ (activeCount(), 0);

    ASSERT_TRUE (testsupport::drainPostedMessages());
    counter.count = 0;
    // Soloing posts no change message, while the activation below does.
    mixer.setTrackSoloed (1, true);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (counter.count, 0) << "solo sends no change message";

    mixer.setTrackActive (1, true);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return counter.count > 0; }));

    mixer.removeChangeListener (&counter);
}

TEST (Mixer, SoloFollowsActivationAndShowOnlyActive)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.ensureTrack (2);
    // Soloing track 0 activates it, and activating track 2 moves the solo to track 2. With only
    // active tracks shown, tracks 0 and 1 are hidden.
    mixer.setSoloFollowsActivation (true);
    mixer.setShowOnlyActive (true);

    mixer.setTrackSoloed (0, true);
    EXPECT_TRUE (mixer.isTrackActive (0));

    mixer.setTrackActive (2, true);
    EXPECT_TRUE (mixer.isTrackSoloed (2));
    EXPECT_FALSE (mixer.isTrackSoloed (0));
    EXPECT_TRUE (mixer.isTrackVisible (2));
    EXPECT_FALSE (mixer.isTrackVisible (0));
    EXPECT_FALSE (mixer.isTrackVisible (1));
}

TEST (Mixer, PerTrackReadsPastListEndGiveDefaults)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::blue);
    // Out-of-range reads give defaults: volume 0, not visible, not muted, the colour passed to the
    // constructor, and level 0.
    EXPECT_EQ (mixer.getTrackVolume (5), 0.0f);
    EXPECT_FALSE (mixer.isTrackVisible (5));
    EXPECT_FALSE (mixer.isTrackMuted (-1));
    EXPECT_EQ (mixer.getTrackColour (5), juce::Colours::blue);
    EXPECT_EQ (mixer.getTrackLevel (7, -1), 0.0f);

    // A setter at the end of a list appends; past the end it changes nothing.
    mixer.setTrackVolume (1, 0.3f);
    // Index 1 equals the size of the volume list, so the setter appended.
    EXPECT_FLOAT_EQ (mixer.getTrackVolume (1), 0.3f);
    // Index 5 lies past the end of the pan list, so the setter is dropped.
    mixer.setTrackPan (5, 0.7f);
    EXPECT_EQ (mixer.getTrackPan (5), 0.0f);
    EXPECT_EQ (mixer.getNumTracks(), 2) << "the volume list sets the track count";
}

TEST (Mixer, RemoveTrackShiftsLaterVoicesDown)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.ensureTrack (2);
    mixer.setTrackName (0, "A");
    mixer.setTrackName (1, "B");
    mixer.setTrackName (2, "C");
    mixer.setTrackVolume (2, 0.25f);
    auto* onFirst = new TestVoice();
    auto* onRemoved = new TestVoice();
    auto* onLast = new TestVoice();
    mixer.addSourceToTrack (onFirst, 0, false, true);
    mixer.addSourceToTrack (onRemoved, 1, false, true);
    mixer.addSourceToTrack (onLast, 2, false, true);
    mixer.setTrackSoloed (1, true);

    // Track 1 goes, together with its voice. The voice on track 2 moves to track 1 with its name
    // and volume, and the solo ends because the soloed track is gone.
    mixer.removeTrack (1);

    EXPECT_EQ (mixer.getNumTracks(), 2);
    EXPECT_EQ (mixer.getNumSources(), 2);
    EXPECT_EQ (mixer.getTrackOfSource (onFirst), 0);
    EXPECT_EQ (mixer.getTrackOfSource (onLast), 1);
    EXPECT_EQ (mixer.getTrackName (1), "C");
    EXPECT_FLOAT_EQ (mixer.getTrackVolume (1), 0.25f);
    EXPECT_FALSE (mixer.isAnyTrackSoloed());

    // Two more removals take away every voice and leave one fresh track.
    mixer.removeTrack (0);
    mixer.removeTrack (0);
    EXPECT_EQ (mixer.getNumTracks(), 1) << "a fresh track replaces the last one";
    EXPECT_EQ (mixer.getNumSources(), 0);
}

TEST (Mixer, SwapTracksExchangesFieldsInsideListsAndActivatesB)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.ensureTrack (2);
    auto* a = new TestVoice();
    auto* b = new TestVoice();
    mixer.addSourceToTrack (a, 0, false, true);
    mixer.addSourceToTrack (b, 2, false, true);
    mixer.setTrackName (0, "Zero");
    mixer.setTrackName (2, "Two");
    mixer.setTrackVolume (0, 0.1f);
    mixer.setTrackVolume (2, 0.2f);
    mixer.setTrackPan (0, -0.5f);
    mixer.setTrackMuted (2, true);
    mixer.setTrackColour (0, juce::Colours::green);
    // Track 1 is made active before the swap.
    mixer.setTrackActive (1, true);

    // Everything tied to tracks 0 and 2 trades places. Activation moves to track 2, the second
    // argument, away from track 1.
    mixer.swapTracks (0, 2);

    EXPECT_EQ (mixer.getTrackOfSource (a), 2);
    EXPECT_EQ (mixer.getTrackOfSource (b), 0);
    EXPECT_EQ (mixer.getTrackName (0), "Two");
    EXPECT_EQ (mixer.getTrackName (2), "Zero");
    EXPECT_FLOAT_EQ (mixer.getTrackVolume (0), 0.2f);
    EXPECT_FLOAT_EQ (mixer.getTrackVolume (2), 0.1f);
    EXPECT_FLOAT_EQ (mixer.getTrackPan (2), -0.5f);
    EXPECT_TRUE (mixer.isTrackMuted (0));
    EXPECT_EQ (mixer.getTrackColour (2), juce::Colours::green);
    EXPECT_TRUE (mixer.isTrackActive (2));
    EXPECT_FALSE (mixer.isTrackActive (1));

    // An index outside the lists exchanges the voices but leaves the per-track values.
    mixer.swapTracks (0, 7);
    // b moves from track 0 to track 7, while track 0 keeps its volume of 0.2.
    EXPECT_EQ (mixer.getTrackOfSource (b), 7);
    EXPECT_FLOAT_EQ (mixer.getTrackVolume (0), 0.2f);
}

TEST (Mixer, AddRemoveAndOwnership)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    TestVoice notOwned;

    mixer.addSourceToTrack (&notOwned, 0, false, false);
    // Adding the same voice again, or adding a null voice, changes nothing, so one source stays
    // listed.
    mixer.addSourceToTrack (&notOwned, 0, false, false);
    mixer.addSourceToTrack (nullptr, 0, false, false);
    EXPECT_EQ (mixer.getNumSources(), 1);
    EXPECT_EQ (mixer.getMostRecentSource(), &notOwned);

    // A negative track appends a track for the voice, numbered by its list position.
    auto* own = new TestVoice();
    mixer.addSourceToTrack (own, -1, true, true);
    // Track −1 appends track 1 for the voice and makes it the active track.
    EXPECT_EQ (mixer.getTrackOfSource (own), 1);
    EXPECT_EQ (mixer.getActiveTrack(), 1);
    EXPECT_EQ (mixer.getNumTracks(), 2);
    EXPECT_EQ (mixer.getTrackName (1), "Track");

    auto* inserted = new TestVoice();
    // Inserted at list index 0, ahead of the other two voices.
    mixer.insertSource (inserted, 0, 1, true);
    EXPECT_EQ (mixer.getSource (0), inserted);

    mixer.moveSourceToTrack (inserted, 0);
    EXPECT_EQ (mixer.getTrackOfSource (inserted), 0);
    EXPECT_TRUE (mixer.isTrackActive (0));
    // Track 5 does not exist among the two tracks, so the voice stays on track 0.
    mixer.moveSourceToTrack (inserted, 5);
    EXPECT_EQ (mixer.getTrackOfSource (inserted), 0);

    // Removing by pointer leaves the other two voices.
    mixer.removeSource (inserted, true);
    EXPECT_EQ (mixer.getNumSources(), 2);

    // Removing all voices still leaves one track.
    mixer.removeAllSources();
    EXPECT_EQ (mixer.getNumSources(), 0);
    EXPECT_EQ (mixer.getNumTracks(), 1);
    // notOwned survives (it is a stack object); a later change must not reach the mixer.
    notOwned.setPlaybackOffset (3.0);
}

TEST (Mixer, SourceAtTimeAndTrackLength)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    // Ten seconds of file at offset 5 with a 1 s head cut sound from 6 s to 15 s, both ends
    // exclusive.
    auto* v = new TestVoice (10.0);
    v->setPlaybackOffset (5.0);
    v->setHeadCut (1.0);
    mixer.addSourceToTrack (v, 0, false, true);

    EXPECT_EQ (mixer.getSourceAtTime (5.5, 0), nullptr) << "inside the head cut";
    EXPECT_EQ (mixer.getSourceAtTime (6.0, 0), nullptr) << "the start is exclusive";
    // Track −1 searches every track.
    EXPECT_EQ (mixer.getSourceAtTime (6.5, -1), v);
    EXPECT_EQ (mixer.getSourceAtTime (15.0, 0), nullptr) << "the end is exclusive";
    EXPECT_EQ (mixer.getSourceAtTime (6.5, 1), nullptr);
    // The track length is where the voice ends: 15 s × 44100 = 661500 samples.
    EXPECT_EQ (mixer.getTrackLength (0), (juce::int64) (15.0 * rate));
    EXPECT_EQ (mixer.getTrackLength (-1), (juce::int64) (15.0 * rate));
    EXPECT_EQ (mixer.getTrackLength (1), 0);
}

TEST (Mixer, SharedSettingsReachVoices)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    auto* v = new TestVoice();
    mixer.addSourceToTrack (v, 0, false, true);

    mixer.setHostTempoSyncEnabled (true);
    // With sync on, tempo 60 reaches the voice as its external tempo and as a stretch factor of 2.
    mixer.setHostTempo (60.0f);
    EXPECT_TRUE (v->isTempoAdaptionEnabled());
    EXPECT_FLOAT_EQ (v->getExternalTempo(), 60.0f);
    EXPECT_FLOAT_EQ (v->getStretchFactor(), 2.0f);

    // A voice added later takes the current settings.
    auto* late = new TestVoice();
    mixer.addSourceToTrack (late, 0, false, true);
    EXPECT_FLOAT_EQ (late->getStretchFactor(), 2.0f);
}

//==============================================================================
namespace
{
// The audible span of a voice in seconds, from offset plus head cut to its end time.
struct Span
{
    double start, end;
};

Span spanOf (const CtvrJMovableStretchableAudioFormatReaderSource* v)
{
    return { v->getPlaybackOffset() + v->getHeadCut(), v->getEndTime() };
}

// A voice of the given file length placed at an offset in seconds, handed to the mixer to own.
TestVoice* placed (double offset, double fileSeconds)
{
    auto* v = new TestVoice (fileSeconds);
    v->setPlaybackOffset (offset);
    return v;
}
} // namespace

// outer covers 0–30 s. inner is added at 10–20 s with trimming on, so it cuts outer to 0–10 s, and
// a copy of outer takes 20–30 s, listed between the two. Neither original may be resized
// afterwards.
TEST (MixerOverlap, VoiceInsideAnotherSplitsIt)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    auto* outer = placed (0.0, 30.0);
    mixer.addSourceToTrack (outer, 0, false, true);
    auto* inner = placed (10.0, 10.0);
    mixer.addSourceToTrack (inner, 0, true, true);

    ASSERT_EQ (mixer.getNumSources(), 3);
    EXPECT_EQ (mixer.getSource (0), outer);
    EXPECT_EQ (mixer.getSource (2), inner);
    EXPECT_EQ (mixer.getMostRecentSource(), inner);

    auto* copy = dynamic_cast<TestVoice*> (mixer.getSource (1));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (outer->copiesMade, 1);

    EXPECT_NEAR (spanOf (outer).start, 0.0, 1e-4);
    EXPECT_NEAR (spanOf (outer).end, 10.0, 1e-4);
    EXPECT_NEAR (spanOf (inner).start, 10.0, 1e-4);
    EXPECT_NEAR (spanOf (inner).end, 20.0, 1e-4);
    EXPECT_NEAR (spanOf (copy).start, 20.0, 1e-4);
    EXPECT_NEAR (spanOf (copy).end, 30.0, 1e-4);
    EXPECT_EQ (mixer.getTrackOfSource (copy), 0);
    EXPECT_FALSE (outer->getAllowResizing());
    EXPECT_FALSE (inner->getAllowResizing());

    // Rendered with gates: the three pieces tile the timeline without gaps or doubling.
    outer->gate = inner->gate = copy->gate = true;
    mixer.prepareToPlay (block, rate);

    // With each voice gated to its span, every sampled time near an edge must give exactly one
    // voice's 0.5. A gap would read 0 and doubling would read 1.0.
    for (double t : { 9.9, 10.0, 19.9, 20.0, 29.9 })
    {
        mixer.setNextReadPosition ((juce::int64) (t * rate));
        const auto out = render (mixer, 2);
        expectConstant (out, 0, 0.5f, "tiled");
    }
}

// Each case adds a new voice with trimming on over one old voice and checks the old voice's span.
// The old voice is cut at the tail, cut at the head, or emptied; when the spans do not meet it is
// left alone and stays resizable.
TEST (MixerOverlap, CasesAtTheEdges)
{
    struct Case
    {
        const char* what;
        double oldOffset, oldLength, newOffset, newLength;
        Span expectedOld;
        bool oldResizable;
    };
    const Case cases[] = {
        { "old ends inside new: tail cut", 0.0, 20.0, 10.0, 20.0, { 0.0, 10.0 }, false },
        { "old starts inside new: head cut", 15.0, 20.0, 10.0, 10.0, { 20.0, 35.0 }, false },
        { "new covers old: emptied", 12.0, 5.0, 10.0, 10.0, { 12.0, 12.0 }, false },
        { "disjoint, before", 0.0, 5.0, 10.0, 10.0, { 0.0, 5.0 }, true },
        { "disjoint, after", 25.0, 5.0, 10.0, 10.0, { 25.0, 30.0 }, true },
    };

    for (const auto& c : cases)
    {
        CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
        auto* old = placed (c.oldOffset, c.oldLength);
        mixer.addSourceToTrack (old, 0, false, true);
        mixer.addSourceToTrack (placed (c.newOffset, c.newLength), 0, true, true);

        EXPECT_EQ (mixer.getNumSources(), 2) << c.what << ": the old voice stays listed";
        const auto span = spanOf (old);

        // An emptied voice is judged by its used length and head cut, not by its span.
        if (c.expectedOld.start == c.expectedOld.end)
        {
            EXPECT_LE (old->getUsedLength(), 0) << c.what;
            EXPECT_NEAR (old->getHeadCut(), 0.0, 1e-9) << c.what;
        }
        else
        {
            EXPECT_NEAR (span.start, c.expectedOld.start, 1e-4) << c.what;
            EXPECT_NEAR (span.end, c.expectedOld.end, 1e-4) << c.what;
        }

        EXPECT_EQ (old->getAllowResizing(), c.oldResizable) << c.what;
    }
}

// Only an add with trimming on cuts, and only on its own track. Here the third add has trimming
// off, so both long voices keep their 30 s end.
TEST (MixerOverlap, OtherTracksAndUntrimmedAddsAreLeftAlone)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    mixer.ensureTrack (1);
    auto* other = placed (0.0, 30.0);
    auto* same = placed (0.0, 30.0);
    mixer.addSourceToTrack (other, 1, false, true);
    mixer.addSourceToTrack (same, 0, false, true);
    mixer.addSourceToTrack (placed (10.0, 10.0), 0, false, true);

    EXPECT_EQ (mixer.getNumSources(), 3);
    EXPECT_NEAR (spanOf (same).end, 30.0, 1e-4);
    EXPECT_NEAR (spanOf (other).end, 30.0, 1e-4);
}

//==============================================================================
TEST (MixerXml, RoundTripsTracksAndSettingsButNotHostTempo)
{
    // Settings of every kind are set, written and read back into a fresh mixer.
    CtvrJPositionableMixerAudioSource source (juce::Colours::red);
    source.ensureTrack (2);
    source.setTrackName (1, "Alto");
    source.setTrackVolume (1, 0.625f);
    source.setTrackPan (2, -0.66f);
    source.setTrackMuted (2, true);
    source.setTrackSoloed (1, true);
    source.setTrackVisible (0, false);
    source.setTrackActive (2, true);
    source.setTrackColour (1, juce::Colour (0xff336699));
    source.setMultiTrackOutputEnabled (true);
    source.setTimeEditable (false);
    source.setTargetTuningFreqCompensationEnabled (true);
    source.setTargetTuningFreq (442.0f);
    source.setHostTempo (97.0f);

    std::unique_ptr<juce::XmlElement> xml (source.createXml ("Mixer", 1));
    EXPECT_EQ (xml->getTagName(), "Mixer");
    EXPECT_EQ (xml->getIntAttribute ("NumOfMixerTracks"), 3);
    EXPECT_EQ (xml->getIntAttribute ("EnableMultiTrackOutput"), 1);
    EXPECT_EQ (xml->getIntAttribute ("IsTimeEditable"), 0);
    EXPECT_EQ (xml->getIntAttribute ("EnableTargetTuningFreqCompensation"), 1);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("TargetTuningFreq"), 442.0);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("HostTempo"), 97.0);
    // One child element per track, named by its index as a string.
    ASSERT_EQ (xml->getNumChildElements(), 3);

    const auto* track1 = xml->getChildByName ("1");
    ASSERT_NE (track1, nullptr);
    EXPECT_EQ (track1->getIntAttribute ("MixerTrack"), 1);
    EXPECT_EQ (track1->getStringAttribute ("Name"), "Alto");
    EXPECT_DOUBLE_EQ (track1->getDoubleAttribute ("Volume"), 0.625);
    EXPECT_EQ (track1->getIntAttribute ("Solo"), 1);
    EXPECT_EQ (track1->getStringAttribute ("Color"), "ff336699");
    EXPECT_EQ (track1->getIntAttribute ("MixerState"), 0);

    for (auto* attribute : { "MixerTrack", "Name", "Volume", "Pan", "Mute", "Solo", "Visible", "Active", "Color", "MixerState" })
        EXPECT_TRUE (track1->hasAttribute (attribute)) << attribute;

    CtvrJPositionableMixerAudioSource restored (juce::Colours::red);
    // The host tempo is set before the restore, to show that the saved 97 is not applied.
    restored.setHostTempo (133.0f);
    EXPECT_EQ (restored.restoreFromXml (xml.get(), 1), 1);

    EXPECT_FLOAT_EQ (restored.getHostTempo(), 133.0f) << "the host tempo stays the host's";
    EXPECT_EQ (restored.getNumTracks(), 3);
    EXPECT_TRUE (restored.isMultiTrackOutputEnabled());
    EXPECT_FALSE (restored.isTimeEditable());
    EXPECT_TRUE (restored.isTargetTuningFreqCompensationEnabled());
    EXPECT_FLOAT_EQ (restored.getTargetTuningFreq(), 442.0f);

    std::unique_ptr<juce::XmlElement> again (restored.createXml ("Mixer", 1));
    // The host tempo is the only value expected to differ, so it is set to the saved value before
    // the comparison.
    again->setAttribute ("HostTempo", 97.0);
    EXPECT_TRUE (again->isEquivalentTo (xml.get(), false)) << again->toString() << xml->toString();
}
