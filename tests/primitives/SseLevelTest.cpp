// Cases that tell the SSE levels' own rules: reductions at byte offsets, the two SSE levels
// against each other, exact results of integer data at every level, the packed-spectrum
// layout, and the zero fill's cache lookup through the probe seam.
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/sse2/ArithmeticKernels_sse2.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse4.h"
#include "primitives/ElementReference.h"
#include "primitives/FakeCpu.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;
using testsupport::GuardedBuffer;

namespace
{
// Copies v into a guarded array that starts offsetBytes into its buffer; offsets that are not
// multiples of 4 put the floats off their natural alignment.
GuardedArray<float> guardedAt (const std::vector<float>& v, std::size_t offsetBytes)
{
    GuardedArray<float> a (v.size(), offsetBytes);
    for (std::size_t i = 0; i < v.size(); ++i)
        putAt (a.data(), i, v[i]);
    return a;
}

// Every level not named avx counts as SSE.
bool isSse (const PrimLevel& L) { return std::string (L.name) != "avx"; }
} // namespace

TEST (SseLevels, StatisticsFixedCases)
{
    for (const PrimLevel* L : levelsToRun())
    {
        SCOPED_TRACE (L->name);
        const float four[] = { 1, 2, 3, 4 };
        float sd = 0;
        // Each case runs under both hint values, 1 and 0.
        for (std::int32_t hint : { 1, 0 })
        {
            ASSERT_EQ (L->stdDev (four, 4, &sd, hint), kPrimOk);
            // Sample deviation of 1 to 4: the mean is 2.5, the squared deviations are 2.25 + 0.25
            // + 0.25 + 2.25 = 5, divided by n - 1 = 3, so the result is sqrt (5/3) rounded once to
            // float.
            EXPECT_EQ (sd, static_cast<float> (std::sqrt (5.0 / 3.0)));
            const float fives[] = { 5, 5 };
            ASSERT_EQ (L->stdDev (fives, 2, &sd, hint), kPrimOk);
            // Equal values must give +0 exactly, not a tiny residue or -0.
            EXPECT_EQ (bitsOf (sd), 0u);
            const float withNaN[] = { 1, NAN };
            ASSERT_EQ (L->stdDev (withNaN, 2, &sd, hint), kPrimOk);
            // Only the SSE levels are held to a zero result here; the avx result with a NaN goes
            // unchecked.
            if (isSse (*L))
            {
                EXPECT_EQ (bitsOf (sd), 0u) << "a NaN numerator gives 0";
            }
        }

        float v = 0;
        std::int32_t i = -1;
        std::vector<float> big (3000, 0.25f);
        // The single maximum at 2500 lies far from both ends of the array.
        big[2500] = 4.0f;
        ASSERT_EQ (L->maxIndex (big.data(), 3000, &v, &i), kPrimOk);
        EXPECT_EQ (i, 2500);
        std::vector<float> twenty (20, 3.0f);
        // Two equal minima: the lower index, 7, wins.
        twenty[7] = twenty[13] = -2.0f;
        ASSERT_EQ (L->minIndex (twenty.data(), 20, &v, &i), kPrimOk);
        EXPECT_EQ (i, 7);
        const float minusOnes[] = { -1, -1 };
        ASSERT_EQ (L->minIndex (minusOnes, 2, &v, &i), kPrimOk);
        // When all values are equal, the index is 0.
        EXPECT_EQ (i, 0);
        for (std::int32_t len : { 20, 40 })
        {
            // A NaN at index 0 beats the larger 5.0 at index 9: both the value and the index come
            // from the NaN, at 20 and at 40 elements.
            std::vector<float> nanFirst (static_cast<std::size_t> (len), 1.0f);
            nanFirst[0] = NAN;
            nanFirst[9] = 5.0f;
            ASSERT_EQ (L->maxIndex (nanFirst.data(), len, &v, &i), kPrimOk);
            EXPECT_TRUE (std::isnan (v)) << len;
            EXPECT_EQ (i, 0) << len;
        }
        // A null index pointer: only the value is written.
        i = 77;
        ASSERT_EQ (L->maxIndex (big.data(), 3000, &v, nullptr), kPrimOk);
        EXPECT_EQ (v, 4.0f);
        EXPECT_EQ (i, 77);
        // Blocks of 8 with a lone extreme in each lane position.
        const float block[] = { -3, -1, -2, -5, -4, -6, -7, -8 };
        ASSERT_EQ (L->maxIndex (block, 8, &v, &i), kPrimOk);
        // -1, the second element of the block, is the maximum.
        EXPECT_EQ (v, -1.0f);
    }
}

