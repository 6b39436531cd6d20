/*
 * Checks the toolkit's cross-correlation object at each installed level: the factory's transform
 * lengths and refusals, hand-worked sequences with and without normalisation, agreement with
 * direct lag sums, that unusable lengths leave the output untouched, and the mark estimator's
 * windowed sum against its whole correlation. The helpers own each correlator through a unique_ptr
 * and size every output as x + y - 1 lags pre-filled with -999, so entries a call did not write
 * still show -999. The last test selects one level before creation and another before use and
 * destruction.
 */
#include "InstalledLevels.h"

#include "dsp/analysis/CKKF.h"
#include "dsp/analysis/CtvrfCcf_If.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using analysistest::InstalledLevelTest;

namespace
{
// tvrfDestroyCcf takes the pointer's address, so it is the deleter's local copy that is cleared;
// the unique_ptr drops its own copy either way.
struct CcfDeleter
{
    void operator() (CtvrfCcf_If* p) const { tvrfDestroyCcf (&p); }
};
using CcfPtr = std::unique_ptr<CtvrfCcf_If, CcfDeleter>;

// EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; if creation fails, the returned pointer holds whatever the factory left.
CcfPtr makeCcf (int maxLength, int normalise)
{
    CtvrfCcf_If* ccf = nullptr;
    EXPECT_EQ (tvrfCreateCcf (&ccf, maxLength, normalise), tvrfOk);
    return CcfPtr (ccf);
}

// One output per lag: a size-3 x and a size-1 y give 3 entries, a pair of size 2 gives 3.
std::vector<float> correlate (CtvrfCcf_If& ccf, const std::vector<float>& x, const std::vector<float>& y)
{
    const int lengths[] = { static_cast<int> (x.size()), static_cast<int> (y.size()) };
    std::vector<float> out (x.size() + y.size() - 1, -999.0f);
    ccf.compute (out.data(), x.data(), y.data(), lengths);
    return out;
}
} // namespace

// The expected lengths in the table are the smallest power of two at least twice maxLength: 3
// needs 6 and gets 8, 5 needs 10 and gets 16, 1000 gets 2048.
TEST (CrossCorrelationFactory, TransformLengthAndRefusals)
{
    struct Case
    {
        int maxLength, expected, transformLength;
    };
    const Case cases[] = {
        { 2, tvrfOk, 4 },   { 3, tvrfOk, 8 },   { 4, tvrfOk, 8 },   { 5, tvrfOk, 16 },  { 1000, tvrfOk, 2048 },
        { 1, tvrfErrBadArgument, 0 },   // a 2-point transform is refused
        { 0, tvrfErrBadArgument, 0 },   { -3, tvrfErrBadArgument, 0 },
        { 1 << 30, tvrfErrBadArgument, 0 },  // N does not fit
        { 1 << 28, tvrfErrOutOfMemory, 0 },  // N floats do not fit a block
    };
    for (const auto& c : cases)
    {
        // The out-pointer starts non-null (its own address), so the null check after the call
        // proves a refusal clears it rather than leaving it unchanged.
        CtvrfCcf_If* ccf = reinterpret_cast<CtvrfCcf_If*> (&ccf);
        EXPECT_EQ (tvrfCreateCcf (&ccf, c.maxLength, 0), c.expected) << "max " << c.maxLength;
        if (c.expected == tvrfOk)
        {
            ASSERT_NE (ccf, nullptr);
            EXPECT_EQ (ccf->getTransformLength(), c.transformLength) << "max " << c.maxLength;
            EXPECT_EQ (tvrfDestroyCcf (&ccf), tvrfOk);
        }
        // Reached on both paths: a refusal must null the pointer, and a successful destroy must
        // null it too.
        EXPECT_EQ (ccf, nullptr);
    }
    CtvrfCcf_If* none = nullptr;
    EXPECT_EQ (tvrfDestroyCcf (&none), tvrfErrBadArgument);
    EXPECT_EQ (tvrfDestroyCcf (nullptr), tvrfErrBadArgument);
    EXPECT_EQ (tvrfCreateCcf (nullptr, 4, 0), tvrfErrBadArgument);
}

class CrossCorrelation : public InstalledLevelTest
{
};

