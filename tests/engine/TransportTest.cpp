/*
 * Tests for the loopable transport, which plays a positionable source, usually a mixer with one
 * test voice, from a position in seconds. The tests cover starting, stopping with a fade, looping
 * with a crossfade at the loop end, scrubbing toward a target, and sources running at another rate
 * or through a read-ahead stage. Rig builds the chain and fills each pulled block with a marker
 * value first. That lets the tests tell samples the transport wrote from samples it left alone.
 */
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestVoice.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::TestVoice;

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
// A value no rendered sample reaches, so any sample still holding it was not written.
constexpr float garbage = 9.0f;

// A transport playing a mixer with one voice whose left sample at timeline position p is
// 0.25 + p × 1e-7 (so every rendered sample tells where it came from) and right half of that.
struct Rig
{
    CtvrJPositionableMixerAudioSource mixer { juce::Colours::red };
    CtvrJLoopableTransportSource transport;
    TestVoice* voice = new TestVoice();

    Rig()
    {
        voice->level = 0.25f;
        voice->slope = 1.0e-7;
        voice->rightScale = 0.5f;
        mixer.addSourceToTrack (voice, 0, false, true);
        transport.setSource (&mixer, 0, 0.0);
        transport.prepareToPlay (block, rate);
    }

    // Expected left-channel sample at timeline position p; at p = 88200 it is 0.25 + 0.00882 =
    // 0.25882.
    static float signal (juce::int64 p) { return (float) (0.25 + 1.0e-7 * (double) p); }

    juce::AudioSampleBuffer pull (int n = block, int channels = 2)
    {
        juce::AudioSampleBuffer buffer (channels, n);

        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), garbage, n);

        transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
        return buffer;
    }
};
} // namespace

TEST (Transport, PlaysMixerFromPositionAndClampsAtZero)
{
    Rig rig;
    // Negative positions are clamped to the start of the timeline.
    rig.transport.setPosition (-3.0);
    EXPECT_EQ (rig.transport.getCurrentPosition(), 0.0);

    rig.transport.setPosition (2.0);
    EXPECT_DOUBLE_EQ (rig.transport.getCurrentPosition(), 2.0);

    auto idle = rig.pull();
    EXPECT_EQ (idle.getSample (0, 0), garbage) << "a stopped transport leaves the block alone";

    rig.transport.start (false);
    auto out = rig.pull();
    // Two seconds at 44100 Hz is sample 88200, where the block must begin.
    const auto p = (juce::int64) (2.0 * rate);

    for (int i : { 0, 1, 255, 511 })
    {
        EXPECT_FLOAT_EQ (out.getSample (0, i), Rig::signal (p + i));
        EXPECT_FLOAT_EQ (out.getSample (1, i), 0.5f * Rig::signal (p + i));
    }

    // One block advances the position by 512 / 44100, about 0.0116 s.
    EXPECT_DOUBLE_EQ (rig.transport.getCurrentPosition(), 2.0 + block / rate);
    EXPECT_FALSE (rig.transport.isLooping());
    rig.transport.setLooping (true);
    EXPECT_FALSE (rig.transport.isLooping()) << "setLooping has no effect";
    rig.transport.setLoopEnabled (true);
    EXPECT_TRUE (rig.transport.isLooping());
}

TEST (Transport, StopFadesOneBlockThenWritesNothing)
{
    for (int n : { block, 256, 100 })
    {
        Rig rig;
        // A flat signal makes the expected fade exactly the level times the ramp.
        rig.voice->slope = 0.0;
        rig.transport.start (false);
        rig.pull (n);

        rig.transport.stop (false);
        EXPECT_FALSE (rig.transport.isPlaying());
        auto faded = rig.pull (n);
        // The fade lasts at most 256 samples. A 512-sample block fades over 256 and is then
        // silent, while blocks of 256 and 100 fade over their whole length.
        const int fade = std::min (n, 256);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float level = ch == 0 ? 0.25f : 0.125f;

            for (int i = 0; i < fade; ++i)
                ASSERT_NEAR (faded.getSample (ch, i), level * (1.0f - (float) i / fade), 1e-6f) << n << " " << i;

            for (int i = fade; i < n; ++i)
                ASSERT_EQ (faded.getSample (ch, i), 0.0f) << n << " " << i;
        }

        // Once the fade block is out, the transport writes nothing, so the marker value survives.
        auto after = rig.pull (n);
        EXPECT_EQ (after.getSample (0, 0), garbage) << n;
        EXPECT_EQ (after.getSample (1, n - 1), garbage) << n;
    }
}