// Sources a byte or two off a float boundary never reach a 16-byte boundary: the searches
// and sums still read only the array and find the same results.
TEST (SseLevels, ReductionsAtByteOffsetsStayInsideTheArray)
{
    std::mt19937 rng (11);
    for (const PrimLevel* L : levelsToRun())
    {
        if (! isSse (*L))
            continue;
        SCOPED_TRACE (L->name);
        // Lengths from 1 to 5000 cover tails of many small sizes and long runs; offsets of 1, 2,
        // 3, 5 and 13 bytes keep every float off a 4-byte boundary.
        for (std::int32_t len : { 1, 2, 5, 33, 34, 35, 41, 100, 2049, 5000 })
            for (std::size_t offset : { 1u, 2u, 3u, 5u, 13u })
            {
                std::vector<float> v (static_cast<std::size_t> (len));
                for (auto& e : v)
                    e = static_cast<float> (std::uniform_int_distribution<int> (-50, 50) (rng));
                v[static_cast<std::size_t> (len) - 1] = 99.0f;  // the maximum at the very end
                std::vector<float> w (v.size());
                for (auto& e : w)
                    e = static_cast<float> (std::uniform_int_distribution<int> (-9, 9) (rng));
                const auto a = guardedAt (v, offset);
                // The second array gets a different byte offset: 1, 2, 3, 5 and 13 map to 7, 14,
                // 5, 3 and 11.
                const auto b = guardedAt (w, (offset * 7) % 16);
                float value = 0;
                std::int32_t index = -1;
                ASSERT_EQ (L->maxIndex (a.data(), len, &value, &index), kPrimOk);
                EXPECT_EQ (value, 99.0f);
                EXPECT_EQ (index, len - 1) << len << " at " << offset;
                float lowest = 0;
                ASSERT_EQ (L->minValue (a.data(), len, &lowest), kPrimOk);
                EXPECT_EQ (lowest, *std::min_element (v.begin(), v.end()));

                // Integer data: sums and products are exact at any order.
                double sum = 0, dot = 0;
                // The magnitudes stay small: the sum is at most 5000 * 50 = 250000 and the dot
                // product at most 5000 * 50 * 9 = 2250000, both below 2^24, so every partial
                // result is an integer that float and double hold exactly.
                for (std::size_t k = 0; k < v.size(); ++k)
                {
                    sum += v[k];
                    dot += static_cast<double> (v[k]) * w[k];
                }
                for (std::int32_t hint : { 1, 0 })
                {
                    float mean = 0;
                    ASSERT_EQ (L->mean (a.data(), len, &mean, hint), kPrimOk);
                    // The expected mean is the exact sum divided in double and rounded to float
                    // once.
                    EXPECT_EQ (mean, static_cast<float> (sum / len)) << len << " at " << offset;
                }
                float d = 0;
                ASSERT_EQ (L->dotProduct (a.data(), b.data(), len, &d), kPrimOk);
                EXPECT_EQ (d, static_cast<float> (dot)) << len << " at " << offset;
                // The guards show that nothing was written around either array.
                ASSERT_TRUE (a.guardsIntact() && b.guardsIntact());
            }
    }
}

