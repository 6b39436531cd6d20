// Fixed cases of the further element-wise and reduction kernels, the SSE2/SSE3 names of the
// float clamp and the byte look-up; both SSE levels against each other and against the AVX
// members of the same families.
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"
#include "dsp/primitives/avx/ComplexKernels_avx.h"
#include "dsp/primitives/avx/StatisticsKernels_avx.h"
#include "dsp/primitives/sse/LookupUint8.h"
#include "dsp/primitives/sse/ThresholdLevelFloat.h"
#include "dsp/primitives/sse2/FurtherKernels_sse2.h"
#include "dsp/primitives/sse4/FurtherKernels_sse4.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"
#include "support/core/Ulp.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
// True when the named level is among those levelsToRun reports for this run; the names are
// compared as strings, so an unknown name gives false.
bool levelRuns (const char* level)
{
    for (const PrimLevel* l : levelsToRun())
        if (std::string (level) == l->name)
            return true;
    return false;
}

// The raw bits of a float or double, copied into a zeroed 64-bit word, so tests can tell -0 from
// +0 and compare NaN payloads, which == cannot.
template <typename T>
std::uint64_t bitsOf (T x)
{
    std::uint64_t b = 0;
    std::memcpy (&b, &x, sizeof x);
    return b;
}

// The inverse of bitsOf: the first sizeof (T) bytes of b read as a T, which builds a double with
// an exact NaN payload.
template <typename T>
T fromBits (std::uint64_t b)
{
    T x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// The kernels of one SSE level, so that every case runs at both.
struct Further
{
    // The level's name, as levelRuns matches it and SCOPED_TRACE prints it.
    const char* level;
    // Each member takes the type of the SSE4 kernel, so the sse2 kernel of the same family must
    // have the same signature for FURTHER_LEVEL (sse2) to compile.
    decltype (&vecAbsDoubleKernel_sse4) absDouble;
    decltype (&vecAbsInt16Kernel_sse4) absInt16;
    decltype (&vecAbsInt32Kernel_sse4) absInt32;
    decltype (&vecMinElementwiseKernel_sse4) minElementwise;
    decltype (&vecMultiplyComplexKernel_sse4) multiplyComplex;
    decltype (&vecPhaseSplitKernel_sse4) phaseSplit;
    decltype (&vecMinBlockInt16Kernel_sse4) minBlock;
    decltype (&vecMaxBlockInt16Kernel_sse4) maxBlock;
    decltype (&vecFindValueIndexInt16_sse4) find;
    decltype (&vecMinIndexDoubleKernel_sse4) minIndex;
    decltype (&vecMaxIndexDoubleKernel_sse4) maxIndex;
    decltype (&vecMaxValueDoubleKernel_sse4) maxValueDouble;
    decltype (&vecMinValueDoubleKernel_sse4) minValueDouble;
    decltype (&vecMaxValueInt16Kernel_sse4) maxValueInt16;
    decltype (&vecMinValueInt16Kernel_sse4) minValueInt16;
    decltype (&vecStdDevDoubleKernel_sse4) stdDevDouble;
    decltype (&vecStdDevInt16ScaledKernel_sse4) stdDevInt16;
};

// Builds a Further by pasting the level suffix onto each kernel name in member order; #L gives the
// name string that levelRuns compares.
#define FURTHER_LEVEL(L)                                                                                                                    \
    Further { #L, vecAbsDoubleKernel_##L, vecAbsInt16Kernel_##L, vecAbsInt32Kernel_##L, vecMinElementwiseKernel_##L,                       \
              vecMultiplyComplexKernel_##L, vecPhaseSplitKernel_##L, vecMinBlockInt16Kernel_##L, vecMaxBlockInt16Kernel_##L,              \
              vecFindValueIndexInt16_##L, vecMinIndexDoubleKernel_##L, vecMaxIndexDoubleKernel_##L, vecMaxValueDoubleKernel_##L,          \
              vecMinValueDoubleKernel_##L, vecMaxValueInt16Kernel_##L, vecMinValueInt16Kernel_##L, vecStdDevDoubleKernel_##L,             \
              vecStdDevInt16ScaledKernel_##L }

// sse4 first, then sse2, each kept only if the run enables it; when both run, the first element
// used as A in LevelsAgreeWithEachOtherAndWithAvx is sse4.
std::vector<Further> levels()
{
    std::vector<Further> run;
    for (const Further& f : { FURTHER_LEVEL (sse4), FURTHER_LEVEL (sse2) })
        if (levelRuns (f.level))
            run.push_back (f);
    return run;
}

// An int16 array that ends exactly where its heap block ends, at an odd address when asked:
// the sanitizer build sees any read past it.
struct ExactInt16
{
    // Allocates exactly 2n bytes, plus one when odd, and copies the values to the last 2n of them,
    // so the final element ends on the block's last byte.
    ExactInt16 (const std::vector<std::int16_t>& values, bool odd)
        : block (new unsigned char[values.size() * 2 + (odd ? 1 : 0)]), p (block.get() + (odd ? 1 : 0))
    {
        std::memcpy (p, values.data(), values.size() * 2);
    }
    // Cast through void* from the byte pointer; with odd set, the int16 pointer is one byte off
    // its natural alignment.
    const std::int16_t* data() const { return reinterpret_cast<const std::int16_t*> (static_cast<const void*> (p)); }

    // Owns the allocation; p points into it and stays valid for the object's lifetime.
    std::unique_ptr<unsigned char[]> block;
    unsigned char* p;
};
} // namespace

TEST (FurtherKernels, AbsoluteValuesSaturateAndClearOnlyTheSignBit)
{
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        // -32768 has no positive int16 counterpart, so the kernel saturates it to 32767.
        const std::int16_t s16[] = { -32768, -5, 7 };
        std::int16_t d16[3];
        F.absInt16 (s16, d16, 3);
        EXPECT_EQ (d16[0], 32767);
        EXPECT_EQ (d16[1], 5);
        EXPECT_EQ (d16[2], 7);

        // Every int16 input, in one call.
        std::vector<std::int16_t> all (65536), out (65536);
        // i - 32768 runs from -32768 to 32767, so all holds each int16 value once, in increasing
        // order.
        for (int i = 0; i < 65536; ++i)
            all[static_cast<std::size_t> (i)] = static_cast<std::int16_t> (i - 32768);
        F.absInt16 (all.data(), out.data(), 65536);
        for (int i = 0; i < 65536; ++i)
        {
            const int x = i - 32768;
            ASSERT_EQ (out[static_cast<std::size_t> (i)], x == -32768 ? 32767 : std::abs (x)) << "input " << x;
        }

        // Both INT32_MIN and -2147483647 must come out as 2147483647.
        const std::int32_t s32[] = { std::numeric_limits<std::int32_t>::min(), -2147483647, -1, 0, 2147483647 };
        std::int32_t d32[5];
        F.absInt32 (s32, d32, 5);
        EXPECT_EQ (d32[0], 2147483647);
        EXPECT_EQ (d32[1], 2147483647);
        EXPECT_EQ (d32[2], 1);
        EXPECT_EQ (d32[3], 0);

        // -0.0 must become bits 0, the negative NaN must keep its payload with only the sign
        // cleared, and -inf must become +inf.
        const double sd[] = { -0.0, fromBits<double> (0xFFF8000000000123ull), -std::numeric_limits<double>::infinity(), -2.5 };
        double dd[4];
        F.absDouble (sd, dd, 4);
        EXPECT_EQ (bitsOf (dd[0]), 0u);
        EXPECT_EQ (bitsOf (dd[1]), 0x7FF8000000000123ull);
        EXPECT_EQ (bitsOf (dd[2]), 0x7FF0000000000000ull);
        EXPECT_EQ (dd[3], 2.5);
    }
}

