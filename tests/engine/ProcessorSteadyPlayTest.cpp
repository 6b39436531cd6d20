// A host that plays steadily, the way hosts do: its position advances by exactly one block per
// block, it plays, its tempo is 120. The processor must send "all notes off" and move its
// transport only on the host's own transitions (the first block, a start, a stop, a jump),
// whether there is material to play or not, and not again once its material has run out.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
const int tenSeconds = (int) std::ceil (10.0 * rate / blockSize);
constexpr juce::int64 mixerEnd = CtvrJPositionableMixerAudioSource::endlessLength;

struct Played
{
    int allNotesOff = 0;
    int otherEvents = 0;
    std::vector<int> blocksWithAllNotesOff;
};

struct SteadyHost : public ::testing::Test
{
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    juce::AudioBuffer<float> buffer { 10, blockSize };
    juce::MidiBuffer midi;
    juce::int64 hostSample = 0;
    // Channel 2 (track 0 before volume and pan) of every block run, in order.
    std::vector<float> trackZero;

    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&head);
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    // Runs count blocks from the host's current sample; a playing host moves on by one block
    // per block, a stopped one stays put.
    Played run (int count, bool playing)
    {
        Played played;
        for (int b = 0; b < count; ++b)
        {
            head.seconds = (double) hostSample / rate;
            head.playing = playing;
            midi.clear();
            processor.processBlock (buffer, midi);

            for (const auto meta : midi)
            {
                const auto m = meta.getMessage();
                if (m.isControllerOfType (123))
                {
                    EXPECT_EQ (m.getChannel(), 1);
                    EXPECT_EQ (meta.samplePosition, 0);
                    ++played.allNotesOff;
                    played.blocksWithAllNotesOff.push_back (b);
                }
                else
                {
                    ++played.otherEvents;
                }
            }

            const float* channel = buffer.getReadPointer (2);
            trackZero.insert (trackZero.end(), channel, channel + blockSize);

            if (playing)
                hostSample += blockSize;
        }
        return played;
    }

    // A host stop, then the message thread gets to stop the transport.
    Played stopHost (int blocksBeforeTheMessageThreadRuns)
    {
        auto played = run (blocksBeforeTheMessageThreadRuns, false);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! transport().isPlaying(); }, 5000));
        const auto after = run (3, false);
        played.allNotesOff += after.allNotesOff;
        played.otherEvents += after.otherEvents;
        return played;
    }

    // A voice of the given length on track 0 whose samples tell the timeline position they were
    // rendered for: (position + 1) × 1e-6, silent outside the voice.
    testsupport::TestVoice* addVoice (double seconds)
    {
        auto* voice = new testsupport::TestVoice (seconds, rate);
        voice->level = 1.0e-6f;
        voice->slope = 1.0e-6;
        voice->gate = true;
        processor.getMixerManager().getCurrentMixer()->addSourceToTrack (voice, 0, false, true);
        return voice;
    }

    // The position a sample of the voice was rendered for; -1 for silence.
    static juce::int64 positionOf (float sample) { return (juce::int64) std::llround ((double) sample * 1.0e6) - 1; }

    // Checks that trackZero from index `from` holds the voice played from timeline position
    // `start` without a break for `count` samples.
    void expectContinuous (size_t from, juce::int64 start, juce::int64 count)
    {
        ASSERT_LE (from + (size_t) count, trackZero.size());
        int breaks = 0;
        for (juce::int64 k = 0; k < count && breaks < 5; ++k)
        {
            const auto got = positionOf (trackZero[from + (size_t) k]);
            if (got != start + k)
            {
                ADD_FAILURE() << "sample " << from + (size_t) k << " was rendered for position " << got
                              << ", expected " << start + k;
                ++breaks;
            }
        }
    }

    void expectSilent (size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            if (trackZero[i] != 0.0f)
            {
                ADD_FAILURE() << "sample " << i << " repeats position " << positionOf (trackZero[i]);
                return;
            }
    }

    CtvrJLoopableTransportSource& transport() { return processor.getTransport(); }
};

} // namespace

TEST_F (SteadyHost, EmptyProjectSendsAllNotesOffOnlyOnTransitions)
{
    auto first = run (1, true);
    EXPECT_EQ (first.allNotesOff, 2) << "the first block is a jump and a start";

    auto steady = run (tenSeconds, true);
    EXPECT_EQ (steady.allNotesOff, 0) << "first at block " << (steady.blocksWithAllNotesOff.empty() ? -1 : steady.blocksWithAllNotesOff[0]);
    EXPECT_EQ (steady.otherEvents, 0);

    // The stop is sent once, however long the message thread takes to stop the transport.
    const auto stop = stopHost (20);
    EXPECT_EQ (stop.allNotesOff, 1);
    EXPECT_EQ (stop.otherEvents, 0);

    // Started again where it stopped: one start, then quiet again.
    const auto restart = run (1, true);
    EXPECT_EQ (restart.allNotesOff, 1);
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_EQ (run (tenSeconds, true).allNotesOff, 0);
}