// Integer data give the same mean, deviation and dot product bit for bit at every level.
TEST (SseLevels, ExactReductionsAgreeAtEveryLevel)
{
    std::mt19937 rng (5);
    for (std::int32_t len : { 2, 3, 15, 16, 17, 40, 1024, 1031, 32768, 32790, 70000 })
    {
        std::vector<float> x (static_cast<std::size_t> (len)), y (x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // Integer values from -100 to 100.
            x[i] = static_cast<float> (std::uniform_int_distribution<int> (-100, 100) (rng));
            y[i] = static_cast<float> (std::uniform_int_distribution<int> (-100, 100) (rng));
        }
        // The first level and offset to run set the bits that every later level and offset must
        // repeat.
        bool first = true;
        float mean0 = 0, sd0 = 0, dot0 = 0;
        for (const PrimLevel* L : levelsToRun())
            for (std::size_t offset : { 0u, 4u, 8u })
            {
                const auto a = guardedAt (x, offset);
                // b's offset mirrors a's: offsets 0, 4 and 8 pair with 12, 8 and 4.
                const auto b = guardedAt (y, 12 - offset);
                float mean = 0, sd = 0, dot = 0;
                ASSERT_EQ (L->mean (a.data(), len, &mean, kPrimHintFast), kPrimOk);
                ASSERT_EQ (L->stdDev (a.data(), len, &sd, 0), kPrimOk);
                ASSERT_EQ (L->dotProduct (a.data(), b.data(), len, &dot), kPrimOk);
                if (first)
                {
                    mean0 = mean;
                    sd0 = sd;
                    dot0 = dot;
                    first = false;
                }
                EXPECT_EQ (bitsOf (mean), bitsOf (mean0)) << L->name << " len " << len;
                EXPECT_EQ (bitsOf (sd), bitsOf (sd0)) << L->name << " len " << len;
                EXPECT_EQ (bitsOf (dot), bitsOf (dot0)) << L->name << " len " << len;
            }
    }
}

// The two SSE levels compute the same bits on one processor: divide and square root by the
// same estimates, sums in the same order; dot products too, except for long arrays that are
// not both 16-byte aligned, which the SSE2/SSE3 level sums in another order.
TEST (SseLevels, BothSseLevelsGiveTheSameBits)
{
    std::vector<const PrimLevel*> sse;
    for (const PrimLevel* L : levelsToRun())
        if (isSse (*L))
            sse.push_back (L);
    // Needs two SSE levels that both run here.
    if (sse.size() < 2)
        GTEST_SKIP() << "needs both SSE levels";
    std::mt19937 rng (8);
    for (std::int32_t len : { 1, 7, 15, 16, 33, 100, 1025, 40000 })
        for (std::size_t offset : { 0u, 4u, 9u })
        {
            std::vector<float> x (static_cast<std::size_t> (len)), y (x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                // Denominators and roots come from 0.01 to 50, so none is zero or negative.
                x[i] = std::uniform_real_distribution<float> (0.01f, 50.0f) (rng);
                y[i] = std::uniform_real_distribution<float> (-3.0f, 3.0f) (rng);
            }
            std::vector<std::vector<float>> q, r;
            std::vector<float> means, sds, dots;
            for (const PrimLevel* L : sse)
            {
                auto num = guardedAt (y, offset);
                // divide reads den and overwrites num in place; den starts 4 bytes further on than
                // num, modulo 16.
                const auto den = guardedAt (x, (offset + 4) % 16);
                // divide's return only has to be non-negative.
                ASSERT_GE (L->divide (den.data(), num.data(), len), 0);
                auto root = guardedAt (x, offset);
                ASSERT_EQ (L->sqrt (root.data(), len), kPrimOk);
                std::vector<float> qv, rv;
                for (std::size_t i = 0; i < x.size(); ++i)
                {
                    qv.push_back (getAt (num.data(), i));
                    rv.push_back (getAt (root.data(), i));
                }
                q.push_back (qv);
                r.push_back (rv);
                float m = 0, s = 0, d = 0;
                const auto a = guardedAt (y, offset);
                // Per level, means takes hint 1 then hint 0, so entries 0 and 1 belong to the
                // first level and entries 2 and 3 to the second; sds fills the same way when len
                // is at least 2, the only lengths stdDev runs at.
                for (std::int32_t hint : { 1, 0 })
                {
                    ASSERT_EQ (L->mean (a.data(), len, &m, hint), kPrimOk);
                    means.push_back (m);
                    if (len >= 2)
                    {
                        ASSERT_EQ (L->stdDev (a.data(), len, &s, hint), kPrimOk);
                        sds.push_back (s);
                    }
                }
                const auto b = guardedAt (x, offset);
                ASSERT_EQ (L->dotProduct (a.data(), b.data(), len, &d), kPrimOk);
                dots.push_back (d);
            }
            const std::string where = "len " + std::to_string (len) + " offset " + std::to_string (offset);
            EXPECT_EQ (q[0], q[1]) << "divide " << where;
            EXPECT_EQ (r[0], r[1]) << "sqrt " << where;
            EXPECT_EQ (means[0], means[2]) << where;
            EXPECT_EQ (means[1], means[3]) << where;
            if (len >= 2)
            {
                EXPECT_EQ (sds[0], sds[2]) << where;
                EXPECT_EQ (sds[1], sds[3]) << where;
            }
            // Dot products are compared only for short arrays or offset 0, matching the exception
            // in the heading.
            if (len < 16 || offset == 0)
            {
                EXPECT_EQ (dots[0], dots[1]) << "dot " << where;
            }
        }
}