// Output index i holds lag i - (min(a, b) - 1) of the sum over n of x[n + lag] * y[n]. For {1,2}
// against {1,2}: lag -1 gives 1*2 = 2, lag 0 gives 1 + 4 = 5, lag 1 gives 2. With normalise set,
// {1,3} against itself has plain sums {3,10,3}, and the expected values are those divided by 4,
// with no mean removed.
TEST_P (CrossCorrelation, KnownSequences)
{
    struct Case
    {
        std::vector<float> x, y;
        int normalise;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { { 1, 2, 3 }, { 1 }, 0, { 1, 2, 3 } },
        { { 1 }, { 1, 2, 3 }, 0, { 1, 0, 0 } },   // shorter first: lags 0 and up only
        { { 1, 2 }, { 1, 2 }, 0, { 2, 5, 2 } },
        { { 1, -1, 1, -1 }, { 1, -1, 1, -1 }, 1, { -0.1875f, 0.375f, -0.5625f, 0.75f, -0.5625f, 0.375f, -0.1875f } },
        { { 1, 3 }, { 1, 3 }, 1, { 0.75f, 2.5f, 0.75f } },   // the data keep their mean
    };
    for (const auto& c : cases)
    {
        auto ccf = makeCcf (4, c.normalise);
        const auto out = correlate (*ccf, c.x, c.y);
        ASSERT_EQ (out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR (out[i], c.expected[i], 1e-5) << "case x size " << c.x.size() << " y size " << c.y.size() << " i=" << i;
    }
}

// One correlator serves all four length pairs, so a longer call must leave nothing that spoils a
// shorter one. The reference sums in double. For a = 37, b = 100 there are 136 outputs and index 0
// is lag -36.
TEST_P (CrossCorrelation, MatchesDirectSumsUpToTheMaximumLength)
{
    const int maxLength = 100;
    auto ccf = makeCcf (maxLength, 0);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1, 1);
    for (auto [a, b] : { std::pair { 100, 100 }, std::pair { 37, 100 }, std::pair { 100, 1 }, std::pair { 63, 64 } })
    {
        std::vector<float> x (static_cast<std::size_t> (a)), y (static_cast<std::size_t> (b));
        for (auto& v : x) v = dist (rng);
        for (auto& v : y) v = dist (rng);
        const auto out = correlate (*ccf, x, y);
        const int m = std::min (a, b);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const int lag = static_cast<int> (i) - (m - 1);
            double r = 0;
            for (int n = 0; n < b; ++n)
                if (n + lag >= 0 && n + lag < a)
                    r += static_cast<double> (x[static_cast<std::size_t> (n + lag)]) * y[static_cast<std::size_t> (n)];
            ASSERT_NEAR (out[i], r, 1e-4) << "a=" << a << " b=" << b << " lag " << lag;
        }
    }
}

// Every pair has one length above the maximum of 4 or below 1, and each must leave all 16
// sentinels in place.
TEST_P (CrossCorrelation, LengthsOutsideTheMaximumWriteNothing)
{
    auto ccf = makeCcf (4, 0);
    const std::vector<float> x (8, 1.0f), y (8, 1.0f);
    for (auto [a, b] : { std::pair { 5, 2 }, std::pair { 2, 5 }, std::pair { 0, 2 }, std::pair { 2, 0 }, std::pair { -1, 3 } })
    {
        std::vector<float> out (16, -999.0f);
        const int lengths[] = { a, b };
        ccf->compute (out.data(), x.data(), y.data(), lengths);
        for (float v : out)
            ASSERT_EQ (v, -999.0f) << "a=" << a << " b=" << b;
    }
    // Without an output array only the internal result is made.
    const int lengths[] = { 3, 2 };
    // A call with no output array still leaves the object usable: the next correlation gives the
    // hand-worked {2, 5, 2}.
    ccf->compute (nullptr, x.data(), y.data(), lengths);
    EXPECT_EQ (correlate (*ccf, { 1, 2 }, { 1, 2 }), (std::vector<float> { 2, 5, 2 }));
}

INSTANTIATE_FOR_EVERY_LEVEL (CrossCorrelation);

// The mark finder's estimator summing only a window of lags: the same values as its whole
// correlation through transforms (to rounding) inside the window, nothing touched outside,
// and the same peak. Windows of fewer and of more than 32 lags, reaching past the overlap
// (|lag| >= count gives 0) and both signs of lag.
class MarkEstimatorWindow : public InstalledLevelTest
{
};

