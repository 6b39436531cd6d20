#include "dsp/analysis/CPitchTrack.h"

#include "support/core/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
struct TrackerDeleter
{
    void operator() (CPitchTrack* p) const { CPitchTrack::destroy (&p); }
};
using TrackerPtr = std::unique_ptr<CPitchTrack, TrackerDeleter>;

TrackerPtr makeTracker (float rate, int mode = 1)
{
    CPitchTrack* t = nullptr;
    EXPECT_EQ (CPitchTrack::create (&t, rate, 1, mode), tvrfOk);
    return TrackerPtr (t);
}

struct Run
{
    std::vector<PitchTrackResult> results;  // one per hop
};

// Feeds the signal the way the mark finder does: as much as the tracker asks for.
Run track (CPitchTrack& tracker, const std::vector<float>& signal)
{
    Run run;
    std::size_t at = 0;
    for (;;)
    {
        const int need = tracker.need();
        if (need < 1 || at + static_cast<std::size_t> (need) > signal.size())
            break;
        PitchTrackResult r;
        r.frequency = -1.0f;
        EXPECT_EQ (tracker.process (signal.data() + at, need, &r), tvrfOk);
        at += static_cast<std::size_t> (need);
        if (r.frequency != -1.0f)
            run.results.push_back (r);
    }
    return run;
}
} // namespace

TEST (PitchTrack, FactoryAndChunkRefusals)
{
    CPitchTrack* t = nullptr;
    EXPECT_EQ (CPitchTrack::create (&t, 7999.0f, 1, 1), 5000004);
    EXPECT_EQ (t, nullptr);
    EXPECT_EQ (CPitchTrack::create (&t, 8000.0f, 1, 2), tvrfErrBadArgument);
    ASSERT_EQ (CPitchTrack::create (&t, 8000.0f, 1, 1), tvrfOk);
    TrackerPtr tracker (t);

    std::vector<float> big (16385, 0.1f);
    PitchTrackResult r;
    r.frequency = 123.0f;
    EXPECT_EQ (tracker->process (big.data(), 16385, &r), tvrfErrBadArgument);
    EXPECT_EQ (r.frequency, 123.0f);
    EXPECT_EQ (tracker->process (big.data(), 16384, &r), tvrfOk);  // 8 kHz upsamples to 22580 samples
    EXPECT_NE (r.frequency, 123.0f);
    EXPECT_EQ (CPitchTrack::destroy (&t), tvrfOk);
    tracker.release();
    EXPECT_EQ (CPitchTrack::destroy (&t), tvrfErrBadArgument);
}

TEST (PitchTrack, NeedAndOneResultPerHop)
{
    struct Case
    {
        float rate;
        int firstNeed, laterNeed;
    };
    // First: the hop's input plus one filter history; later: the hop's input.
    const Case cases[] = { { 44100.0f, 529, 512 }, { 11025.0f, 136, 128 }, { 48000.0f, 576, 0 } };
    for (const auto& c : cases)
    {
        auto tracker = makeTracker (c.rate);
        EXPECT_EQ (tracker->need(), c.firstNeed) << c.rate;
        const auto tone = testsupport::harmonicTone ({ 220.0, 0.5, 8 }, c.rate, static_cast<std::int64_t> (c.rate));
        const auto run = track (*tracker, tone);
        // One result per 128 samples at 11025 Hz.
        EXPECT_NEAR (static_cast<double> (run.results.size()), (c.rate - c.firstNeed) / c.rate * 11025.0 / 128.0, 2.0) << c.rate;
        if (c.laterNeed > 0)
        {
            EXPECT_EQ (tracker->need(), c.laterNeed);
        }
    }

    // At 11025 Hz every call of need() samples gives exactly one result.
    auto tracker = makeTracker (11025.0f);
    const auto tone = testsupport::harmonicTone ({ 220.0, 0.5, 8 }, 11025.0, 11025);
    std::size_t at = 0;
    for (int i = 0; i < 40; ++i)
    {
        const int need = tracker->need();
        PitchTrackResult r;
        r.level = -1.0f;
        tracker->process (tone.data() + at, need, &r);
        at += static_cast<std::size_t> (need);
        EXPECT_NE (r.level, -1.0f) << i;
    }
}

