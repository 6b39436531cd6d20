// The sums of double, int16 and complex arrays at both SSE levels, and the scaled int32
// conversion cores: one table of kernels against long double or exact integer references over
// lengths 1 to 70, around the steps and across the block boundaries, at every byte offset of
// the source, with guard bands around the result; the levels against each other bit for bit.
#include "dsp/primitives/sse2/SumKernels_sse2.h"
#include "dsp/primitives/sse4/SumKernels_sse4.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

using namespace primtest;
using testsupport::GuardedBuffer;

namespace
{
enum class SumType
{
    Double,
    Int16,
    ComplexInt16,
    ComplexFloatFast,
    ComplexFloatAccurate,
    ComplexDouble
};

// One table entry: a printable name, the level string matched against levelsToRun(), the data
// layout, and a lambda that adapts the kernel's own argument order and count type to a single
// (source, count, output) form.
struct SumKernel
{
    const char* name;
    const char* level;
    SumType type;
    void (*call) (const void* src, std::int64_t n, double* out);
};

// Expands to six entries for level S, in the same order for every level.
// TheTwoLevelsGiveTheSameBits pairs entry j with entry j + half, so both expansions must list the
// kernels identically. Four lambdas narrow the 64-bit count to int32. The complex int16 and
// accurate complex float kernels receive it unchanged.
#define SUM_TABLE(S)                                                                                                                            \
    { "vecSumDoubleArrayKernel_" #S, #S, SumType::Double,                                                                                       \
      [] (const void* s, std::int64_t n, double* o) { vecSumDoubleArrayKernel_##S (static_cast<const double*> (s), static_cast<std::int32_t> (n), o); } }, \
    { "vecSumInt16Kernel_" #S, #S, SumType::Int16,                                                                                              \
      [] (const void* s, std::int64_t n, double* o) { vecSumInt16Kernel_##S (static_cast<const std::int16_t*> (s), o, static_cast<std::int32_t> (n)); } }, \
    { "vecSumComplexInt16Kernel_" #S, #S, SumType::ComplexInt16,                                                                                \
      [] (const void* s, std::int64_t n, double* o) { vecSumComplexInt16Kernel_##S (static_cast<const std::int16_t*> (s), o, n); } },          \
    { "vecSumComplexFastKernel_" #S, #S, SumType::ComplexFloatFast,                                                                             \
      [] (const void* s, std::int64_t n, double* o) { vecSumComplexFastKernel_##S (static_cast<const float*> (s), static_cast<std::int32_t> (n), o); } }, \
    { "vecSumComplexAccurateKernel_" #S, #S, SumType::ComplexFloatAccurate,                                                                     \
      [] (const void* s, std::int64_t n, double* o) { vecSumComplexAccurateKernel_##S (static_cast<const float*> (s), n, o); } },              \
    { "vecSumComplexDoubleKernel_" #S, #S, SumType::ComplexDouble,                                                                              \
      [] (const void* s, std::int64_t n, double* o) { vecSumComplexDoubleKernel_##S (static_cast<const double*> (s), static_cast<std::int32_t> (n), o); } },

const std::vector<SumKernel>& sumKernels()
{
    // Built once: the sse4 block first, then the sse2 block, which gives the two halves the
    // pairing relies on.
    static const std::vector<SumKernel> k { SUM_TABLE (sse4) SUM_TABLE (sse2) };
    return k;
}

// True when a level from levelsToRun() has this exact name. The comparison is by string content,
// not by pointer.
bool runs (const char* level)
{
    for (const PrimLevel* l : levelsToRun())
        if (std::string (level) == l->name)
            return true;
    return false;
}

// Complex sums write two doubles, real then imaginary. The others write one.
bool isComplexSum (SumType t) { return t != SumType::Double && t != SumType::Int16; }
// Bytes per part in the kernel's source array. Double and ComplexDouble fall to the default of 8.
std::size_t partBytesOf (SumType t)
{
    switch (t)
    {
        case SumType::Int16:
        case SumType::ComplexInt16: return 2;
        case SumType::ComplexFloatFast:
        case SumType::ComplexFloatAccurate: return 4;
        default: return 8;
    }
}

// Parts of the data as doubles (what the reference sums) and as the kernel's bytes.
struct SumData
{
    std::vector<double> parts;
    std::vector<unsigned char> bytes;
};

// Fills n elements, or 2n interleaved parts for complex sums, each stored both as a double and as
// its bytes in the kernel's type. Both copies hold the same value, so the reference and the kernel
// see identical inputs.
SumData makeData (SumType t, std::int64_t n, std::mt19937& rng, bool integerValued)
{
    const std::int64_t parts = n * (isComplexSum (t) ? 2 : 1);
    SumData d;
    d.parts.resize (static_cast<std::size_t> (parts));
    d.bytes.resize (static_cast<std::size_t> (parts) * partBytesOf (t));
    std::uniform_int_distribution<int> i16 (-32768, 32767);
    std::uniform_real_distribution<double> real (-1000.0, 1000.0);
    for (std::int64_t i = 0; i < parts; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        switch (t)
        {
            case SumType::Int16:
            case SumType::ComplexInt16:
            {
                const auto v = static_cast<std::int16_t> (i16 (rng));
                d.parts[k] = v;
                std::memcpy (d.bytes.data() + 2 * k, &v, 2);
                break;
            }
            case SumType::ComplexFloatFast:
            case SumType::ComplexFloatAccurate:
            {
                // Integer division truncates, so i16 / 64 lies in [-512, 511]; for example -32768
                // / 64 = -512. Small integers like these are exact in float.
                const float v = integerValued ? static_cast<float> (i16 (rng) / 64) : static_cast<float> (real (rng));
                d.parts[k] = v;
                std::memcpy (d.bytes.data() + 4 * k, &v, 4);
                break;
            }
            default:
            {
                // Non-integer doubles are scaled by 2^k with k = i16 % 8 in [-7, 7], since % keeps
                // the sign; for example -13 % 8 = -5 gives a factor of 1/32. This spreads the
                // terms over several binades.
                const double v = integerValued ? static_cast<double> (i16 (rng)) : real (rng) * std::ldexp (1.0, i16 (rng) % 8);
                d.parts[k] = v;
                std::memcpy (d.bytes.data() + 8 * k, &v, 8);
            }
        }
    }
    return d;
}

// Checks one call: exact for integer data whose sums are representable, else within
// n * 2^-p * sum |terms| of the long double sum (p = 24 for the fast complex float sum).
void checkSum (const SumKernel& k, const SumData& d, std::int64_t n, std::size_t offset, bool exact)
{
    // A guarded copy of the source at the byte offset under test, so misaligned starts are
    // exercised.
    GuardedBuffer src (d.bytes.size(), 1, offset);
    std::memcpy (src.data(), d.bytes.data(), d.bytes.size());
    // The output sits 3 bytes in, so it is not 8-byte aligned. The guards catch any write beyond
    // the two doubles.
    GuardedBuffer result (2 * sizeof (double), 1, 3);
    double out[2] = { 0, 0 };
    k.call (src.data(), n, result.as<double>());
    // Read back with memcpy because the output address is misaligned for double.
    std::memcpy (out, result.data(), sizeof out);
    ASSERT_TRUE (result.guardsIntact()) << k.name << " n " << n;
    const int lanes = isComplexSum (k.type) ? 2 : 1;
    // p = 24 for the fast complex float sum and 53 otherwise. For example, n = 4 with sum |terms|
    // = 100 at p = 53 allows an error of 4 · 2^-53 · 100 ≈ 4.4e-14.
    const int p = k.type == SumType::ComplexFloatFast ? 24 : 53;
    for (int lane = 0; lane < lanes; ++lane)
    {
        // Each lane is summed over parts i = lane, lane + lanes, and so on: lane 0 holds the real
        // parts and lane 1 the imaginary parts. Accumulating in long double makes the reference at
        // least as precise as double.
        long double sum = 0, abs = 0;
        for (std::int64_t i = lane; i < static_cast<std::int64_t> (d.parts.size()); i += lanes)
        {
            sum += d.parts[static_cast<std::size_t> (i)];
            abs += std::fabs (d.parts[static_cast<std::size_t> (i)]);
        }
        const std::string where = std::string (k.name) + " n " + std::to_string (n) + " offset " + std::to_string (offset) + " lane " + std::to_string (lane);
        // For exact checks the long double sum is first rounded to double, then compared with ==.
        if (exact)
            ASSERT_EQ (out[lane], static_cast<double> (sum)) << where;
        else
            ASSERT_LE (std::fabs (static_cast<long double> (out[lane]) - sum), static_cast<long double> (n) * std::ldexp (1.0L, -p) * abs) << where;
    }
}

// Every length from 1 to 70, then a few long lengths per layout. These straddle 65536 for int16
// data, 16384 for the fast float sum, and 256 for the rest.
std::vector<std::int64_t> sumLengths (SumType t)
{
    std::vector<std::int64_t> l;
    for (std::int64_t n = 1; n <= 70; ++n)
        l.push_back (n);
    if (t == SumType::Int16 || t == SumType::ComplexInt16)
        for (std::int64_t n : { 65535, 65536, 65537, 131100 })
            l.push_back (n);
    else if (t == SumType::ComplexFloatFast)
        for (std::int64_t n : { 16383, 16384, 16385, 32800 })
            l.push_back (n);
    else
        for (std::int64_t n : { 255, 256, 1001 })
            l.push_back (n);
    return l;
}

TEST (SumKernels, EveryLengthAndOffsetMatchesTheReference)
{
    // A fixed seed makes every run see the same data.
    std::mt19937 rng (160u);
    for (const SumKernel& k : sumKernels())
    {
        if (! runs (k.level))
            continue;
        for (std::int64_t n : sumLengths (k.type))
        {
            // Int16 layouts only have integer data, so their non-integer pass is skipped.
            const bool integerData = k.type == SumType::Int16 || k.type == SumType::ComplexInt16;
            for (bool integerValued : { true, false })
            {
                if (integerData && ! integerValued)
                    continue;
                // Integer-valued floats and doubles sum exactly, except in the fast complex
                // sum's single-precision blocks.
                const bool exact = integerValued && k.type != SumType::ComplexFloatFast;
                const SumData d = makeData (k.type, n, rng, integerValued);
                // Only the long int16 and fast-float lengths exceed 1001. For those, offsets 0, 5,
                // 10 and 15 keep the run time down.
                const bool big = n > 1001;
                for (std::size_t offset = 0; offset < 16; offset += big ? 5 : 1)
                {
                    // The fast sum is also exact while n · 32768 < 2^24. For example, n = 70 gives
                    // 2,293,760 < 16,777,216, so every length from 1 to 70 is checked exactly. At
                    // n = 16383 the bound applies instead.
                    checkSum (k, d, n, offset, exact || (integerValued && n * 32768 < (1 << 24)));
                    // Stops at the first failing call so one fault does not flood the log.
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

TEST (SumKernels, TheTwoLevelsGiveTheSameBits)
{
    if (! runs ("sse4") || ! runs ("sse2"))
        GTEST_SKIP() << "needs both SSE levels";
    std::mt19937 rng (161u);
    const auto& all = sumKernels();
    // Entry j is an sse4 kernel and j + half is the same kernel at sse2, as laid out by
    // sumKernels().
    const std::size_t half = all.size() / 2;
    for (std::size_t j = 0; j < half; ++j)
        for (std::int64_t n : { 1, 3, 17, 70, 1001, 40000 })
            for (std::size_t offset : { 0, 2, 4, 8, 13 })
            {
                // Non-integer data, so the two levels must agree in rounding as well as in value.
                const SumData d = makeData (all[j].type, n, rng, false);
                GuardedBuffer src (d.bytes.size(), 1, offset);
                std::memcpy (src.data(), d.bytes.data(), d.bytes.size());
                double a[2] = { 0, 0 }, b[2] = { 0, 0 };
                all[j].call (src.data(), n, a);
                all[j + half].call (src.data(), n, b);
                // memcmp compares bits, so a sign-of-zero or NaN-payload difference also fails.
                // Real kernels leave a[1] and b[1] at 0, so they compare equal there.
                ASSERT_EQ (std::memcmp (a, b, sizeof a), 0) << all[j].name << " n " << n << " offset " << offset;
            }
}

TEST (SumKernels, OneElementAndTheInt16Extremes)
{
    for (const SumKernel& k : sumKernels())
    {
        if (! runs (k.level))
            continue;
        // A count of 1 gives the element, at every offset (8 mod 16 and 2 mod 4 included).
        const double re = -1234.5, im = 77.25;
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            // Two parts are always written. For real kernels with a count of 1, only the first is
            // read.
            std::vector<unsigned char> bytes (2 * partBytesOf (k.type));
            if (partBytesOf (k.type) == 8)
            {
                std::memcpy (bytes.data(), &re, 8);
                std::memcpy (bytes.data() + 8, &im, 8);
            }
            else if (partBytesOf (k.type) == 4)
            {
                const float f[2] = { static_cast<float> (re), static_cast<float> (im) };
                std::memcpy (bytes.data(), f, 8);
            }
            else
            {
                const std::int16_t s[2] = { -1234, 77 };
                std::memcpy (bytes.data(), s, 4);
            }
            GuardedBuffer src (bytes.size(), 1, offset);
            std::memcpy (src.data(), bytes.data(), bytes.size());
            double out[2] = { 0, 0 };
            k.call (src.data(), 1, out);
            const bool ints = partBytesOf (k.type) == 2;
            EXPECT_EQ (out[0], ints ? -1234.0 : re) << k.name << " offset " << offset;
            if (isComplexSum (k.type))
            {
                EXPECT_EQ (out[1], ints ? 77.0 : im) << k.name << " offset " << offset;
            }
        }
        if (k.type == SumType::Int16)
        {
            // 65536 · 32767 = 2147418112, just under 2^31. 100000 · -32768 = -3276800000, which is
            // below the int32 minimum, so that total does not fit in a single int32 accumulator.
            std::vector<std::int16_t> top (65536, 32767), bottom (100000, -32768);
            double sum = 0;
            // Called straight on the vectors, without guards or offsets.
            k.call (top.data(), static_cast<std::int64_t> (top.size()), &sum);
            EXPECT_EQ (sum, 2147418112.0) << k.name;
            k.call (bottom.data(), static_cast<std::int64_t> (bottom.size()), &sum);
            EXPECT_EQ (sum, -3276800000.0) << k.name;
        }
        if (k.type == SumType::ComplexInt16)
        {
            // At 2 mod 4 the same sums as an aligned copy.
            std::mt19937 rng (5u);
            // 70000 integer elements, a length above 65536.
            const SumData d = makeData (k.type, 70000, rng, true);
            // The same data at offsets 0 and 2. The results must be equal, not just within a
            // tolerance.
            GuardedBuffer aligned (d.bytes.size(), 1, 0), odd (d.bytes.size(), 1, 2);
            std::memcpy (aligned.data(), d.bytes.data(), d.bytes.size());
            std::memcpy (odd.data(), d.bytes.data(), d.bytes.size());
            double a[2], b[2];
            k.call (aligned.data(), 70000, a);
            k.call (odd.data(), 70000, b);
            EXPECT_EQ (a[0], b[0]) << k.name;
            EXPECT_EQ (a[1], b[1]) << k.name;
        }
    }
}

TEST (SumKernels, ScaleCoresRoundSaturateAndKeepNaNLow)
{
    using Core = std::int32_t (*) (const double*, std::int32_t);
    using ComplexCore = void (*) (const double*, std::int32_t*, std::int32_t);
    // The real and complex cores for each level, filtered by runs() below.
    const std::vector<std::tuple<const char*, Core, ComplexCore>> levels {
        { "sse4", vecSumScaleToInt32Core_sse4, vecSumScaleToComplexInt32Core_sse4 },
        { "sse2", vecSumScaleToInt32Core_sse2, vecSumScaleToComplexInt32Core_sse2 },
    };
    struct Case
    {
        double value;
        std::int32_t s;
        std::int32_t want;
    };
    // The expected values below imply that s scales by 2^-s: 5.0 with s = 1 is 2.5, which gives 2,
    // and 3.0 with s = -2 gives 12. Halves go to even, so 2.5 gives 2 and 3.5 gives 4.
    // Out-of-range values saturate, NaN gives INT32_MIN, 2^-1024 scaling rounds to 0, and 1.0 with
    // s = -1100 overflows and saturates high.
    const Case cases[] = { { 2.5, 0, 2 }, { -2.5, 0, -2 }, { 5.0, 1, 2 }, { 3.5, 0, 4 }, { 3.0e9, 0, 2147483647 }, { -3.0e9, 0, -2147483647 - 1 },
                           { NAN, 0, -2147483647 - 1 }, { 1.0e300, 1024, 0 }, { -7.0, 1024, 0 }, { 3.0, -2, 12 }, { 1.0, -1100, 2147483647 } };
    for (const auto& [name, core, complexCore] : levels)
    {
        if (! runs (name))
            continue;
        for (const Case& c : cases)
        {
            EXPECT_EQ (core (&c.value, c.s), c.want) << name << " " << c.value << " s " << c.s;
            // The complex core gets (v, -v). Its imaginary output must equal the real core's
            // result on -v, so both parts follow the same rounding and saturation rules.
            const double pair[2] = { c.value, -c.value };
            // Starting the outputs at 1, a value no case expects, exposes an output that is not
            // written.
            std::int32_t out[2] = { 1, 1 };
            complexCore (pair, out, c.s);
            EXPECT_EQ (out[0], c.want) << name << " complex " << c.value;
            const double neg = -c.value;
            EXPECT_EQ (out[1], core (&neg, c.s)) << name << " complex, imaginary part " << c.value;
        }
        // The current rounding mode decides: toward zero, 2.7 gives 2.
        const unsigned saved = _mm_getcsr();
        // MXCSR bits 13–14 (mask 0x6000) are the SSE rounding control. Setting both selects round
        // toward zero.
        _mm_setcsr ((saved & ~0x6000u) | 0x6000u);
        const double v = 2.7;
        const std::int32_t truncated = core (&v, 0);
        // The saved mode is restored before the check, so later tests run under the default
        // rounding.
        _mm_setcsr (saved);
        EXPECT_EQ (truncated, 2) << name;
    }
}
} // namespace
