// Reductions: fixed cases, the summation bound against a long-double reference at every
// alignment, and the searches' first-index rule over lengths and offsets (both paths, every
// alignment, the exact index past 2^24 elements).
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/avx/StatisticsKernels_avx.h"
#include "primitives/ElementReference.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
GuardedArray<float> guarded (const std::vector<float>& v, std::size_t offsetFloats)
{
    GuardedArray<float> a (v.size(), offsetFloats * 4);
    for (std::size_t i = 0; i < v.size(); ++i)
        a[i] = v[i];
    return a;
}

// Sums of magnitudes and long-double references of a sum and a dot product.
struct Reference
{
    long double value = 0;
    long double magnitudes = 0;
};

Reference referenceSum (const std::vector<float>& x)
{
    Reference r;
    for (float v : x)
    {
        r.value += v;
        r.magnitudes += std::fabs (static_cast<long double> (v));
    }
    return r;
}

Reference referenceDot (const std::vector<float>& a, const std::vector<float>& b)
{
    Reference r;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const long double p = static_cast<long double> (a[i]) * b[i];
        r.value += p;
        r.magnitudes += std::fabs (p);
    }
    return r;
}

constexpr double kU = 0x1p-24;
} // namespace

TEST (Statistics, FixedCases)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    for (std::int32_t hint : { 1, 0 })
    {
        float m = 0;
        const float four[] = { 1, 2, 3, 4 };
        EXPECT_EQ (L->mean (four, 4, &m, hint), kPrimOk);
        EXPECT_EQ (m, 2.5f);
        const float one[] = { -3.25f };
        EXPECT_EQ (L->mean (one, 1, &m, hint), kPrimOk);
        EXPECT_EQ (m, -3.25f);

        float sd = 0;
        const float eight[] = { 2, 4, 4, 4, 5, 5, 7, 9 };
        EXPECT_EQ (L->stdDev (eight, 8, &sd, hint), kPrimOk);
        EXPECT_LE (testsupport::ulpDistance (sd, static_cast<float> (std::sqrt (32.0 / 7.0))), 1u) << sd;
        const float same[] = { 3, 3 };
        EXPECT_EQ (L->stdDev (same, 2, &sd, hint), kPrimOk);
        EXPECT_EQ (bitsOf (sd), 0u);
        sd = 42;
        EXPECT_EQ (L->stdDev (same, 1, &sd, hint), kPrimErrBadLength);
        EXPECT_EQ (sd, 42.0f);

        // 10,000 copies of 0.1: in double within 0.001 of 1,000. In single-precision blocks
        // each of the 32 lanes adds 256 tenths in a row and ends about 6.1e-5 high (the
        // rounding goes the same way all along), so that sum is 1000.0019.
        const std::vector<float> tenths (10000, 0.1f);
        float tenthsMean = 0;
        ASSERT_EQ (L->mean (tenths.data(), 10000, &tenthsMean, hint), kPrimOk);
        // In single-precision blocks each lane adds a run of tenths and drifts one way: 32 lanes
        // of 256 at AVX end about 0.0019 high, 16 lanes of 625 at the SSE levels about 0.0061 low.
        const double drift = hint != kPrimHintFast ? 0.001 : std::string (L->name) == "avx" ? 0.002 : 0.007;
        EXPECT_NEAR (static_cast<double> (tenthsMean) * 10000.0, 1000.0, drift) << "hint " << hint;
    }
    float dot = 0;
    const float a[] = { 1, 2, 3 }, b[] = { 4, 5, 6 };
    EXPECT_EQ (L->dotProduct (a, b, 3, &dot), kPrimOk);
    EXPECT_EQ (dot, 32.0f);
    }
}

