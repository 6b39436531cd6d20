// The PSOLA pitch-mark finder on its own, fed like the pitch analysis feeds it.
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CTRELLANExtendedAnalysis.h"
#include "support/core/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using cantorel::CTRELLANExtendedAnalysis;

struct Finder
{
    CPitchMarksIf* marks = nullptr;
    CTRELLANExtendedAnalysis* finder = nullptr;

    Finder (float rate, int blockLength = 2048, bool tracker = true)
    {
        CPitchMarksIf::create (&marks);
        marks->allocate (8192);
        EXPECT_EQ (CTRELLANExtendedAnalysis::create (&finder, marks, rate, 1, blockLength, tracker), 0);
    }
    ~Finder()
    {
        delete finder;
        CPitchMarksIf::destroy (&marks);
    }

    void feed (const std::vector<float>& signal)
    {
        for (std::size_t i = 0; i < signal.size(); i += 1024)
        {
            const float* block = signal.data() + i;
            finder->process (&block, static_cast<int> (std::min<std::size_t> (1024, signal.size() - i)));
        }
        finder->finish();
    }

    std::vector<PitchMark> all() const
    {
        PitchMark* p = nullptr;
        const int n = marks->getMarks (&p);
        return std::vector<PitchMark> (p, p + n);
    }
};

TEST (MarkFinder, SetUpFollowsTheSampleRate)
{
    struct Case { float rate; int hop, block, minPeriod, flush, buffer; };
    const Case cases[] = {
        { 22050.0f, 512, 2048, 16, 4096, 16384 },
        { 44100.0f, 1024, 2048, 32, 8192, 32768 },
        { 48000.0f, 1024, 2048, 32, 8192, 32768 },
        { 96000.0f, 2048, 4096, 64, 16384, 65536 },
        { 192000.0f, 4096, 8192, 128, 32768, 131072 },
    };
    for (const auto& c : cases)
    {
        Finder f (c.rate);
        ASSERT_NE (f.finder, nullptr);
        EXPECT_EQ (f.finder->getHop(), c.hop) << c.rate;
        EXPECT_EQ (f.finder->getBlockLength(), c.block) << c.rate;
        EXPECT_EQ (f.finder->getMinimumPeriod(), c.minPeriod) << c.rate;
        EXPECT_EQ (f.finder->getFlushLength(), c.flush) << c.rate;
        EXPECT_EQ (f.finder->getBufferLength(), c.buffer) << c.rate;
        EXPECT_EQ (f.finder->getFreeRoom(), c.buffer) << c.rate;
        // The empty store got its first mark.
        ASSERT_EQ (f.marks->getNumMarks(), 1);
        EXPECT_EQ (f.marks->getPosition (0), 0);
    }
}

TEST (MarkFinder, SilenceGivesMarksHalfTheAnalysisLengthApart)
{
    Finder f (44100.0f);
    f.feed (std::vector<float> (44100, 0.0f));
    const auto marks = f.all();
    ASSERT_GT (marks.size(), 10u);
    for (std::size_t i = 1; i + 1 < marks.size(); ++i)
    {
        EXPECT_EQ (marks[i].position - marks[i - 1].position, 1024) << i;
        EXPECT_EQ (marks[i].level, 0.0f);
        EXPECT_EQ (marks[i].onsetStrength, 0.0f);
        EXPECT_EQ (marks[i].voicing, 0.0f);
    }
}

TEST (MarkFinder, FinishPutsTheLastMarkAtTheEndOfTheInput)
{
    for (const int length : { 0, 1000, 44100, 50001 })
    {
        Finder f (44100.0f);
        testsupport::ToneSpec tone;
        tone.frequencyHz = 150.0;
        f.feed (testsupport::harmonicTone (tone, 44100.0, length));
        const auto marks = f.all();
        ASSERT_FALSE (marks.empty());
        const PitchMark& last = marks.back();
        EXPECT_EQ (last.position, length);
        EXPECT_EQ (last.level, 0.0f);
        EXPECT_EQ (last.voicing, 0.0f);
        EXPECT_EQ (last.period, 0.0f);
        EXPECT_EQ (last.onsetStrength, 0.0f);
        EXPECT_EQ (last.peakSpread, 0.0f);
        for (std::size_t i = 1; i < marks.size(); ++i)
            ASSERT_GT (marks[i].position, marks[i - 1].position) << "length " << length << " mark " << i;
        EXPECT_TRUE (length > 0 || marks.size() == 1u);
    }
}

TEST (MarkFinder, NoStoredMarkLiesCloserThanAQuarterOfTheMinimumPeriod)
{
    // A melody with jumps and gaps: marks are dropped rather than crowded.
    const auto notes = testsupport::scaleNotes ({ 40, 76, 45, 84, 52 }, 0.2, 0.02, 0.05);
    Finder f (44100.0f);
    f.feed (testsupport::noteSequence (notes, 44100.0, 1.3));
    const auto marks = f.all();
    for (std::size_t i = 1; i + 1 < marks.size(); ++i)
        EXPECT_GE (marks[i].position - marks[i - 1].position, f.finder->getMinimumPeriod() / 4) << i;
}