// y starts count / 2 samples into the same signal as x, so the two overlap. Result index i is lag
// i - length / 2; the first case's window 108..132 covers lags -20..4. The tolerance scales with
// the largest magnitude of the whole correlation, since errors from the transform path grow with
// it.
TEST_P (MarkEstimatorWindow, SumsTheWindowAsTheTransformsDo)
{
    struct Case
    {
        int length, count, from, last;
    };
    const Case cases[] = {
        { 256, 88, 128 - 20, 128 + 4 },     // a few lags around a short period
        { 256, 88, 128 - 30, 128 + 40 },    // one group of 32 and single lags
        { 256, 88, 0, 255 },                // every lag, past the overlap at both ends
        { 1024, 300, 512 - 100, 512 - 3 },  // negative lags only, three groups
        { 1024, 300, 512 + 250, 512 + 330 },// the overlap ends inside the window
        { 64, 32, 0, 63 },
    };
    std::mt19937 random (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (const auto& c : cases)
    {
        tvrSPAdapter::CKKF* estimator = nullptr;
        ASSERT_EQ (tvrSPAdapter::CKKF::create (&estimator, c.length), tvrfOk);
        std::vector<float> signal (static_cast<std::size_t> (2 * c.count));
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = std::sin (0.3f * static_cast<float> (i)) + 0.2f * uniform (random);
        const float* x = signal.data();
        const float* y = signal.data() + c.count / 2;
        estimator->correlate (x, y, c.count);
        const std::vector<float> whole (estimator->getResult(), estimator->getResult() + c.length);
        // Mark the result so that writes outside the window show.
        estimator->correlate (y, x, c.count);
        const std::vector<float> other (estimator->getResult(), estimator->getResult() + c.length);
        estimator->correlateWindow (x, y, c.count, c.from, c.last);
        const float* windowed = estimator->getResult();

        double largest = 0.0;
        for (float v : whole)
            largest = std::max (largest, std::fabs (static_cast<double> (v)));
        for (int i = 0; i < c.length; ++i)
        {
            const auto at = static_cast<std::size_t> (i);
            if (i < c.from || i > c.last)
                ASSERT_EQ (windowed[i], other[at]) << "outside the window, index " << i;
            else if (std::abs (i - c.length / 2) >= c.count)
                ASSERT_EQ (windowed[i], 0.0f) << "no overlap, index " << i;
            else
                ASSERT_NEAR (windowed[i], whole[at], 1e-5 * largest) << "index " << i << ", length " << c.length;
        }
        tvrSPAdapter::CKKF::destroy (&estimator);
    }
}

// peakWindow gives a window of 2 * range + 1 indices. After windowed correlation, findPeak must
// return the index it found on the whole correlation. Each pass reruns the whole correlation
// first, so the previous pass's windowed result is not carried into it.
TEST_P (MarkEstimatorWindow, FindsTheSamePeakAsTheWholeCorrelation)
{
    // A harmonic signal with a period of 37.3 samples: the peak near lag 37 either way.
    const int length = 512, count = 150;
    std::vector<float> signal (2 * count);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const float phase = 2.0f * 3.14159265f * static_cast<float> (i) / 37.3f;
        signal[i] = std::sin (phase) + 0.5f * std::sin (2.0f * phase + 0.3f) + 0.25f * std::sin (3.0f * phase + 1.1f);
    }
    tvrSPAdapter::CKKF* estimator = nullptr;
    ASSERT_EQ (tvrSPAdapter::CKKF::create (&estimator, length), tvrfOk);
    for (int range : { 3, 8, 40 })
    {
        const int limit = count - 1, previous = 35;
        estimator->correlate (signal.data(), signal.data() + count / 2, count);
        const int viaTransform = estimator->findPeak (limit, previous, range);
        int from = 0, last = -1;
        estimator->peakWindow (limit, previous, range, from, last);
        EXPECT_EQ (last - from, 2 * range) << "range " << range;
        estimator->correlateWindow (signal.data(), signal.data() + count / 2, count, from, last);
        EXPECT_EQ (estimator->findPeak (limit, previous, range), viaTransform) << "range " << range;
    }
    tvrSPAdapter::CKKF::destroy (&estimator);
}

INSTANTIATE_FOR_EVERY_LEVEL (MarkEstimatorWindow);

// The correlation keeps working and is destroyed cleanly when the level changes between
// its creation and its destruction (its FFT object goes back through its own class).
TEST (CrossCorrelationLevels, SurvivesALevelChangeBeforeDestruction)
{
    // Each candidate level is selected before creation, then the selection is switched to -1 after
    // the portable level and to 0 otherwise before the correlator is used and destroyed.
    for (int first : analysistest::kCandidateLevels)
    {
        tvrfSelectProcessorLevel (first);
        CtvrfCcf_If* ccf = nullptr;
        ASSERT_EQ (tvrfCreateCcf (&ccf, 8, 0), tvrfOk);
        tvrfSelectProcessorLevel (first == tvrfLevelPortable ? -1 : 0);
        EXPECT_EQ (correlate (*ccf, { 1, 2 }, { 1, 2 }), (std::vector<float> { 2, 5, 2 }));
        EXPECT_EQ (tvrfDestroyCcf (&ccf), tvrfOk);
        EXPECT_EQ (ccf, nullptr);
    }
    // Ends with -1 selected, so the loop's last choice does not remain in effect.
    tvrfSelectProcessorLevel (-1);
}