// The one-pass formula: with hint 1 the squares are rounded to single precision, so for
// pairs (1 + 2^-12, 1) D = n*Q - S*S comes out as -k^2 * 2^-24 and the AVX result is exactly 0;
// with squares in double it is the true deviation 2^-12 / sqrt (2) * sqrt (n / (n - 1)).
TEST (Statistics, StdDevOnePassFormulaGivesZeroWhenRoundingMakesDNegative)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    for (std::size_t pairs : { 1u, 17u, 500u, 5000u })
    {
        std::vector<float> v;
        for (std::size_t k = 0; k < pairs; ++k)
        {
            v.push_back (1.0f + 0x1p-12f);
            v.push_back (1.0f);
        }
        const double n = static_cast<double> (v.size());
        const auto truth = static_cast<float> (0x1p-12 / 2 * std::sqrt (n / (n - 1)));
        for (std::size_t offset = 0; offset < 8; ++offset)
        {
            const auto a = guarded (v, offset);
            float fast = -1, exact = -1;
            ASSERT_EQ (L->stdDev (a.data(), static_cast<std::int32_t> (v.size()), &fast, kPrimHintFast), kPrimOk);
            ASSERT_EQ (L->stdDev (a.data(), static_cast<std::int32_t> (v.size()), &exact, 0), kPrimOk);
            // The AVX level's blocks take every element into a float square; the SSE levels'
            // peeled head goes to double and may leave D just above 0.
            if (std::string (L->name) == "avx")
            {
                EXPECT_EQ (bitsOf (fast), 0u) << pairs << " pairs, offset " << offset;
            }
            EXPECT_LE (testsupport::ulpDistance (exact, truth), 1u) << pairs << " pairs, offset " << offset;
        }
    }
    }
}

// Mean, dot product and the deviation's sums against long double: the error of a sum of n
// terms stays within n * 2^-24 * the sum of their magnitudes (plus the final roundings).
TEST (Statistics, SummationBoundAtEveryAlignment)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    std::mt19937 rng (77);
    std::vector<std::int32_t> lengths { 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 8191, 8192, 8193, 8223, 8224, 16416, 100000 };
    for (int k = 0; k < 24; ++k)
        lengths.push_back (std::uniform_int_distribution<std::int32_t> (1, 100000) (rng));
    for (std::int32_t len : lengths)
    {
        std::vector<float> x (static_cast<std::size_t> (len)), y (x.size());
        // Values with a common offset, so that the sum is far from cancelling, mixed signs
        // in the dot product, where it may cancel.
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            x[i] = std::uniform_real_distribution<float> (-1.0f, 3.0f) (rng);
            y[i] = std::uniform_real_distribution<float> (-2.0f, 2.0f) (rng);
        }
        const Reference sum = referenceSum (x);
        const Reference dot = referenceDot (x, y);
        const double n = len;
        for (std::size_t offset = 0; offset < 8; ++offset)
        {
            const auto a = guarded (x, offset);
            const auto b = guarded (y, (offset * 5 + 3) % 8);
            for (std::int32_t hint : { 1, 0 })
            {
                float mean = 0;
                ASSERT_EQ (L->mean (a.data(), len, &mean, hint), kPrimOk);
                const long double refMean = sum.value / n;
                const double bound = (n + 2) * kU * static_cast<double> (sum.magnitudes) / n;
                EXPECT_LE (std::fabs (static_cast<double> (mean - refMean)), bound) << "mean len " << len << " offset " << offset << " hint " << hint;
            }
            float d = 0;
            ASSERT_EQ (L->dotProduct (a.data(), b.data(), len, &d), kPrimOk);
            EXPECT_LE (std::fabs (static_cast<double> (d - dot.value)), (n + 1) * kU * static_cast<double> (dot.magnitudes))
                << "dot len " << len << " offsets " << offset;
            ASSERT_TRUE (a.guardsIntact() && b.guardsIntact());
        }
    }
    }
}

namespace
{
// The first index of the largest (smallest) element, by the plain rule.
std::pair<float, std::int32_t> scalarSearch (const std::vector<float>& v, bool max)
{
    std::pair<float, std::int32_t> best { v[0], 0 };
    for (std::size_t i = 1; i < v.size(); ++i)
        if (max ? v[i] > best.first : v[i] < best.first)
            best = { v[i], static_cast<std::int32_t> (i) };
    return best;
}

using Search = std::function<PrimStatus (const float*, std::int32_t, float*, std::int32_t*)>;
} // namespace