TEST (FurtherKernels, ElementwiseMinimumLeavesSrcDstWhereEitherIsNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        // Twice the pattern, so both the vector steps and the single elements see it.
        const float src[] = { nan, 1.0f, 2.0f, -0.0f, 5.0f, nan, 1.0f, 2.0f, -0.0f, 5.0f };
        // Per group of five: (nan, 3) keeps 3, (1, nan) keeps the NaN, (2, 1) keeps 1, (-0, +0)
        // keeps +0, (5, 4) keeps 4; so srcDst is left unchanged wherever either side is NaN or the
        // two are equal.
        float srcDst[] = { 3.0f, nan, 1.0f, 0.0f, 4.0f, 3.0f, nan, 1.0f, 0.0f, 4.0f };
        F.minElementwise (src, srcDst, 10);
        for (int k : { 0, 5 })
        {
            EXPECT_EQ (srcDst[k], 3.0f);
            EXPECT_TRUE (std::isnan (srcDst[k + 1]));
            EXPECT_EQ (srcDst[k + 2], 1.0f);
            EXPECT_EQ (bitsOf (srcDst[k + 3]), 0u) << "-0 is not below +0";
            EXPECT_EQ (srcDst[k + 4], 4.0f);
        }
    }
}

TEST (FurtherKernels, ComplexProductAndSplitPhaseCases)
{
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        const float a[] = { 1, 2 }, b[] = { 3, 4 };
        float p[2];
        // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
        F.multiplyComplex (a, b, p, 1);
        EXPECT_EQ (p[0], -5.0f);
        EXPECT_EQ (p[1], 10.0f);

        // re -1 with im +0 lies on the negative real axis from the positive-zero side, so the
        // phase is +pi rather than -pi.
        const float re[] = { -1.0f }, im[] = { 0.0f };
        float ph = 0;
        F.phaseSplit (re, im, &ph, 1);
        EXPECT_EQ (bitsOf (ph), 0x40490FDBu);  // pi rounded to float
        // n = 0 writes nothing.
        float untouched = 7.0f;
        F.phaseSplit (re, im, &untouched, 0);
        EXPECT_EQ (untouched, 7.0f);
    }
}

