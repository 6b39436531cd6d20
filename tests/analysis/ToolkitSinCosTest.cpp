// The SSE levels' sine and cosine body of the toolkit (entry 32 at levels 5, 4 and 3): its
// accuracy, the hand-off of blocks to the large-argument routine (counted through a stand-in),
// checks, infinity, in-place use, and the levels against each other and against AVX.
#include "analysis/InstalledLevels.h"
#include "dsp/analysis/TvrfLibrary.h"
#include "dsp/analysis/sse/TvrfKernels_sse.h"
#include "dsp/primitives/VectorSinCos.h"
#include "support/core/Ulp.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using testsupport::bitsOf;
using testsupport::floatFromBits;
using testsupport::ulpDistance;

namespace
{
int largeArgCalls = 0;

void countingLargeArg (std::int32_t index, const float* src, float* sinDst, float* cosDst, std::int32_t* status)
{
    ++largeArgCalls;
    vecSinCosLargeArg_sse2 (index, src, sinDst, cosDst, status);
}

struct Results
{
    std::vector<float> s, c;
    int status;
};

Results body (const std::vector<float>& x)
{
    Results r { std::vector<float> (x.size()), std::vector<float> (x.size()), 0 };
    r.status = tvrfsse::sinCos (r.s.data(), r.c.data(), x.data(), static_cast<int> (x.size()), countingLargeArg);
    return r;
}

float nearestSin (float x) { return static_cast<float> (std::sin (static_cast<double> (x))); }
float nearestCos (float x) { return static_cast<float> (std::cos (static_cast<double> (x))); }

// The body and the large-argument routine it calls here are built for the SSE2/SSE3 level.
bool sseBodyRunsHere() { return __builtin_cpu_supports ("sse3"); }

bool isSseLevel (int level) { return level >= tvrfLevelSSE2 && level <= tvrfLevelSSE42; }

// Every stride-th float up to |x| <= limit bits, both signs, in batches of 4096 (so blocks
// take the path their elements ask for).
template <typename Fn>
void sweep (std::uint32_t lastBits, std::uint32_t stride, Fn fn)
{
    std::vector<float> x;
    for (std::uint32_t sign : { 0u, 0x80000000u })
        for (std::uint64_t b = 0; b <= lastBits; b += stride)
        {
            x.push_back (floatFromBits (sign | static_cast<std::uint32_t> (b)));
            if (x.size() == 4096 || b + stride > lastBits)
            {
                fn (x);
                x.clear();
            }
        }
}
} // namespace

TEST (ToolkitSinCos, FastAndLargePathsWithinOneUlp)
{
    if (! sseBodyRunsHere())
        GTEST_SKIP() << "the SSE body needs SSE3";
    std::uint64_t worst = 0, correct = 0, count = 0;
    float worstAt = 0;
    sweep (0x7F7FFFFFu, 997, [&] (const std::vector<float>& x) {
        const Results r = body (x);
        ASSERT_EQ (r.status, 0);
        for (std::size_t i = 0; i < x.size(); ++i)
            for (auto [got, want] : { std::pair<float, float> { r.s[i], nearestSin (x[i]) }, { r.c[i], nearestCos (x[i]) } })
            {
                const std::uint64_t u = ulpDistance (got, want);
                if (u > worst)
                {
                    worst = u;
                    worstAt = x[i];
                }
                correct += u == 0;
                ++count;
            }
    });
    std::printf ("  toolkit sine and cosine: worst %llu ulp at %.9g, %.5f%% of %llu correctly rounded\n",
                 static_cast<unsigned long long> (worst), static_cast<double> (worstAt), 100.0 * static_cast<double> (correct) / static_cast<double> (count),
                 static_cast<unsigned long long> (count));
    EXPECT_LE (worst, 1u);

    // The fast path alone, densely over its whole range.
    worst = 0;
    sweep (0x461C4000u, 61, [&] (const std::vector<float>& x) {
        largeArgCalls = 0;
        const Results r = body (x);
        ASSERT_EQ (largeArgCalls, 0);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            worst = std::max (worst, ulpDistance (r.s[i], nearestSin (x[i])));
            worst = std::max (worst, ulpDistance (r.c[i], nearestCos (x[i])));
        }
    });
    EXPECT_LE (worst, 1u);
}

TEST (ToolkitSinCos, BlocksGoToTheLargeArgumentRoutineAsAWhole)
{
    if (! sseBodyRunsHere())
        GTEST_SKIP() << "the SSE body needs SSE3";
    // 10000 stays on the fast path; 10000.001 sends its block.
    std::vector<float> x (8, 0.5f);
    x[3] = 10000.0f;
    largeArgCalls = 0;
    body (x);
    EXPECT_EQ (largeArgCalls, 0);
    x[3] = 10000.001f;
    largeArgCalls = 0;
    body (x);
    EXPECT_EQ (largeArgCalls, 8);

    // len 9: 20000 last is one call on its own; first sends the whole block of eight.
    std::vector<float> nine (9, 0.25f);
    nine[8] = 20000.0f;
    largeArgCalls = 0;
    body (nine);
    EXPECT_EQ (largeArgCalls, 1);
    nine[8] = 0.25f;
    nine[0] = 20000.0f;
    largeArgCalls = 0;
    body (nine);
    EXPECT_EQ (largeArgCalls, 8);
    for (float nonFinite : { INFINITY, NAN })
    {
        nine[0] = nonFinite;
        largeArgCalls = 0;
        body (nine);
        EXPECT_EQ (largeArgCalls, 8);
    }

    // The small neighbours of a large element get their correctly rounded values.
    const std::vector<float> block { 0.1f, -2.5f, 20000.0f, 3.0f, 1e-6f, -0.0f, 7.75f, 1.5707964f };
    const Results r = body (block);
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        EXPECT_EQ (bitsOf (r.s[i]), bitsOf (nearestSin (block[i]))) << block[i];
        EXPECT_EQ (bitsOf (r.c[i]), bitsOf (nearestCos (block[i]))) << block[i];
    }
    // sin (-0) is -0 on both paths.
    const Results fast = body ({ -0.0f, 0.0f, 1, 1, 1, 1, 1, 1, -0.0f });
    EXPECT_EQ (bitsOf (fast.s[0]), 0x80000000u);
    EXPECT_EQ (bitsOf (fast.s[1]), 0u);
    EXPECT_EQ (bitsOf (fast.s[8]), 0x80000000u);
    EXPECT_EQ (fast.c[0], 1.0f);
}