// Lengths 1 to 100 (both paths and the switch at 33/34) at all 8 offsets, with ties spread
// over the lanes, against the scalar rule; also with a null index pointer.
TEST (Statistics, SearchesFindTheFirstIndexOnEveryPathAndAlignment)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    std::mt19937 rng (3);
    const std::pair<const char*, Search> searches[] = { { "max", L->maxIndex }, { "min", L->minIndex } };
    for (const auto& [name, search] : searches)
    {
        const bool max = std::string (name) == "max";
        for (std::int32_t len = 1; len <= 100; ++len)
            for (std::size_t offset = 0; offset < 8; ++offset)
                for (int pattern = 0; pattern < 4; ++pattern)
                {
                    // Few distinct values, so that the extreme occurs several times; pattern 3
                    // puts it only in the last element, pattern 2 only at positions >= len/2.
                    std::vector<float> v (static_cast<std::size_t> (len));
                    for (auto& e : v)
                        e = static_cast<float> (std::uniform_int_distribution<int> (-3, 3) (rng));
                    if (pattern >= 2)
                        for (std::size_t i = 0; i < v.size(); ++i)
                            if (max ? v[i] >= 3 : v[i] <= -3)
                                v[i] = 0;
                    if (pattern == 2)
                        for (std::size_t i = v.size() / 2; i < v.size(); i += 3)
                            v[i] = max ? 5.0f : -5.0f;
                    if (pattern == 3)
                        v.back() = max ? 9.0f : -9.0f;
                    const auto want = scalarSearch (v, max);
                    const auto a = guarded (v, offset);
                    float value = 0;
                    std::int32_t index = -7;
                    ASSERT_EQ (search (a.data(), len, &value, &index), kPrimOk);
                    ASSERT_EQ (value, want.first) << name << " len " << len << " offset " << offset << " pattern " << pattern;
                    ASSERT_EQ (index, want.second) << name << " len " << len << " offset " << offset << " pattern " << pattern;
                    float only = 0;
                    ASSERT_EQ (search (a.data(), len, &only, nullptr), kPrimOk);
                    ASSERT_EQ (only, want.first) << name << " value only, len " << len;
                }
    }
    }
}

TEST (Statistics, SearchFixedCases)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    float v = 0;
    std::int32_t i = -1;
    const float a[] = { 1, 5, 5, 2 };
    L->maxIndex (a, 4, &v, &i);
    EXPECT_EQ (v, 5.0f);
    EXPECT_EQ (i, 1);
    const float b[] = { 3, 1, 2, 1 };
    L->minIndex (b, 4, &v, &i);
    EXPECT_EQ (v, 1.0f);
    EXPECT_EQ (i, 1);

    const std::vector<float> sevens (100, 7.0f);
    L->maxIndex (sevens.data(), 100, &v, &i);
    EXPECT_EQ (i, 0);
    for (std::size_t offset = 0; offset < 8; ++offset)
    {
        std::vector<float> forty (40, 0.5f);
        forty[17] = forty[35] = 8.0f;
        const auto g = guarded (forty, offset);
        L->maxIndex (g.data(), 40, &v, &i);
        EXPECT_EQ (i, 17) << "offset " << offset;

        const auto negInf = guarded (std::vector<float> (40, -INFINITY), offset);
        L->maxIndex (negInf.data(), 40, &v, &i);
        EXPECT_EQ (v, -INFINITY);
        EXPECT_EQ (i, 0);
        const auto posInf = guarded (std::vector<float> (40, INFINITY), offset);
        L->minIndex (posInf.data(), 40, &v, &i);
        EXPECT_EQ (v, INFINITY);
        EXPECT_EQ (i, 0);
    }

    // A NaN after the first element is never taken, on either path.
    for (std::int32_t len : { 10, 40 })
    {
        std::vector<float> n (static_cast<std::size_t> (len), 1.0f);
        n[3] = NAN;
        n[7] = 2.0f;
        L->maxIndex (n.data(), len, &v, &i);
        EXPECT_EQ (v, 2.0f);
        EXPECT_EQ (i, 7);
        L->maxValue (n.data(), len, &v);
        EXPECT_EQ (v, 2.0f);
    }
    }
}