TEST (SseLevels, DotProductOfArraysOffFloatBoundaries)
{
    for (const PrimLevel* L : levelsToRun())
    {
        float d = 0;
        const float a[] = { 1, 2, 3 }, b[] = { 4, 5, 6 };
        // 1 * 4 + 2 * 5 + 3 * 6 = 32.
        ASSERT_EQ (L->dotProduct (a, b, 3, &d), kPrimOk);
        EXPECT_EQ (d, 32.0f) << L->name;
    }
    // The rest calls the sse2 level directly, so it needs that level to run on this processor.
    if (! levelNamed ("sse2").runsHere())
        GTEST_SKIP();
    // Both 2 bytes past a float boundary: every product into one lane, one after the other.
    std::vector<float> x (20), y (20);
    std::mt19937 rng (4);
    float sequential = 0;
    for (std::size_t i = 0; i < 20; ++i)
    {
        x[i] = std::uniform_real_distribution<float> (-1, 1) (rng);
        y[i] = std::uniform_real_distribution<float> (-1, 1) (rng);
        // volatile rounds each product to float before it is added, and the sum runs strictly left
        // to right.
        const volatile float p = x[i] * y[i];
        sequential = sequential + p;
    }
    const auto a = guardedAt (x, 2), b = guardedAt (y, 2);
    float d = 0;
    ASSERT_EQ (levelNamed ("sse2").dotProduct (a.data(), b.data(), 20, &d), kPrimOk);
    EXPECT_EQ (bitsOf (d), bitsOf (sequential));
}

TEST (SseLevels, PackedSpectrumProductKeepsTheLayout)
{
    for (const PrimLevel* L : levelsToRun())
    {
        SCOPED_TRACE (L->name);
        const float src[] = { 2, 3, 4, 5, 6 };
        float one[] = { 7, 100 };
        // Length 1: only element 0 changes, 7 * 2 = 14.
        ASSERT_EQ (L->multiplyPackedSpectrum (src, one, 1), kPrimOk);
        EXPECT_EQ (one[0], 14.0f);
        EXPECT_EQ (one[1], 100.0f);
        float two[] = { 7, 11, 100 };
        // Length 2: both elements are plain products, 7 * 2 = 14 and 11 * 3 = 33; the 100 past the
        // end stays.
        ASSERT_EQ (L->multiplyPackedSpectrum (src, two, 2), kPrimOk);
        EXPECT_EQ (two[0], 14.0f);
        EXPECT_EQ (two[1], 33.0f);
        EXPECT_EQ (two[2], 100.0f);
        // Odd length: element 0 real, then the pair (1, 2): (3 + 4i)(1 + 2i) = -5 + 10i.
        float three[] = { 7, 1, 2, 100 };
        ASSERT_EQ (L->multiplyPackedSpectrum (src, three, 3), kPrimOk);
        EXPECT_EQ (three[0], 14.0f);
        EXPECT_EQ (three[1], -5.0f);
        EXPECT_EQ (three[2], 10.0f);
        EXPECT_EQ (three[3], 100.0f);
    }
}