TEST (Transport, BlockSpanningLoopEndCrossfadesIntoLoopStart)
{
    for (int beforeEnd : { 100, 0, 511, 1 })
    {
        Rig rig;
        rig.transport.setLoopStart (1.0);
        rig.transport.setLoopEnd (2.0);
        rig.transport.setLoopEnabled (true);
        const auto loopStart = (juce::int64) (1.0 * rate), loopEnd = (juce::int64) (2.0 * rate);
        // The block starts beforeEnd samples before the loop end. The first k samples play
        // straight, and the last m = 512 - k samples cross into the loop start; with k = 100 the
        // crossfade covers samples 100 to 511.
        const auto p = loopEnd - beforeEnd;
        rig.transport.setNextReadPosition (p);
        rig.transport.start (false);

        auto out = rig.pull();
        const int k = beforeEnd, m = block - beforeEnd;

        for (int i = 0; i < block; ++i)
        {
            const float outgoing = Rig::signal (p + i);
            float expected = outgoing, tolerance = 1.0e-6f;

            if (i >= k)
            {
                // The ramps accumulate their gain step by step in single precision.
                const float incoming = Rig::signal (loopStart + i - k);
                const float g = (float) (i - k) / (float) m;
                // The outgoing audio keeps reading past the loop end while the incoming audio
                // reads from the loop start. Gain g rises from 0 over m steps, so at i = k the
                // output is still entirely the outgoing signal.
                expected = outgoing * (1.0f - g) + incoming * g;
                tolerance = 1.0e-6f + 2.0e-3f * std::abs (outgoing - incoming);
            }

            ASSERT_NEAR (out.getSample (0, i), expected, tolerance) << "k " << k << " sample " << i;
        }

        // Playback continues where the incoming side stopped; with k = 100 that is 44100 + 412.
        EXPECT_EQ (rig.transport.getNextReadPosition(), loopStart + m) << k;
    }
}

TEST (Transport, PositionPastLoopEndJumpsToLoopStartFirst)
{
    Rig rig;
    rig.transport.setLoopStart (1.0);
    rig.transport.setLoopEnd (2.0);
    rig.transport.setLoopEnabled (true);
    // A position beyond the loop end is moved to the loop start before the first block is
    // rendered.
    rig.transport.setPosition (3.0);
    rig.transport.start (false);

    auto out = rig.pull();
    EXPECT_FLOAT_EQ (out.getSample (0, 0), Rig::signal ((juce::int64) rate));
    EXPECT_FLOAT_EQ (out.getSample (0, 511), Rig::signal ((juce::int64) rate + 511));
}

TEST (Transport, LoopWithStartNotBeforeEndIsIgnored)
{
    Rig rig;
    rig.transport.setLoopStart (2.0);
    rig.transport.setLoopEnd (2.0);
    rig.transport.setLoopEnabled (true);
    rig.transport.setPosition (3.0);
    rig.transport.start (false);

    auto out = rig.pull();
    // With loop start equal to loop end the loop is not applied, so playback runs from 3.0 s even
    // though that is past 2.0.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), Rig::signal ((juce::int64) (3.0 * rate)));
}

