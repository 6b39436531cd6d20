// The SSE levels' large-order real FFT in the default run: set-up tables, the tile reversal,
// the two-level real passes and the transforms up to order 21 (small enough for the emulated runs).
#include "FftSseLargeChecks.h"

#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"
#include "dsp/primitives/sse2/FftRealPasses_sse2.h"
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"
#include "dsp/primitives/sse4/FftRealPasses_sse4.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

template <typename T>
T* alignUp32 (T* p)
{
    return reinterpret_cast<T*> ((reinterpret_cast<std::uintptr_t> (p) + 31) & ~std::uintptr_t { 31 });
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

// One order per row and tile bits of each level; the depth-1 tables of the recursing orders
// are checked below through the builder and in the slow suite inside their records.
TEST (FftSseLargeOrders, ColumnTablesMatchTheirFormula)
{
    for (const FftLevel* level : sseLevelsToRun())
        for (int order : isSse4 (*level) ? std::vector<int> { 19, 20, 21 } : std::vector<int> { 18, 19, 22, 23 })
            checkSseColumnTables (*level, order, 1);

    // m = 19 at SSE4.2: the first stage of the first group is a radix 4 over spans of 2^15, so
    // its factors of r = 1 start at e^(-2 pi i c / 2^17).
    if (levelRuns ("sse4"))
    {
        auto spec = makeSpec (fftLevelNamed ("sse4"), 20, kFftNoScale);
        ASSERT_NE (spec, nullptr);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR (spec->columnTwiddles[0][c], std::cos (2 * M_PI * c / 131072.0), 1e-7) << c;
            EXPECT_NEAR (spec->columnTwiddles[0][4 + c], -std::sin (2 * M_PI * c / 131072.0), 1e-7) << c;
        }
    }
}

// The first recursion's rows (complex order 18 at SSE4.2, 17 at SSE2/SSE3) through the core at
// depth 1, on one row with the tables the builder makes for that depth: the result, left in
// split blocks, is the row's DFT; a scaling record scales each value once, bit for bit.
TEST (FftSseLargeOrders, DepthOneCoreOnOneRow)
{
    for (const FftLevel* level : sseLevelsToRun())
    {
        const bool sse4 = isSse4 (*level);
        const int m = sse4 ? 18 : 17;
        const std::size_t n = std::size_t { 1 } << m;
        SCOPED_TRACE (level->name);

        std::vector<float> sine ((n / 2) + 64);
        float* S = alignUp32 (sine.data());
        (sse4 ? fftBuildSineTable_sse4 : fftBuildSineTable_sse2) (m + 1, S);
        const int diff = m - largeRowBits (*level)[m];
        std::vector<float> tables (((std::size_t { 8 } << diff) + (std::size_t { 4 } << m)) / 4 + 64);
        FftRealSpec record {};
        float* end = (sse4 ? fftBuildLargeTwiddles_sse4 : fftBuildLargeTwiddles_sse2) (
            &record, m, S, m + 1, 1, alignUp32 (tables.data()), nullptr);
        EXPECT_EQ (record.columnTwiddles[0], nullptr);
        ASSERT_NE (record.columnTwiddles[1], nullptr);
        EXPECT_LE (end, tables.data() + tables.size());
        EXPECT_EQ (record.radixTwiddles, alignUp32 (tables.data()));
        EXPECT_EQ (record.workBytes, std::max (8 << diff, 8 << largeTileBits (*level)[m]));
        checkLevelTable (record.columnTwiddles[1], m, largeRowBits (*level)[m], largeTileBits (*level)[m], "depth 1");

        const auto x = randomSignal (2 * n, 600u + static_cast<unsigned> (m));
        testsupport::GuardedArray<float> work (static_cast<std::size_t> (record.workBytes) / 4, 0);
        for (bool inverse : { false, true })
        {
            auto run = [&] (const FftRealSpec& r) {
                std::vector<float> data (2 * n + 8);
                float* row = alignUp32 (data.data());
                for (std::size_t k = 0; k < n; ++k)
                {
                    const auto to = static_cast<std::size_t> (reverseBits (static_cast<int> (k), m));
                    row[2 * to] = x[2 * k];
                    row[2 * to + 1] = x[2 * k + 1];
                }
                const auto core = sse4 ? (inverse ? fftComplexLargeInverseCore_sse4 : fftComplexLargeForwardCore_sse4)
                                       : (inverse ? fftComplexLargeInverseCore_sse2 : fftComplexLargeForwardCore_sse2);
                core (&r, row, m, 1, work.data());
                std::vector<float> natural (2 * n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    natural[2 * k] = row[8 * (k / 4) + k % 4];
                    natural[2 * k + 1] = row[8 * (k / 4) + 4 + k % 4];
                }
                return natural;
            };
            const auto got = run (record);
            const auto want = referenceDft (x.data(), n, inverse);
            EXPECT_LE (relativeRms (got.data(), want), 1e-6) << inverse;

            FftRealSpec scaling = record;
            (inverse ? scaling.scaleInverse : scaling.scaleForward) = 1;
            scaling.scale = std::ldexp (1.0f, -27);
            const auto scaled = run (scaling);
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < 2 * n; ++i)
                mismatches += scaled[i] != got[i] * std::ldexp (1.0f, -27);
            EXPECT_EQ (mismatches, 0u) << inverse;
        }
        EXPECT_TRUE (work.guardsIntact());
    }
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
            (isSse4 (*level) ? fftBitReverseTile_sse4 : fftBitReverseTile_sse2) (tile.data(), 4096, swapList.data());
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
