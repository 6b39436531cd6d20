// The SSE levels' large-order real FFT in the default run: set-up tables, the tile reversal,
// the two-level real passes and the transforms up to order 21 (small enough for the emulated runs).
#include "FftSseLargeChecks.h"

#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"
#include "dsp/primitives/sse2/FftRealPasses_sse2.h"
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"
#include "dsp/primitives/sse4/FftRealPasses_sse4.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace fftrealtest;

namespace
{
bool isSse4 (const FftLevel& level)
{
    return std::string (level.name) == "sse4";
}

int reverseBits (int value, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

// The orders of the default run: every method switch (the last radix order and the first
// large one), the switch to two-level real tables, the first tiled reversal and the first
// copied one at SSE2/SSE3.
std::vector<int> defaultOrders (const FftLevel& level)
{
    return isSse4 (level) ? std::vector<int> { 18, 19, 20, 21 } : std::vector<int> { 16, 17, 18, 19, 20, 21 };
}
} // namespace

TEST (FftSseLargeOrders, TransformsMatchTheReference)
{
    for (const FftLevel* level : sseLevelsToRun())
        for (int order : defaultOrders (*level))
            checkSseAgainstReference (*level, order);
}

TEST (FftSseLargeOrders, ScalingIsAppliedOnce)
{
    for (const FftLevel* level : sseLevelsToRun())
        for (int order : isSse4 (*level) ? std::vector<int> { 19, 21 } : std::vector<int> { 18, 20 })
            checkSseScaling (*level, order);
}

// The methods on either side of each switch agree with each other: the round trip through the
// scaled inverse returns x at every order around the switches.
TEST (FftSseLargeOrders, MethodSwitchesRoundTrip)
{
    for (const FftLevel* level : sseLevelsToRun())
        for (int order : defaultOrders (*level))
        {
            const std::size_t n = std::size_t { 1 } << order;
            auto spec = makeSpec (*level, order, kFftScaleInverse);
            ASSERT_NE (spec, nullptr);
            const auto x = randomSignal (n, 77);
            std::vector<float> y (n);
            ASSERT_EQ (level->forward (x.data(), y.data(), spec.get(), nullptr), kPrimOk);
            ASSERT_EQ (level->inverse (y.data(), y.data(), spec.get(), nullptr), kPrimOk);
            double err = 0;
            for (std::size_t i = 0; i < n; ++i)
                err = std::max (err, std::abs (static_cast<double> (y[i]) - x[i]));
            EXPECT_LE (err, 1e-5) << level->name << " order " << order;
        }
}

// The first large order of each row-bits value; the recursing orders, whose depth-1 tables
// are checked too, run in the slow suite.
TEST (FftSseLargeOrders, ColumnTablesMatchTheirFormula)
{
    for (const FftLevel* level : sseLevelsToRun())
        for (int order : isSse4 (*level) ? std::vector<int> { 19, 21 } : std::vector<int> { 18, 22 })
            checkSseColumnTables (*level, order, 1);
}

// From the switch order on, the post and pre tables are two-level: the fine part (bins 1 to
// 1024) in the level's one-level layout, then plain coarse pairs for bins 1024 q.
TEST (FftSseLargeOrders, TwoLevelRealTablesMatchTheirFormula)
{
    for (const FftLevel* level : sseLevelsToRun())
    {
        const int order = isSse4 (*level) ? 21 : 19;
        const std::size_t n = std::size_t { 1 } << order;
        auto spec = makeSpec (*level, order, kFftNoScale);
        ASSERT_NE (spec, nullptr);
        for (const float* table : { spec->postTable, spec->preTable })
        {
            double worst = 0;
            for (std::size_t bin = 1; bin <= 1024; ++bin)
            {
                const std::size_t at = isSse4 (*level) ? 2 * ((bin - 1) ^ 1) : 8 * ((bin - 1) / 4) + (((bin - 1) % 4) ^ 1);
                const std::size_t second = isSse4 (*level) ? 1 : 4;
                const double a = 2 * M_PI * static_cast<double> (bin) / static_cast<double> (n);
                worst = std::max ({ worst, std::abs (table[at] - std::cos (a)), std::abs (table[at + second] + std::sin (a)) });
            }
            for (std::size_t q = 0; q < n / 4096; ++q)
            {
                const double a = 2 * M_PI * static_cast<double> (1024 * q) / static_cast<double> (n);
                worst = std::max ({ worst, std::abs (table[2048 + 2 * q] - std::cos (a)),
                                    std::abs (table[2048 + 2 * q + 1] + std::sin (a)) });
            }
            EXPECT_LE (worst, 1e-7) << level->name;
        }
    }
}

// Both levels' two-level passes give the same bits for the same input, with their own tables;
// aligned and 4 or 8 bytes off.
TEST (FftSseLargeOrders, TwoLevelPassesAgreeAcrossLevels)
{
    if (! levelRuns ("sse4") || ! levelRuns ("sse2"))
        GTEST_SKIP() << "needs both SSE levels";
    const int order = 21;
    const std::size_t n = std::size_t { 1 } << order;
    auto spec4 = makeSpec (fftLevelNamed ("sse4"), order, kFftNoScale);
    auto spec2 = makeSpec (fftLevelNamed ("sse2"), order, kFftNoScale);
    const auto input = randomSignal (n, 21);
    for (std::size_t offset : { 0u, 4u, 8u })
    {
        testsupport::GuardedArray<float> a (n, offset), b (n, offset);
        std::memcpy (a.data(), input.data(), n * 4);
        std::memcpy (b.data(), input.data(), n * 4);
        fftRealPostProcess_sse4 (a.data(), static_cast<std::int32_t> (n / 2), 1, spec4->postTable);
        fftRealPostProcess_sse2 (b.data(), static_cast<std::int32_t> (n / 2), 1, spec2->postTable);
        EXPECT_TRUE (sameBits (a.data(), b.data(), n)) << "post, offset " << offset;
        fftRealPreProcess_sse4 (input.data(), a.data(), static_cast<std::int32_t> (n / 2), -1, spec4->preTable);
        fftRealPreProcess_sse2 (input.data(), b.data(), static_cast<std::int32_t> (n / 2), -1, spec2->preTable);
        EXPECT_TRUE (sameBits (a.data(), b.data(), n)) << "pre, offset " << offset;
        EXPECT_TRUE (a.guardsIntact() && b.guardsIntact());
    }
}

// A tile of 4096 complex values, at 16-, 8- and 4-byte alignment, ends in 12-bit bit-reversed
// order, at both levels.
TEST (FftSseLargeOrders, TileReversalIsTheTwelveBitReversal)
{
    std::vector<std::int32_t> swapList (2048);
    fftBuildSwapPairs (12, swapList.data());
    for (const FftLevel* level : sseLevelsToRun())
        for (std::size_t offset : { 0u, 8u, 4u })
        {
            testsupport::GuardedArray<float> tile (2 * 4096, offset);
            for (int i = 0; i < 2 * 4096; ++i)
                tile[static_cast<std::size_t> (i)] = static_cast<float> (i);
            (isSse4 (*level) ? fftBitReverseTile_sse4 : fftBitReverseTile_sse2) (tile.data(), swapList.data());
            int wrong = 0;
            for (int i = 0; i < 4096; ++i)
            {
                const int from = reverseBits (i, 12);
                if (tile[2 * static_cast<std::size_t> (i)] != 2.0f * from
                    || tile[2 * static_cast<std::size_t> (i) + 1] != 2.0f * from + 1)
                    ++wrong;
            }
            EXPECT_EQ (wrong, 0) << level->name << " offset " << offset;
            EXPECT_TRUE (tile.guardsIntact());
        }
}