TEST (FurtherKernels, DoubleExtremesAndTheirFirstIndex)
{
    std::mt19937 rng (17);
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        double v = 0;
        std::int32_t at = -1;
        // Tied maxima at indexes 1 and 2: the first, 1, is reported.
        const double a[] = { 1, 3, 3 };
        F.maxIndex (a, 3, &v, &at);
        EXPECT_EQ (v, 3.0);
        EXPECT_EQ (at, 1);
        // A single element is both extremes, at index 0.
        const double two[] = { 2 };
        F.maxIndex (two, 1, &v, &at);
        EXPECT_EQ (v, 2.0);
        EXPECT_EQ (at, 0);
        F.minIndex (two, 1, &v, &at);
        EXPECT_EQ (at, 0);

        // Zeros of both signs and ties: the index holds the value's own bits and no earlier
        // element has them.
        for (int trial = 0; trial < 200; ++trial)
        {
            // Lengths 1 to 40, drawn from a pool of only four values, so ties and both signs of
            // zero are frequent.
            const std::uint32_t n = 1 + rng() % 40;
            std::vector<double> x (n);
            for (double& e : x)
            {
                const double pool[] = { 0.0, -0.0, 1.0, -1.0 };
                e = pool[rng() % 4];
            }
            for (bool max : { true, false })
            {
                (max ? F.maxIndex : F.minIndex) (x.data(), n, &v, &at);
                ASSERT_GE (at, 0);
                ASSERT_LT (at, static_cast<std::int32_t> (n));
                // -0 and +0 compare equal, so either may be reported as the extreme, but the index
                // must point at an element with exactly v's bits and no earlier element may have
                // those bits; then no element may lie beyond v.
                ASSERT_EQ (bitsOf (x[static_cast<std::size_t> (at)]), bitsOf (v));
                for (std::int32_t k = 0; k < at; ++k)
                    ASSERT_NE (bitsOf (x[static_cast<std::size_t> (k)]), bitsOf (v)) << "earlier element " << k;
                for (double e : x)
                    ASSERT_FALSE (max ? e > v : e < v);
            }
        }
    }
}