// Past 2^24 elements a float index would round; the index stays exact.
TEST (Statistics, SearchIndexExactBeyondTwoToThe24)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    const std::int32_t len = (1 << 24) + 100;
    std::vector<float> v (static_cast<std::size_t> (len), 0.0f);
    float value = 0;
    std::int32_t index = 0;
    for (std::int32_t at : { (1 << 24) + 37, (1 << 24) + 99, (1 << 24) - 1, (1 << 24) + 3 })
    {
        std::fill (v.begin(), v.end(), 0.0f);
        v[static_cast<std::size_t> (at)] = 1.0f;
        v[static_cast<std::size_t> (len - 1)] = 1.0f;  // a later tie must not win
        ASSERT_EQ (L->maxIndex (v.data(), len, &value, &index), kPrimOk);
        EXPECT_EQ (value, 1.0f);
        EXPECT_EQ (index, at);
        v[static_cast<std::size_t> (len - 1)] = 0.0f;
        v[static_cast<std::size_t> (at)] = -1.0f;
        ASSERT_EQ (L->minIndex (v.data(), len, &value, &index), kPrimOk);
        EXPECT_EQ (index, at);
    }
    // A tie across the block boundary keeps the earlier index.
    std::fill (v.begin(), v.end(), 0.0f);
    v[5] = v[(1 << 24) + 5] = 2.0f;
    L->maxIndex (v.data(), len, &value, &index);
    EXPECT_EQ (index, 5);
    // The last block shorter than the long path.
    v[static_cast<std::size_t> (len - 1)] = 3.0f;
    L->maxIndex (v.data(), (1 << 24) + 10, &value, &index);
    EXPECT_EQ (index, 5);
    v[(1 << 24) + 9] = 3.0f;
    L->maxIndex (v.data(), (1 << 24) + 10, &value, &index);
    EXPECT_EQ (index, (1 << 24) + 9);
    }
}

TEST (Statistics, ValueOnlyKernelsOfOtherTypes)
{
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP() << "AVX kernels";
    const double d[] = { 1.5, -7.0, 9.25, 3.0, 9.0, -8.5 };
    double dr = 0;
    vecMaxValueDoubleKernel_avx (d, 6, &dr);
    EXPECT_EQ (dr, 9.25);
    vecMinValueDoubleKernel_avx (d, 6, &dr);
    EXPECT_EQ (dr, -8.5);
    std::vector<std::int16_t> s (37);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t> ((static_cast<int> (i) * 7919) % 2001 - 1000);
    s[29] = 32767;
    s[3] = -32768;
    std::int16_t sr = 0;
    vecMaxValueInt16Kernel_avx (s.data(), 37, &sr);
    EXPECT_EQ (sr, 32767);
    vecMinValueInt16Kernel_avx (s.data(), 37, &sr);
    EXPECT_EQ (sr, -32768);
}

TEST (Statistics, ChecksComeBeforeWork)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    const float src[2] = { 1, 2 };
    float out = 42;
    std::int32_t index = 42;
    EXPECT_EQ (L->mean (nullptr, 0, &out, 1), kPrimErrNullPointer);
    EXPECT_EQ (L->mean (src, 0, nullptr, 1), kPrimErrNullPointer);
    EXPECT_EQ (L->stdDev (src, 2, nullptr, 1), kPrimErrNullPointer);
    EXPECT_EQ (L->maxIndex (src, 2, nullptr, &index), kPrimErrNullPointer);
    EXPECT_EQ (L->minIndex (nullptr, 2, &out, &index), kPrimErrNullPointer);
    EXPECT_EQ (L->maxIndex (src, 2, nullptr, nullptr), kPrimErrNullPointer);
    EXPECT_EQ (L->dotProduct (src, nullptr, 2, &out), kPrimErrNullPointer);
    EXPECT_EQ (L->dotProduct (src, src, 2, nullptr), kPrimErrNullPointer);
    for (std::int32_t len : { 0, -1, INT32_MIN })
    {
        EXPECT_EQ (L->mean (src, len, &out, 1), kPrimErrBadLength);
        EXPECT_EQ (L->stdDev (src, len, &out, 0), kPrimErrBadLength);
        EXPECT_EQ (L->maxIndex (src, len, &out, &index), kPrimErrBadLength);
        EXPECT_EQ (L->minIndex (src, len, &out, nullptr), kPrimErrBadLength);
        EXPECT_EQ (L->dotProduct (src, src, len, &out), kPrimErrBadLength);
    }
    EXPECT_EQ (out, 42.0f);
    EXPECT_EQ (index, 42);
    }
}