TEST (ToolkitSinCos, ChecksInfinityAndInPlace)
{
    if (! sseBodyRunsHere())
        GTEST_SKIP() << "the SSE body needs SSE3";
    float a[8] = {}, b[8] = {};
    EXPECT_EQ (tvrfsse::sinCos (a, b, a, 0, countingLargeArg), -6);
    EXPECT_EQ (tvrfsse::sinCos (nullptr, b, a, 0, countingLargeArg), -8);
    EXPECT_EQ (tvrfsse::sinCos (a, nullptr, a, 4, countingLargeArg), -8);
    EXPECT_EQ (tvrfsse::sinCos (a, b, nullptr, -1, countingLargeArg), -8);

    for (std::size_t at : { std::size_t { 2 }, std::size_t { 9 } })
    {
        std::vector<float> x (11, 1.0f);
        x[at] = (at == 2) ? INFINITY : -INFINITY;
        const Results r = body (x);
        EXPECT_EQ (r.status, 19);
        EXPECT_TRUE (std::isnan (r.s[at]) && std::isnan (r.c[at]));
        EXPECT_EQ (r.s[at == 2 ? 3 : 8], nearestSin (1.0f));
    }
    std::vector<float> nan (3, NAN);
    EXPECT_EQ (body (nan).status, 0);

    // In place through either destination, over both paths and the tail.
    std::mt19937 rng (4);
    std::vector<float> x (37);
    for (float& v : x)
        v = std::uniform_real_distribution<float> (-15000.0f, 15000.0f) (rng);
    x[20] = 3e30f;
    const Results apart = body (x);
    std::vector<float> s = x, c (x.size());
    tvrfsse::sinCos (s.data(), c.data(), s.data(), 37, countingLargeArg);
    std::vector<float> c2 = x, s2 (x.size());
    tvrfsse::sinCos (s2.data(), c2.data(), c2.data(), 37, countingLargeArg);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_EQ (bitsOf (s[i]), bitsOf (apart.s[i])) << i;
        EXPECT_EQ (bitsOf (c[i]), bitsOf (apart.c[i])) << i;
        EXPECT_EQ (bitsOf (s2[i]), bitsOf (apart.s[i])) << i;
        EXPECT_EQ (bitsOf (c2[i]), bitsOf (apart.c[i])) << i;
    }
}

// Through the installed table: levels 5, 4 and 3 give the body's bits; AVX within one ulp of
// them each way (two apart at most), NaN as NaN and the sign of a zero sine left aside.
class ToolkitSinCosLevels : public analysistest::InstalledLevelTest
{
};

TEST_P (ToolkitSinCosLevels, LevelsAgreeWithTheBodyAndAvxWithinTheBounds)
{
    const int level = GetParam();
    if (! isSseLevel (level) && level != tvrfLevelAVX)
        GTEST_SKIP() << "the portable level uses the run time's functions";
    std::mt19937 rng (6);
    std::vector<float> x (1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i % 50 == 7) ? 3e5f * static_cast<float> (i) : std::uniform_real_distribution<float> (-12000.0f, 12000.0f) (rng);
    x[13] = INFINITY;
    x[14] = NAN;
    x[15] = -0.0f;
    std::vector<float> s (x.size()), c (x.size());
    const int status = tvrfSinCos (s.data(), c.data(), x.data(), static_cast<int> (x.size()));
    EXPECT_EQ (status, 19);
    largeArgCalls = 0;
    const Results ref = body (x);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if (isSseLevel (level))
        {
            ASSERT_EQ (bitsOf (s[i]), bitsOf (ref.s[i])) << "level " << level << " x " << x[i];
            ASSERT_EQ (bitsOf (c[i]), bitsOf (ref.c[i])) << "level " << level << " x " << x[i];
            continue;
        }
        if (std::isnan (ref.s[i]))
        {
            EXPECT_TRUE (std::isnan (s[i]) && std::isnan (c[i])) << x[i];
            continue;
        }
        const float sa = s[i] == 0.0f ? 0.0f : s[i], sb = ref.s[i] == 0.0f ? 0.0f : ref.s[i];
        EXPECT_LE (ulpDistance (sa, sb), 2u) << x[i];
        EXPECT_LE (ulpDistance (c[i], ref.c[i]), 2u) << x[i];
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitSinCosLevels);