TEST (FurtherKernels, Int16ExtremesOfShortArraysReadNothingBeyondThem)
{
    std::mt19937 rng (5);
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        // Lengths around 8, 16, 32 and 64, each at an even and an odd address, so the kernels' end
        // handling is exercised at every split.
        for (std::size_t n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 64, 65 })
            for (bool odd : { false, true })
                for (int trial = 0; trial < 20; ++trial)
                {
                    std::vector<std::int16_t> x (n);
                    for (auto& e : x)
                        e = static_cast<std::int16_t> (rng());
                    // The extreme at each end in turn, where the overlapping loads meet.
                    if (trial == 0)
                        x.back() = 32767;
                    if (trial == 1)
                        x.front() = -32768;
                    // Built after the extremes are placed, so the block ends exactly at x.back().
                    const ExactInt16 a (x, odd);
                    std::int16_t hi = 0, lo = 0;
                    // Both the returned value and the value written through the pointer must equal
                    // the extreme.
                    const std::int16_t r1 = F.maxValueInt16 (a.data(), static_cast<std::int64_t> (n), &hi);
                    const std::int16_t r2 = F.minValueInt16 (a.data(), static_cast<std::int64_t> (n), &lo);
                    ASSERT_EQ (hi, *std::max_element (x.begin(), x.end())) << "n " << n << (odd ? " odd" : "");
                    ASSERT_EQ (lo, *std::min_element (x.begin(), x.end())) << "n " << n << (odd ? " odd" : "");
                    ASSERT_EQ (r1, hi);
                    ASSERT_EQ (r2, lo);
                }
    }
}

TEST (FurtherKernels, BlockExtremesAndFindOnAlignedInt16)
{
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        // 48 zeros on a 16-byte boundary, with -32768 in the last element and 32767 at index 20.
        alignas (16) std::int16_t x[48] = {};
        x[47] = -32768;
        x[20] = 32767;
        EXPECT_EQ (F.minBlock (x, 48), -32768);
        EXPECT_EQ (F.maxBlock (x, 48), 32767);
        // The first 16 elements are all zero, so their minimum is 0.
        EXPECT_EQ (F.minBlock (x, 16), 0);
        x[9] = 5;
        x[3] = 5;
        x[40] = 5;
        // find gives the first index holding the value: 3 rather than 9 or 40, and 47 for -32768.
        EXPECT_EQ (F.find (x, 5), 3);
        EXPECT_EQ (F.find (x, -32768), 47);
    }
}

TEST (FurtherKernels, StandardDeviationCases)
{
    for (const Further& F : levels())
    {
        SCOPED_TRACE (F.level);
        double d = -1;
        const double fives[] = { 5, 5 };
        // Equal values must give exactly +0, not a tiny or negative result.
        F.stdDevDouble (fives, 2, &d);
        EXPECT_EQ (bitsOf (d), 0u);
        const double withNaN[] = { 1, std::numeric_limits<double>::quiet_NaN() };
        F.stdDevDouble (withNaN, 2, &d);
        EXPECT_EQ (bitsOf (d), 0u) << "a NaN numerator is taken to 0";

        std::int32_t out = -1;
        const std::int16_t zeroTwo[] = { 0, 2 };
        // {0, 2}: mean 1, squared deviations 1 + 1, divided by n - 1 = 1, so sqrt 2 ≈ 1.414,
        // rounded to 1 and both returned and stored; the last argument scales by 2^-factor, so -1
        // gives 2.83 → 3 and 1023 gives 0.
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, 0), 1);
        EXPECT_EQ (out, 1);
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, -1), 3);
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, 1023), 0);
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, std::numeric_limits<std::int32_t>::max()), 0);
        // 2^1024 overflows a double, so a factor of -1024 or below saturates to INT32_MAX.
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, -1024), 2147483647) << "an infinite factor saturates";
        EXPECT_EQ (F.stdDevInt16 (zeroTwo, 2, &out, std::numeric_limits<std::int32_t>::min()), 2147483647);
        const std::int16_t ends[] = { -32768, 32767 };
        // {-32768, 32767}: deviation ±32767.5, sample deviation ≈ 46340.3, times 2^20 ≈ 4.9e10,
        // far past INT32_MAX, so the result saturates.
        EXPECT_EQ (F.stdDevInt16 (ends, 2, &out, -20), 2147483647);
        EXPECT_EQ (out, 2147483647);

        // Pairs of -32768 square to 2^31, which only the unsigned reading of the pair sum keeps.
        alignas (16) std::int16_t half[16] = { -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768 };
        // Eight -32768 and eight zeros: mean -16384, squared deviations sum 16 · 2^28 = 2^32,
        // divided by 15 gives about 2.863e8, whose square root 16921.3 rounds to 16921.
        EXPECT_EQ (F.stdDevInt16 (half, 16, &out, 0), 16921);

        // Across the block boundary: the sums stay exact (S = -32768 (65536 + 8), Q = 2^30 (65536 + 8)
        // plus the ones), so the result is that of the exact formula.
        std::vector<std::int16_t> big (65536 + 40, 1);
        // 65544 values of -32768 followed by 32 ones, 65576 elements in all.
        for (std::size_t i = 0; i < 65536 + 8; ++i)
            big[i] = -32768;
        const double n = static_cast<double> (big.size());
        const double s = -32768.0 * (65536 + 8) + 32.0;
        const double q = 1073741824.0 * (65536 + 8) + 32.0;
        // The sample formula sqrt((nQ - S²) / (n(n - 1))) in double, rounded to the nearest
        // integer, is what the kernel must return.
        const double want = std::sqrt ((n * q - s * s) / (n * (n - 1.0)));
        EXPECT_EQ (F.stdDevInt16 (big.data(), static_cast<std::int32_t> (big.size()), &out, 0), static_cast<std::int32_t> (std::nearbyint (want)));
    }
}