TEST (SseLevels, ExactClassFixedCases)
{
    for (const PrimLevel* L : levelsToRun())
    {
        SCOPED_TRACE (L->name);
        float t[] = { 0.5f, 1, NAN, 2 };
        // Values below 1 become 0, 1 itself stays, and the NaN is also replaced by 0.
        ASSERT_EQ (L->thresholdLess (t, 4, 1, 0), kPrimOk);
        EXPECT_EQ (t[0], 0.0f);
        EXPECT_EQ (t[1], 1.0f);
        EXPECT_EQ (t[2], 0.0f);
        EXPECT_EQ (t[3], 2.0f);
        float g[] = { 0.5f, 1, NAN, 2 };
        // Values above 1 become 9 while the NaN stays, so the two thresholds treat NaN
        // differently.
        ASSERT_EQ (L->thresholdGreater (g, 4, 1, 9), kPrimOk);
        EXPECT_EQ (g[0], 0.5f);
        EXPECT_EQ (g[1], 1.0f);
        EXPECT_TRUE (std::isnan (g[2]));
        EXPECT_EQ (g[3], 9.0f);
        float z[] = { -0.0f };
        // abs of -0 gives +0, with every bit clear.
        ASSERT_EQ (L->abs (z, 1), kPrimOk);
        EXPECT_EQ (bitsOf (z[0]), 0u);
        // No fused multiply-add: (1 + 2^-12)^2 rounds to 1 + 2^-11 before the sum.
        const float f = 1.0f + 0x1p-12f;
        float acc[] = { -(1.0f + 0x1p-11f) };
        ASSERT_EQ (L->addProduct (&f, &f, acc, 1), kPrimOk);
        EXPECT_EQ (bitsOf (acc[0]), 0u);
        const float src[] = { 1, NAN, 3 };
        float dst[] = { 2, 2, NAN };
        // Wherever either side is NaN, dst keeps its own value: 2 against a NaN source, and NaN
        // against 3.
        ASSERT_EQ (L->maxElementwise (src, dst, 3), kPrimOk);
        EXPECT_EQ (dst[0], 2.0f);
        EXPECT_EQ (dst[1], 2.0f);
        EXPECT_TRUE (std::isnan (dst[2]));
    }
}

// ---- Zero fill ---------------------------------------------------------------------------

namespace
{
using ZeroKernel = void* (*) (void*, std::int64_t);
// Both zero-fill entry points, called directly and not through the level table.
const std::pair<const char*, ZeroKernel> kZeroKernels[] = { { "sse4", vecZeroKernel_sse4 }, { "sse2", vecZeroKernel_sse2 } };

// A zero kernel runs only where the level of the same name runs here.
bool zeroKernelRuns (const char* name) { return levelNamed (name).runsHere(); }
} // namespace

TEST (SseLevels, ZeroFillWritesExactlyItsBytes)
{
    for (const auto& [name, kernel] : kZeroKernels)
    {
        if (! zeroKernelRuns (name))
            continue;
        // Every count from 1 to 300 bytes at every start offset from 0 to 15 covers each head and
        // tail length around a 16-byte block.
        for (std::size_t count = 1; count <= 300; ++count)
            for (std::size_t offset = 0; offset < 16; ++offset)
            {
                GuardedBuffer buffer (count, 1, offset);
                // The 0x5A fill means only bytes the kernel writes read as zero.
                buffer.fillRegion (0x5A);
                kernel (buffer.data(), static_cast<std::int64_t> (count));
                const auto* bytes = static_cast<const unsigned char*> (buffer.data());
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ (bytes[i], 0) << name << " count " << count << " offset " << offset << " byte " << i;
                ASSERT_TRUE (buffer.guardsIntact()) << name << " count " << count << " offset " << offset;
            }
    }
    for (const PrimLevel* L : levelsToRun())
    {
        std::vector<float> v (37, 3.0f);
        // 35 floats starting one float in; the neighbours v[0] and v[36] must keep 3.
        ASSERT_EQ (L->zero (v.data() + 1, 35), kPrimOk);
        EXPECT_EQ (v[0], 3.0f);
        EXPECT_EQ (v[36], 3.0f);
        EXPECT_EQ (v[1], 0.0f);
        EXPECT_EQ (v[35], 0.0f);
    }
}