TEST_F (SteadyHost, TwoSecondVoicePlaysThroughOnceAndAgainAfterAJumpBack)
{
    const juce::int64 voiceLength = 2 * (juce::int64) rate;
    ASSERT_EQ (addVoice (2.0)->getTotalLength(), voiceLength);

    auto played = run (1 + tenSeconds, true);
    EXPECT_EQ (played.allNotesOff, 2) << "only the first block's jump and start";
    expectContinuous (0, 0, voiceLength);
    expectSilent ((size_t) voiceLength, trackZero.size());

    // The host jumps back to 0 while it plays: the voice again from its start.
    const size_t mark = trackZero.size();
    hostSample = 0;
    played = run (tenSeconds / 2, true);
    EXPECT_EQ (played.allNotesOff, 1) << "one jump";
    EXPECT_EQ (played.blocksWithAllNotesOff, (std::vector<int> { 0 }));
    expectContinuous (mark, 0, voiceLength);
    expectSilent (mark + (size_t) voiceLength, trackZero.size());
}

TEST_F (SteadyHost, StopAndStartInsideTheMaterialPlaysOnFromTheHost)
{
    const juce::int64 voiceLength = 2 * (juce::int64) rate;
    addVoice (2.0);

    run (100, true);
    const juce::int64 stoppedAt = hostSample;

    // The transport plays on for a few blocks until the message thread stops it.
    EXPECT_EQ (stopHost (4).allNotesOff, 1);

    const size_t mark = trackZero.size();
    const auto restart = run (50, true);
    EXPECT_EQ (restart.allNotesOff, 1) << "the start only, no re-seek after it";
    expectContinuous (mark, stoppedAt, 50 * blockSize);
    ASSERT_LT (stoppedAt + 50 * blockSize, voiceLength);
}

TEST_F (SteadyHost, PastTheEndOfTheMaterialItDoesNotStartAgainUntilTheHostComesBack)
{
    const struct
    {
        const char* name;
        bool withVoice;
        juce::int64 hostStart;
        std::vector<int> allNotesOffBlocks;
    } cases[] = {
        // Nothing is started there: only the first block's jump.
        { "empty project, host past the end", false, mixerEnd + 4096, { 0 } },
        { "2-s voice, host reaching the end", true, mixerEnd - (juce::int64) rate, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CtvrJCantorelAudioProcessor fresh;
        fresh.setRateAndBufferSizeDetails (rate, blockSize);
        fresh.prepareToPlay (rate, blockSize);
        fresh.setPlayHead (&head);
        juce::MidiBuffer out;

        auto* mixer = fresh.getMixerManager().getCurrentMixer();
        if (c.withVoice)
        {
            auto* voice = new testsupport::TestVoice (2.0, rate);
            voice->level = 1.0e-6f;
            voice->slope = 1.0e-6;
            voice->gate = true;
            mixer->addSourceToTrack (voice, 0, false, true);
        }

        auto playBlocks = [&] (juce::int64& at, int count, std::vector<int>& allNotesOffBlocks) {
            for (int b = 0; b < count; ++b)
            {
                head.seconds = (double) at / rate;
                head.playing = true;
                out.clear();
                fresh.processBlock (buffer, out);
                for (const auto meta : out)
                    if (meta.getMessage().isControllerOfType (123))
                        allNotesOffBlocks.push_back (b);
                at += blockSize;
            }
        };

        juce::int64 at = c.hostStart;
        std::vector<int> blocks;
        playBlocks (at, tenSeconds, blocks);
        EXPECT_EQ (blocks, c.allNotesOffBlocks) << "nothing at or after the end";
        EXPECT_FALSE (fresh.getTransport().isPlaying());

        // Back into the material: one jump, one start, and it plays.
        at = 0;
        blocks.clear();
        playBlocks (at, 10, blocks);
        EXPECT_EQ (blocks, (std::vector<int> { 0, 0 }));
        EXPECT_TRUE (fresh.getTransport().isPlaying());
        if (c.withVoice)
        {
            EXPECT_EQ (positionOf (buffer.getSample (2, 0)), 9 * blockSize) << "the voice plays from 0";
        }

        fresh.setPlayHead (nullptr);
    }
}

TEST_F (SteadyHost, NotFollowingTheHostSendsNothing)
{
    addVoice (2.0);
    processor.setFollowHost (0);

    const auto played = run (1 + tenSeconds, true);
    EXPECT_EQ (played.allNotesOff + played.otherEvents, 0);
    EXPECT_FALSE (transport().isPlaying());

    hostSample = 0;
    EXPECT_EQ (run (10, true).allNotesOff, 0) << "a jump only updates the expected time";
    const auto stop = run (10, false);
    EXPECT_EQ (stop.allNotesOff + stop.otherEvents, 0);
}