TEST (FurtherKernels, ClampToLevelNamesOfTheSse2LevelAreTheFloatClamp)
{
    if (! levelRuns ("sse2"))
        GTEST_SKIP() << "the SSE2/SSE3 level does not run here";
    const float level = 1.0f, nan = std::numeric_limits<float>::quiet_NaN();
    const float src[] = { 0.5f, 3.0f, nan };
    float dst[3];
    // Selector 1 caps at the level: 3 falls to 1, 0.5 stays, and the NaN becomes the level.
    vecThresholdToLevelFloatKernel_sse2 (&level, src, dst, 3, 1);
    EXPECT_EQ (dst[0], 0.5f);
    EXPECT_EQ (dst[1], 1.0f);
    EXPECT_EQ (dst[2], 1.0f);
    // Selector 0 raises to the level: 0.5 rises to 1, 3 stays, and the NaN again becomes the
    // level.
    vecThresholdToLevelFloatKernel_sse2 (&level, src, dst, 3, 0);
    EXPECT_EQ (dst[0], 1.0f);
    EXPECT_EQ (dst[1], 3.0f);
    EXPECT_EQ (dst[2], 1.0f);

    std::mt19937 rng (3);
    // Selectors 2 and -1 as well, each compared only with what vecThresholdLevelFloat gives for
    // it.
    for (std::int32_t selector : { 1, 0, 2, -1 })
        for (std::size_t n : { 1, 2, 3, 5, 8, 13, 33, 70 })
            for (std::size_t off = 0; off < 4; ++off)
            {
                // The source sits off·4 bytes past its boundary and both destinations (3 - off)·4,
                // so the source and destination alignments never match.
                GuardedArray<float> s (n, off * 4), a (n, (3 - off) * 4), b (n, (3 - off) * 4);
                for (std::size_t i = 0; i < n; ++i)
                    s[i] = rng() % 7 == 0 ? nan : std::uniform_real_distribution<float> (-2, 2) (rng);
                const float lv = 0.25f;
                vecThresholdLevelFloat (&lv, s.data(), a.data(), static_cast<std::int32_t> (n), selector);
                vecThresholdToLevelFloatKernel_sse2 (&lv, s.data(), b.data(), static_cast<std::int32_t> (n), selector);
                ASSERT_EQ (std::memcmp (a.data(), b.data(), n * 4), 0) << "n " << n << " selector " << selector;
                // Overwrites s with the in-place result, which must match the out-of-place one; s
                // is rebuilt on the next pass.
                vecThresholdToLevelFloatInPlaceKernel_sse2 (&lv, s.data(), static_cast<std::int32_t> (n), selector);
                ASSERT_EQ (std::memcmp (a.data(), s.data(), n * 4), 0) << "in place, n " << n;
                ASSERT_TRUE (s.guardsIntact() && a.guardsIntact() && b.guardsIntact());
            }
}