TEST (MarkFinder, ATonesMarksFollowItsPeriodAndItsAttackIsAnOnset)
{
    testsupport::ToneSpec tone;
    tone.frequencyHz = 220.0;
    tone.amplitude = 0.8;
    std::vector<float> signal (22050, 0.0f);  // half a second of silence, then the tone
    const auto body = testsupport::harmonicTone (tone, 44100.0, 44100);
    signal.insert (signal.end(), body.begin(), body.end());
    Finder f (44100.0f);
    f.feed (signal);
    const auto marks = f.all();

    // Well inside the tone: spacing and period 44100 / 220 = 200.45 samples, voiced.
    std::vector<double> spacings;
    for (std::size_t i = 1; i + 1 < marks.size(); ++i)
    {
        if (marks[i - 1].position <= 30000 || marks[i].position >= 60000)
            continue;
        spacings.push_back (marks[i].position - marks[i - 1].position);
        EXPECT_GT (marks[i].voicing, 0.0f) << marks[i].position;
        EXPECT_NEAR (marks[i].period, 200.45f, 0.05f) << marks[i].position;
    }
    ASSERT_GT (spacings.size(), 100u);
    double mean = 0.0;
    for (double s : spacings)
        mean += s;
    mean /= static_cast<double> (spacings.size());
    EXPECT_NEAR (mean, 200.45, 1.0);

    // The first marks of the tone carry the onset.
    float strongest = 0.0f;
    for (const auto& m : marks)
        if (m.position > 22050 && m.position < 22050 + 2000)
            strongest = std::max (strongest, m.onsetStrength);
    EXPECT_GT (strongest, 0.7f);
    // Before the attack nothing rose.
    for (const auto& m : marks)
        EXPECT_TRUE (m.position >= 22050 || m.onsetStrength == 0.0f) << m.position;
}

TEST (MarkFinder, VoicedMarksMoveToAPeakOnlyWhenItIsClearlyStronger)
{
    // A tone of exactly 200 samples per period from sample 0: the correlation keeps every
    // mark on the phase of the first, 0. Its fifteen harmonics (1/h, in phase) peak two or
    // three samples after that phase. A voiced mark moves to the strongest sample of its
    // period only when its square is more than 1.25 times the square at the mark: three
    // samples off it is 1.374 times, two samples off 1.153 times.
    struct Case
    {
        int peakAt;
        int expectedPhase;
    };
    const Case cases[] = { { 3, 3 }, { 2, 0 } };
    for (const Case& c : cases)
    {
        std::vector<float> tone (44100);
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            double x = 0.0;
            for (int h = 1; h <= 15; ++h)
                x += std::cos (2.0 * M_PI * h * (static_cast<double> (n % 200) - c.peakAt) / 200.0) / h;
            tone[n] = static_cast<float> (0.24 * x);
        }
        Finder f (44100.0f);
        f.feed (tone);
        int counted = 0;
        for (const auto& m : f.all())
        {
            if (m.position < 13000 || m.position > 40000 || ! (m.voicing > 0.0f))
                continue;
            ++counted;
            EXPECT_EQ (m.position % 200, c.expectedPhase) << "peak at " << c.peakAt << ", mark at " << m.position;
        }
        EXPECT_GT (counted, 100) << "peak at " << c.peakAt;
    }
}

TEST (MarkFinder, AnAttackIsAnOnsetOnlyAboveTheFiltersFloors)
{
    // Sines starting after 0.3 s of silence. The high-pass (0.5 x - 0.5 x') passes
    // sin (pi f / rate) of a sine: 0.142 at 2 kHz; the low-pass (0.1 x + 0.9 y) passes
    // 0.348 at 2 kHz and 0.989 at 110 Hz. A filter's period peak counts towards an onset
    // only above 0.01 (high-pass) or 0.1 (low-pass); the attack then rises from nothing and
    // gives nearly 1.
    struct Case
    {
        const char* name;
        double hz, amplitude;
        bool onset;
    };
    const Case cases[] = {
        { "2 kHz at 0.1 (high-pass peak 0.0142, low-pass 0.035)", 2000.0, 0.1, true },
        { "2 kHz at 0.05 (high-pass peak 0.0071, low-pass 0.017)", 2000.0, 0.05, false },
        { "110 Hz at 0.15 (low-pass peak 0.148, high-pass 0.0012)", 110.0, 0.15, true },
        { "110 Hz at 0.05 (low-pass peak 0.049)", 110.0, 0.05, false },
    };
    for (const Case& c : cases)
    {
        std::vector<float> signal (13230, 0.0f);
        for (int n = 0; n < 30000; ++n)
            signal.push_back (static_cast<float> (c.amplitude * std::sin (2.0 * M_PI * c.hz * n / 44100.0)));
        Finder f (44100.0f);
        f.feed (signal);
        float strongest = 0.0f;
        for (const auto& m : f.all())
            strongest = std::max (strongest, m.onsetStrength);
        if (c.onset)
        {
            EXPECT_GT (strongest, 0.7f) << c.name;
        }
        else
        {
            EXPECT_EQ (strongest, 0.0f) << c.name;
        }
    }
}