TEST (PitchTrack, FirstWindowsStartWithZeros)
{
    // A constant (positive) input fills the ring 128 samples per hop behind 896 zeros, so the
    // level of window k (k = 1..8) grows as sqrt(k / 8) of the full level.
    auto tracker = makeTracker (11025.0f);
    const std::vector<float> constant (11025, 0.5f);
    const auto run = track (*tracker, constant);
    ASSERT_GE (run.results.size(), 12u);
    const float full = run.results[10].level;
    ASSERT_GT (full, 0.4f);
    for (int k = 1; k <= 7; ++k)
    {
        const float ratio = run.results[static_cast<std::size_t> (k - 1)].level / full;
        EXPECT_NEAR (ratio * ratio, k / 8.0, 0.02) << "window " << k;
    }
}

TEST (PitchTrack, DigitalSilenceIsUnvoicedAtZeroHertz)
{
    for (float rate : { 11025.0f, 44100.0f })
    {
        auto tracker = makeTracker (rate);
        const std::vector<float> silence (static_cast<std::size_t> (rate), 0.0f);
        const auto run = track (*tracker, silence);
        ASSERT_GT (run.results.size(), 50u);
        for (const auto& r : run.results)
        {
            ASSERT_EQ (r.frequency, 0.0f);
            ASSERT_EQ (r.voicing, 0.0f);
            ASSERT_FALSE (std::isnan (r.peakSpread));
            ASSERT_FALSE (std::isnan (r.level));
        }
    }
}

TEST (PitchTrack, NoiseIsMostlyUnvoiced)
{
    std::vector<float> noise (44100);
    unsigned state = 12345u;
    for (auto& x : noise)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (static_cast<int> (state >> 8) - (1 << 23)) / static_cast<float> (1 << 24);
    }
    auto tracker = makeTracker (44100.0f);
    const auto run = track (*tracker, noise);
    int voiced = 0;
    for (const auto& r : run.results)
    {
        voiced += r.voicing > 0.0f ? 1 : 0;
        // A flat spectrum must leave the peak measures defined.
        ASSERT_TRUE (std::isfinite (r.peakSpread));
        ASSERT_TRUE (std::isfinite (r.frequency));
    }
    std::printf ("tracker on white noise: voiced %d/%zu\n", voiced, run.results.size());
    EXPECT_LT (voiced, static_cast<int> (run.results.size()) / 2);
}

TEST (PitchTrack, ResetStartsOver)
{
    auto tracker = makeTracker (44100.0f);
    const auto tone = testsupport::harmonicTone ({ 330.0, 0.5, 8 }, 44100.0, 22050);
    tracker->setVoicingThreshold (6.0f);
    EXPECT_EQ (tracker->getVoicingThreshold(), 6.0f);
    const auto first = track (*tracker, tone);
    tracker->reset();
    EXPECT_EQ (tracker->getVoicingThreshold(), 0.0f);
    tracker->setVoicingThreshold (6.0f);
    const auto second = track (*tracker, tone);
    ASSERT_EQ (first.results.size(), second.results.size());
    for (std::size_t i = 0; i < first.results.size(); ++i)
    {
        EXPECT_EQ (first.results[i].frequency, second.results[i].frequency) << i;
        EXPECT_EQ (first.results[i].voicing, second.results[i].voicing) << i;
    }
}