TEST (FurtherKernels, ByteLookUpAtEveryDestinationOffsetAndInPlace)
{
    std::uint8_t identity[256], inverse[256];
    for (int v = 0; v < 256; ++v)
    {
        identity[v] = static_cast<std::uint8_t> (v);
        inverse[v] = static_cast<std::uint8_t> (255 - v);
    }
    std::mt19937 rng (11);
    using Lookup = void (*) (const std::uint8_t*, std::uint8_t*, std::int32_t, const std::uint8_t*);
    // Both the public vecLookupUint8 and the SSE2 kernel get every case.
    for (Lookup look : { Lookup (vecLookupUint8), Lookup (vecLookupUInt8Kernel_sse2) })
        for (std::size_t n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 64, 257 })
            for (std::size_t srcOff = 0; srcOff < 4; ++srcOff)
                for (std::size_t dstOff = 0; dstOff < 4; ++dstOff)
                {
                    // Source and destination each start 0 to 3 bytes off their boundary, all 16
                    // pairings, so the destination's alignment differs from the source's in most
                    // of them.
                    GuardedArray<std::uint8_t> src (n, srcOff), dst (n, dstOff);
                    for (std::size_t i = 0; i < n; ++i)
                        src[i] = static_cast<std::uint8_t> (rng());
                    // The identity table must copy the source byte for byte.
                    look (src.data(), dst.data(), static_cast<std::int32_t> (n), identity);
                    ASSERT_EQ (std::memcmp (src.data(), dst.data(), n), 0) << "identity, n " << n << " dst offset " << dstOff;
                    // The inverse table maps v to 255 - v.
                    look (src.data(), dst.data(), static_cast<std::int32_t> (n), inverse);
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ (dst[i], 255 - src[i]) << "n " << n << " at " << i;
                    // In place gives the same bytes.
                    look (src.data(), src.data(), static_cast<std::int32_t> (n), inverse);
                    ASSERT_EQ (std::memcmp (src.data(), dst.data(), n), 0) << "in place, n " << n;
                    ASSERT_TRUE (src.guardsIntact() && dst.guardsIntact()) << "n " << n;
                }

    // Length 1 at an unaligned destination maps exactly one byte.
    std::uint8_t buffer[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // out is 4-aligned, so out + 1 is not; the 9s on either side show that nothing outside the one
    // byte is written.
    alignas (4) std::uint8_t out[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    vecLookupUint8 (buffer, out + 1, 1, inverse);
    EXPECT_EQ (out[0], 9);
    // buffer[0] is 1 and inverse[1] is 254.
    EXPECT_EQ (out[1], 254);
    EXPECT_EQ (out[2], 9);
}

// The two SSE levels bit for bit on random data with special values; the AVX members of the
// same families on data without NaN or zeros of both signs.
TEST (FurtherKernels, LevelsAgreeWithEachOtherAndWithAvx)
{
    const std::vector<Further> run = levels();
    // Skipped unless both SSE levels run, since the point is comparing them.
    if (run.size() < 2)
        GTEST_SKIP() << "needs both SSE levels";
    const Further& A = run[0];
    const Further& B = run[1];
    std::mt19937 rng (23);
    // The AVX comparisons run only if a level named avx is enabled.
    const bool avx = levelRuns ("avx");
    for (std::size_t n : { 2, 3, 7, 8, 9, 16, 33, 64, 100, 1000, 4099 })
    {
        std::vector<double> d (n);
        std::vector<float> f (2 * n), g (2 * n), h (2 * n);
        std::vector<std::int16_t> s (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            d[i] = std::uniform_real_distribution<double> (-1e4, 1e4) (rng);
            s[i] = static_cast<std::int16_t> (rng());
        }
        for (std::size_t i = 0; i < 2 * n; ++i)
        {
            f[i] = std::uniform_real_distribution<float> (-100, 100) (rng);
            g[i] = std::uniform_real_distribution<float> (-100, 100) (rng);
        }
        SCOPED_TRACE ("n " + std::to_string (n));
        const auto n32 = static_cast<std::int32_t> (n);

        // Standard deviation and maximum of the doubles must match bit for bit between the levels.
        double da = 0, db = 0;
        A.stdDevDouble (d.data(), n32, &da);
        B.stdDevDouble (d.data(), n32, &db);
        EXPECT_EQ (bitsOf (da), bitsOf (db));
        A.maxValueDouble (d.data(), static_cast<std::int64_t> (n), &da);
        B.maxValueDouble (d.data(), static_cast<std::int64_t> (n), &db);
        EXPECT_EQ (bitsOf (da), bitsOf (db));

        std::vector<float> pa (2 * n), pb (2 * n);
        // Here f and g serve as the real and imaginary arrays of n values, so n·4 bytes of phase
        // are compared.
        A.phaseSplit (f.data(), g.data(), pa.data(), static_cast<std::int64_t> (n));
        B.phaseSplit (f.data(), g.data(), pb.data(), static_cast<std::int64_t> (n));
        EXPECT_EQ (std::memcmp (pa.data(), pb.data(), n * 4), 0);
        // Here f and g are n interleaved complex values each, 2n floats, so n·8 bytes of product
        // are compared.
        A.multiplyComplex (f.data(), g.data(), pa.data(), static_cast<std::uint32_t> (n));
        B.multiplyComplex (f.data(), g.data(), pb.data(), static_cast<std::uint32_t> (n));
        EXPECT_EQ (std::memcmp (pa.data(), pb.data(), n * 8), 0);

        if (! avx)
            continue;
        std::vector<float> pv (2 * n);
        vecMultiplyComplexKernel_avx (f.data(), g.data(), pv.data(), n32);
        EXPECT_EQ (std::memcmp (pa.data(), pv.data(), n * 8), 0) << "complex product";

        // The phases are not compared bit for bit with AVX; each must lie within 10 ulps of atan2
        // in double. pa holds the complex product by this point, so the SSE phase is recomputed.
        vecPhaseSplitKernel_avx (f.data(), g.data(), pv.data(), n32);
        A.phaseSplit (f.data(), g.data(), pa.data(), static_cast<std::int64_t> (n));
        for (std::size_t i = 0; i < n; ++i)
        {
            const double r = std::atan2 (static_cast<double> (g[i]), static_cast<double> (f[i]));
            ASSERT_LE (testsupport::ulpError (pv[i], r), 10.0) << "avx phase at " << i;
            ASSERT_LE (testsupport::ulpError (pa[i], r), 10.0) << "sse phase at " << i;
        }

        for (bool max : { true, false })
        {
            double dv = 0;
            (max ? vecMaxValueDoubleKernel_avx : vecMinValueDoubleKernel_avx) (d.data(), n32, &dv);
            (max ? A.maxValueDouble : A.minValueDouble) (d.data(), static_cast<std::int64_t> (n), &da);
            EXPECT_EQ (bitsOf (da), bitsOf (dv)) << (max ? "max" : "min") << " double";
            std::int16_t sv = 0, sa = 0;
            (max ? vecMaxValueInt16Kernel_avx : vecMinValueInt16Kernel_avx) (s.data(), n32, &sv);
            (max ? A.maxValueInt16 : A.minValueInt16) (s.data(), static_cast<std::int64_t> (n), &sa);
            EXPECT_EQ (sa, sv) << (max ? "max" : "min") << " int16";
        }

        // Both start from the first n of f and take the element-wise minimum against g; the data
        // are uniform in (-100, 100), with no NaN.
        std::vector<float> ma (f.begin(), f.begin() + static_cast<std::ptrdiff_t> (n)), mv = ma;
        A.minElementwise (g.data(), ma.data(), static_cast<std::uint32_t> (n));
        vecMinElementwiseKernel_avx (g.data(), mv.data(), n32);
        EXPECT_EQ (std::memcmp (ma.data(), mv.data(), n * 4), 0) << "element-wise minimum";
    }
}