struct PeriodCase
{
    float rate;
    double hz;
};

class MarkPeriods : public ::testing::TestWithParam<PeriodCase>
{
};

// The period a mark records is measured to a fraction of a sample, at short periods (where
// the tracker's agrees) and long ones alike, while the marks stay on whole samples.
TEST_P (MarkPeriods, FollowTheTruePeriodToAFractionOfASample)
{
    const PeriodCase c = GetParam();
    testsupport::ToneSpec tone;
    tone.frequencyHz = c.hz;
    tone.amplitude = 0.6;
    Finder f (c.rate);
    f.feed (testsupport::harmonicTone (tone, c.rate, static_cast<std::int64_t> (c.rate)));
    const double truth = c.rate / c.hz;
    const auto marks = f.all();
    std::vector<double> cents;
    for (const auto& m : marks)
        if (m.position > 0.3 * c.rate && m.position < 0.8 * c.rate && m.voicing > 0.0f)
            cents.push_back (1200.0 * std::log2 (truth / m.period));
    ASSERT_GT (cents.size(), 20u);
    std::sort (cents.begin(), cents.end());
    const double median = cents[cents.size() / 2];
    std::printf ("%g Hz at %g Hz, period %.3f: median %+.3f cents, range %+.3f .. %+.3f\n", c.hz, c.rate, truth,
                 median, cents.front(), cents.back());
    EXPECT_LT (std::fabs (median), 0.5);
    EXPECT_LT (std::max (-cents.front(), cents.back()), 3.0);
}

INSTANTIATE_TEST_SUITE_P (Tones, MarkPeriods,
                          ::testing::Values (PeriodCase { 8000.0f, 987.77 }, PeriodCase { 8000.0f, 329.63 },
                                             PeriodCase { 8000.0f, 82.41 }, PeriodCase { 16000.0f, 523.25 },
                                             PeriodCase { 22050.0f, 440.0 }, PeriodCase { 44100.0f, 329.63 },
                                             PeriodCase { 44100.0f, 1000.0 }, PeriodCase { 48000.0f, 80.0 },
                                             PeriodCase { 96000.0f, 987.77 }, PeriodCase { 96000.0f, 82.41 }));

TEST (MarkFinder, ResetStartsAgainFromAFirstMarkAtZero)
{
    Finder f (44100.0f);
    testsupport::ToneSpec tone;
    f.feed (testsupport::harmonicTone (tone, 44100.0, 20000));
    ASSERT_GT (f.marks->getNumMarks(), 2);
    f.finder->reset();
    ASSERT_EQ (f.marks->getNumMarks(), 1);
    EXPECT_EQ (f.marks->getPosition (0), 0);
    EXPECT_EQ (f.finder->getFreeRoom(), f.finder->getBufferLength());
}

TEST (MarkFinder, ReanalysisSplicesMarksOfTheTargetPeriod)
{
    // A 220 Hz tone re-found towards 110 Hz (an octave down) from its 20th mark on.
    testsupport::ToneSpec tone;
    tone.frequencyHz = 220.0;
    const auto signal = testsupport::harmonicTone (tone, 44100.0, 44100);
    Finder f (44100.0f);
    f.feed (signal);
    const auto before = f.all();
    const int first = 40;
    const std::int32_t start = before[first].position;
    const int length = 8192;
    const float* region = signal.data() + start;
    ASSERT_EQ (f.finder->reanalyseRange (&region, length, first, 45.0f), 0);

    const auto after = f.all();
    for (int i = 0; i < first; ++i)
        EXPECT_EQ (after[static_cast<std::size_t> (i)].position, before[static_cast<std::size_t> (i)].position);
    for (std::size_t i = 1; i < after.size(); ++i)
        ASSERT_GT (after[i].position, after[i - 1].position) << i;
    EXPECT_EQ (after.back().position, before.back().position);
    // Inside the region the marks run at about the forced period (401 samples).
    int inside = 0;
    for (std::size_t i = static_cast<std::size_t> (first) + 2; i < after.size(); ++i)
    {
        if (after[i].position >= start + length - 2000)
            continue;
        EXPECT_NEAR (after[i].position - after[i - 1].position, 401, 20) << i;
        EXPECT_EQ (after[i].voicing, 12.0f);
        ++inside;
    }
    EXPECT_GT (inside, 10);

    EXPECT_EQ (f.finder->reanalyseRange (&region, length, static_cast<int> (after.size()), 45.0f), 5000003);
    EXPECT_EQ (f.finder->reanalyseRange (nullptr, length, first, 45.0f), 5000003);
}
} // namespace