TEST (PitchTrack, HarmonicTonesAreTrackedWithinOnePercent)
{
    // Reported in the log: median error and voiced share after the first 0.2 s.
    for (double rate : { 44100.0, 48000.0 })
    {
        for (double hz : { 82.4, 110.0, 220.0, 440.0, 880.0 })
        {
            auto tracker = makeTracker (static_cast<float> (rate));
            const auto tone = testsupport::harmonicTone ({ hz, 0.5, 8 }, rate, static_cast<std::int64_t> (rate * 1.5));
            const auto run = track (*tracker, tone);
            std::vector<double> errors;
            int voiced = 0, counted = 0;
            for (std::size_t i = 20; i < run.results.size(); ++i)
            {
                ++counted;
                if (run.results[i].voicing > 0.0f)
                    ++voiced;
                errors.push_back (100.0 * (run.results[i].frequency - hz) / hz);
            }
            ASSERT_FALSE (errors.empty());
            std::sort (errors.begin(), errors.end());
            const double median = errors[errors.size() / 2];
            const double worst = std::max (std::abs (errors.front()), std::abs (errors.back()));
            std::printf ("tracker %5.0f Hz  %6.1f Hz: median error %+6.3f %%, worst %6.3f %%, voiced %3d/%3d\n",
                         rate, hz, median, worst, voiced, counted);
            EXPECT_LT (std::abs (median), 1.0) << rate << " " << hz;
            EXPECT_GT (voiced, counted * 9 / 10) << rate << " " << hz;
        }
    }
}

TEST (PitchTrack, OddHarmonicTonesAreVoicedAtTheirFundamental)
{
    // Partials 2·F0 apart put the product peak an octave up, where the even harmonics are
    // missing; the tone must still be voiced at F0 from its first frames, with no voiced
    // frames behind it to start the octave check.
    for (double rate : { 44100.0, 48000.0 })
    {
        for (double hz : { 164.8, 220.0, 349.2, 440.0 })
        {
            auto tracker = makeTracker (static_cast<float> (rate));
            const auto run = track (*tracker, testsupport::oddHarmonicTone (hz, 0.4, rate, static_cast<std::int64_t> (rate)));
            int voiced = 0, counted = 0, atFundamental = 0;
            for (std::size_t i = 10; i < run.results.size(); ++i)
            {
                ++counted;
                if (run.results[i].voicing > 0.0f)
                {
                    ++voiced;
                    atFundamental += std::abs (run.results[i].frequency - hz) < 0.01 * hz ? 1 : 0;
                }
            }
            EXPECT_GT (voiced, counted * 9 / 10) << rate << " " << hz;
            EXPECT_EQ (atFundamental, voiced) << rate << " " << hz;
        }
    }
}

TEST (PitchTrack, BelowOneHundredSixtyHertzVoicingStartsAtThreeAndAHalfDecibels)
{
    // A 110 Hz tone in so much noise that its harmonicity hovers about the floor of frames
    // below 160 Hz: frames under 3.5 dB are unvoiced, and the voiced ones report 3.5 dB
    // and up, many of them within half a decibel of it.
    const double rate = 44100.0;
    auto signal = testsupport::harmonicTone ({ 110.0, 0.3, 8 }, rate, static_cast<std::int64_t> (rate * 3));
    std::mt19937 rng (11u);
    std::normal_distribution<float> noise (0.0f, 0.35f);
    for (float& x : signal)
        x += noise (rng);
    auto tracker = makeTracker (static_cast<float> (rate));
    const auto run = track (*tracker, signal);
    int unvoiced = 0, nearTheFloor = 0;
    for (const auto& r : run.results)
    {
        if (! (r.voicing > 0.0f))
        {
            ++unvoiced;
            continue;
        }
        EXPECT_NEAR (r.frequency, 110.0f, 5.5f);
        EXPECT_GE (r.voicing, 3.5f) << r.frequency << " Hz";
        nearTheFloor += r.voicing < 4.0f ? 1 : 0;
    }
    EXPECT_GE (unvoiced, 20);
    EXPECT_GE (nearTheFloor, 50);
}