TEST (SseLevels, ZeroFillCacheLookupThroughTheProbeSeam)
{
    constexpr std::int32_t MiB = 1 << 20;
    // Each case gives whether the vendor check passes, the leaf 2 register values, and the
    // expected size, which is -1 when no size is found or the vendor check fails.
    struct Case
    {
        const char* what;
        bool vendor;
        FakeCpu::Regs leaf2;
        std::int32_t size;
    } cases[] = {
        { "0x2C, 0x49 and 0x7D: 0x49 stands first", true, { 0x7D492C01, 0, 0, 0 }, 4 * MiB },
        { "another vendor", false, { 0x7D492C01, 0, 0, 0 }, -1 },
        { "leaf 2 must run once", true, { 0x7D492C02, 0, 0, 0 }, -1 },
        { "descriptors only in registers with bit 31", true, { 0x80490001u, 0x80000049u, 0x8000007Du, 0x80EC0000u }, -1 },
        { "only zero bytes", true, { 0x00000001, 0, 0, 0 }, -1 },
    };
    for (const Case& c : cases)
    {
        FakeCpu cpu;
        // The fake answers the vendor check as c.vendor says and returns c.leaf2 for leaf 2, for
        // as long as fake is in scope.
        cpu.setVendor (4, c.vendor);
        cpu.set (2, 0, c.leaf2);
        ScopedFakeCpu fake (cpu);
        // The leaf is read only after the vendor check passes; otherwise -1 stands for no size, as
        // in the other-vendor case.
        const std::int32_t size = cpuCheckVendor() ? cpuCacheSizeFromLeaf2 (kPrimCacheDescriptorTable) : -1;
        EXPECT_EQ (size, c.size) << c.what;
    }

    int entries = 0;
    // The table ends at the first entry whose descriptor is 0; 43 entries come before it.
    while (kPrimCacheDescriptorTable[entries].descriptor != 0)
        ++entries;
    EXPECT_EQ (entries, 43);
    EXPECT_EQ (kPrimCacheDescriptorTable[0].bytes, 24 * MiB);
    EXPECT_EQ (kPrimCacheDescriptorTable[42].bytes, 512 * 1024);
}

// The processor is asked on every fill above 512 KiB and on no smaller one; fills at or above
// the cache size stream and leave the same bytes.
TEST (SseLevels, ZeroFillAsksTheProcessorOnlyAboveTheThreshold)
{
    for (const auto& [name, kernel] : kZeroKernels)
    {
        if (! zeroKernelRuns (name))
            continue;
        FakeCpu cpu;
        cpu.setVendor (4, true);
        // The fake reports a 512 KiB cache, so the fills above 524288 bytes are also at or above
        // the cache size and stream.
        cpu.set (2, 0, { 0x00004301, 0, 0, 0 });  // 512 KiB
        ScopedFakeCpu fake (cpu);
        // Room for the largest count, 524296 bytes, plus the byte after it, which must keep 0x77.
        const std::size_t bytes = 524289 + 64;
        GuardedBuffer buffer (bytes, 1, 0);
        // 524288 bytes is exactly 512 KiB and must not probe; 524289 and 524296 must probe.
        for (std::int64_t count : { std::int64_t { 524288 }, std::int64_t { 524289 }, std::int64_t { 524289 + 7 } })
        {
            // Refilled on each pass so zeros left by the previous count cannot hide unwritten
            // bytes.
            buffer.fillRegion (0x77);
            const int before = cpu.cpuidCalls;
            kernel (buffer.data(), count);
            const bool probed = cpu.cpuidCalls != before;
            EXPECT_EQ (probed, count > 524288) << name << " " << count;
            const auto* b = static_cast<const unsigned char*> (buffer.data());
            for (std::int64_t i = 0; i < count; ++i)
                ASSERT_EQ (b[i], 0) << name << " " << count << " byte " << i;
            // The first byte past count is untouched, so exactly count bytes were written.
            EXPECT_EQ (b[count], 0x77) << name << " " << count;
            EXPECT_TRUE (buffer.guardsIntact());
        }
        // Asked again on the next fill: nothing is cached.
        const int before = cpu.cpuidCalls;
        kernel (buffer.data(), 524289);
        EXPECT_GT (cpu.cpuidCalls, before) << name;
    }
}