TEST (Transport, ScrubbingSlewsOneBlockAtATimeOrJumps)
{
    struct Case { double distance; int blocks; };

    for (const Case c : { Case { 0.3, 5 }, Case { -0.3, 5 }, Case { 0.49, 3 }, Case { 0.5, 1 }, Case { 2.0, 1 } })
    {
        Rig rig;
        rig.transport.setPosition (1.0);
        rig.transport.setScrubbing (true);
        rig.transport.setPosition (1.0 + c.distance);
        EXPECT_DOUBLE_EQ (rig.transport.getCurrentPosition(), 1.0) << "the target alone moves while scrubbing";

        // Targets 0.5 s or more away are reached in one jump. Nearer ones are approached by one
        // block's length, 512 / 44100 s, per pull, in either direction.
        const bool jumps = std::abs (c.distance) >= 0.5;
        double expected = 1.0;

        // For 0.3 s the five pulls cover only about 0.058 s, far short of the target, so every
        // step is a slew.
        for (int b = 0; b < c.blocks; ++b)
        {
            rig.pull(); // not started: positions only, nothing rendered
            expected = jumps ? 1.0 + c.distance : expected + std::copysign (block / rate, c.distance);
            EXPECT_NEAR (rig.transport.getCurrentPosition(), expected, 0.5 / rate) << c.distance << " block " << b;
        }
    }
}

TEST (Transport, ScrubbingStopsAtTarget)
{
    Rig rig;
    rig.transport.setScrubbing (true);
    // The target is 882 samples away. One block moves 512, and the next stops at 882 rather than
    // going on to 1024.
    rig.transport.setPosition (0.02);

    for (int b = 0; b < 5; ++b)
        rig.pull();

    EXPECT_NEAR (rig.transport.getCurrentPosition(), 0.02, 0.5 / rate);
}

TEST (Transport, SourceRunningOutStopsPlayback)
{
    TestVoice voice (1.0);
    CtvrJLoopableTransportSource transport;
    transport.setSource (&voice, 0, 0.0);
    transport.prepareToPlay (block, rate);
    // Playback starts 600 samples before the 1.0 s mark. The first 512-sample block stays short of
    // it, and the second crosses it.
    transport.setPosition (1.0 - 600.0 / rate);
    transport.start (false);

    juce::AudioSampleBuffer buffer (2, block);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    EXPECT_TRUE (transport.isPlaying());
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_TRUE (transport.hasStreamFinished());

    transport.setSource (nullptr, 0, 0.0);
}

TEST (Transport, SourceRateConvertsPositions)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    CtvrJLoopableTransportSource transport;
    transport.prepareToPlay (block, rate);
    // The source runs at half the transport's rate, 22050 Hz, so its positions are half the
    // transport's.
    transport.setSource (&mixer, 0, rate / 2);

    transport.setPosition (1.0);
    // One second of transport time is 22050 source samples, while the transport still reports 1.0
    // s.
    EXPECT_EQ (mixer.getNextReadPosition(), (juce::int64) (rate / 2));
    EXPECT_DOUBLE_EQ (transport.getCurrentPosition(), 1.0);

    // The same source again rebuilds the chain and leaves the transport stopped.
    transport.start (false);
    transport.setSource (&mixer, 0, 0.0);
    EXPECT_FALSE (transport.isPlaying());
    transport.setPosition (1.0);
    // With a source rate of 0 the source position equals the transport's own sample count, 44100
    // for one second.
    EXPECT_EQ (mixer.getNextReadPosition(), (juce::int64) rate);

    transport.setSource (nullptr, 0, 0.0);
    EXPECT_EQ (transport.getTotalLength(), 0);
    EXPECT_EQ (transport.getNextReadPosition(), 0);
}

TEST (Transport, ReadAheadStagePlaysTheSource)
{
    CtvrJPositionableMixerAudioSource mixer (juce::Colours::red);
    auto* voice = new TestVoice();
    mixer.addSourceToTrack (voice, 0, false, true);
    CtvrJLoopableTransportSource transport;
    // A read-ahead size of 4096 puts a buffering stage between the transport and the mixer. The
    // first block must still carry the voice's audio by its last sample.
    transport.setSource (&mixer, 4096, 0.0);
    transport.prepareToPlay (block, rate);
    transport.start (false);

    juce::AudioSampleBuffer buffer (2, block);
    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    EXPECT_FLOAT_EQ (buffer.getSample (0, block - 1), 0.5f);
    transport.setSource (nullptr, 0, 0.0);
}