TEST (PitchTrack, ATrackedPitchHoldsWhenItsOddHarmonicsFade)
{
    // Half a second of twelve harmonics at 1/h, then, phase-continuously, the odd ones
    // (the fundamental among them) fall to a tenth. The even harmonics now lead the product
    // to the octave, more than 0.9 times the sum of the last two reported frequencies; the
    // harmonic sum, which still finds the fundamental, lies half-way to it, and the tracker
    // stays on the fundamental, which is still the period of the tone. Twice these pitches
    // lies a fifth of a bin (11025 / 8192 Hz) above a bin, so the octave's bin reads a little
    // below twice the tracked pitch: the check must start short of the octave to see it.
    const double rate = 44100.0;
    for (double hz : { 109.82, 220.18 })
    {
        std::vector<float> tone (static_cast<std::size_t> (rate * 1.5));
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            const bool faded = static_cast<double> (n) > rate * 0.5;
            double x = 0.0;
            for (int h = 1; h <= 12; ++h)
                x += (h % 2 == 1 && faded ? 0.1 : 1.0) / h * std::sin (2.0 * M_PI * h * hz * static_cast<double> (n) / rate);
            tone[n] = static_cast<float> (0.3 * x);
        }
        auto tracker = makeTracker (static_cast<float> (rate));
        const auto run = track (*tracker, tone);
        int counted = 0;
        for (std::size_t i = 0; i < run.results.size(); ++i)
        {
            // Results come every 128 samples at 11025 Hz; the window is 1024 long.
            if (static_cast<double> (i) * 128.0 / 11025.0 < 0.6)
                continue;
            ++counted;
            EXPECT_GT (run.results[i].voicing, 0.0f) << hz << " Hz, result " << i;
            EXPECT_NEAR (run.results[i].frequency, hz, 0.03 * hz) << hz << " Hz, result " << i;
        }
        EXPECT_GT (counted, 60) << hz << " Hz";
    }
}

TEST (PitchTrack, ALeapOfASixthToAToneWithAFaintSubharmonicIsFollowed)
{
    // 200 Hz for 0.6 s, then a major sixth up (1.68 times, 336.4 Hz: three harmonics and,
    // 28 dB down, partials at the odd multiples of half its frequency, as a rough voice has).
    // The harmonic sum finds that half, but the new pitch lies below 0.9 times the sum of the
    // last two reported ones (1.8 times the old pitch): the octave check stays out and the
    // tracker follows the leap. Were the check to start lower (0.8 times, 1.6 times the old
    // pitch), it would take the half and hold it for the rest of the note.
    const double p = 200.0, q = 200.0 * std::pow (2.0, 9.0 / 12.0);
    for (double rate : { 44100.0, 48000.0 })
    {
        std::vector<float> tone (static_cast<std::size_t> (rate * 1.2));
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            const double t = static_cast<double> (n) / rate;
            double x = 0.0;
            if (t < 0.6)
                for (int h = 1; h <= 8; ++h)
                    x += 1.0 / h * std::sin (2.0 * M_PI * h * p * t);
            else
            {
                for (int h = 1; h <= 3; ++h)
                    x += 1.0 / h * std::sin (2.0 * M_PI * h * q * t);
                for (int h = 1; h <= 5; h += 2)
                    x += 0.04 * std::sin (2.0 * M_PI * h * 0.5 * q * t);
            }
            tone[n] = static_cast<float> (0.3 * x);
        }
        auto tracker = makeTracker (static_cast<float> (rate));
        const auto run = track (*tracker, tone);
        int before = 0, after = 0;
        for (std::size_t i = 0; i < run.results.size(); ++i)
        {
            // Results come every 128 samples at 11025 Hz; the window is 1024 long.
            const double seconds = static_cast<double> (i) * 128.0 / 11025.0;
            const auto& r = run.results[i];
            if (seconds > 0.2 && seconds < 0.5)
            {
                ++before;
                EXPECT_NEAR (r.frequency, p, 0.01 * p) << rate << " Hz, result " << i;
            }
            if (seconds > 0.75)
            {
                ++after;
                EXPECT_GT (r.voicing, 0.0f) << rate << " Hz, result " << i;
                EXPECT_NEAR (r.frequency, q, 0.01 * q) << rate << " Hz, result " << i;
            }
        }
        EXPECT_GT (before, 20) << rate;
        EXPECT_GT (after, 30) << rate;
    }
}
