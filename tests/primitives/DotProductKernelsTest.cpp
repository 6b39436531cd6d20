// The dot products of the SSE2/SSE3 level: one table of the sixteen kernels against long
// double or exact integer references, every byte offset of each source, lengths 1 to 70 and
// beyond, a guarded result; then the named cases: complex products without conjugation, the
// int16 pair sums of 2^31, and the scaled kernels' rounding, saturation and register.
#include "dsp/primitives/sse2/DotProductKernels_sse2.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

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
// Element type of one source array, whose size in bytes bytesOf gives: 2 for I16, 8 for F64 and 4
// for the other two.
enum class Part
{
    I16,
    I32,
    F32,
    F64
};

enum class Arith
{
    Single,   // float products and sums
    Double,   // widened to double
    Scaled,   // double, times the factor, rounded to nearest and saturated to int32
    Exact     // int64
};

// One row of the kernel table. The kernel behind call takes untyped pointers, and factor matters
// only to the Scaled rows.
struct DotKernel
{
    const char* name;
    Part part1, part2;        // element parts of the sources
    bool complex1, complex2;
    Arith arith;
    void (*call) (const void* a, const void* b, std::int64_t n, void* result, const double* factor);
};

template <typename A, typename B, typename R>
void (*adapt (void (*f) (const A*, const B*, std::int64_t, R*))) (const void*, const void*, std::int64_t, void*, const double*)
{
    (void) f;
    return nullptr;
}

// Wraps an unscaled kernel in a lambda that casts each pointer to the kernel's own type and drops
// the factor. The lambda captures nothing, so it converts to the call pointer, and #name makes the
// row's printed name.
#define DOT(name, p1, p2, c1, c2, arith, A, B, R)                                                                        \
    { #name, Part::p1, Part::p2, c1, c2, Arith::arith, [] (const void* a, const void* b, std::int64_t n, void* r, const double* f) { \
          (void) f;                                                                                                      \
          name (static_cast<const A*> (a), static_cast<const B*> (b), n, static_cast<R*> (r));                           \
      } }
// Same as DOT for the scaled kernels: the result is always int32 and the factor pointer is passed
// through.
#define DOTS(name, p1, p2, c1, c2, A, B)                                                                                 \
    { #name, Part::p1, Part::p2, c1, c2, Arith::Scaled, [] (const void* a, const void* b, std::int64_t n, void* r, const double* f) { \
          name (static_cast<const A*> (a), static_cast<const B*> (b), n, static_cast<std::int32_t*> (r), f);              \
      } }

// Built once on the first call and shared by every test after that; the sixteen rows name all the
// kernels the sweep covers.
const std::vector<DotKernel>& dotKernels()
{
    using I16 = std::int16_t;
    using I32 = std::int32_t;
    using I64 = std::int64_t;
    static const std::vector<DotKernel> k {
        DOT (vecDotProductFloatAsDoubleKernel_sse2, F32, F32, false, false, Double, float, float, double),
        DOT (vecDotProductFloatComplexAsDoubleKernel_sse2, F32, F32, false, true, Double, float, float, double),
        DOT (vecDotProductComplexAsDoubleKernel_sse2, F32, F32, true, true, Double, float, float, double),
        DOT (vecDotProductFloatComplexKernel_sse2, F32, F32, false, true, Single, float, float, float),
        DOT (vecDotProductComplexKernel_sse2, F32, F32, true, true, Single, float, float, float),
        DOT (vecDotProductDoubleKernel_sse2, F64, F64, false, false, Double, double, double, double),
        DOT (vecDotProductDoubleComplexDoubleKernel_sse2, F64, F64, false, true, Double, double, double, double),
        DOT (vecDotProductComplexDoubleKernel_sse2, F64, F64, true, true, Double, double, double, double),
        DOTS (vecDotProductInt32ScaledKernel_sse2, I32, I32, false, false, I32, I32),
        DOTS (vecDotProductInt32ComplexInt32ScaledKernel_sse2, I32, I32, false, true, I32, I32),
        DOTS (vecDotProductComplexInt32ScaledKernel_sse2, I32, I32, true, true, I32, I32),
        DOTS (vecDotProductInt16Int32ScaledKernel_sse2, I16, I32, false, false, I16, I32),
        DOT (vecDotProductInt16ToInt64Kernel_sse2, I16, I16, false, false, Exact, I16, I16, I64),
        DOT (vecDotProductInt16ToInt64AltKernel_sse2, I16, I16, false, false, Exact, I16, I16, I64),
        DOT (vecDotProductInt16ComplexInt16ToInt64Kernel_sse2, I16, I16, false, true, Exact, I16, I16, I64),
        DOT (vecDotProductComplexInt16ToInt64Kernel_sse2, I16, I16, true, true, Exact, I16, I16, I64),
    };
    return k;
}

// True only when a level named "sse2" is among levelsToRun, so the tests skip rather than call
// SSE2/SSE3 code on a machine or run that excludes it.
bool sse2Runs()
{
    for (const PrimLevel* l : levelsToRun())
        if (std::string (l->name) == "sse2")
            return true;
    return false;
}

std::size_t bytesOf (Part p) { return p == Part::I16 ? 2 : p == Part::F64 ? 8 : 4; }

// v is converted to the part's type. The integer values makeOperand gives are whole numbers within
// their type's range, and float values are already rounded to float, so the stored bytes match
// parts exactly.
void putPart (unsigned char* at, Part p, double v)
{
    switch (p)
    {
        case Part::I16: { const auto x = static_cast<std::int16_t> (v); std::memcpy (at, &x, 2); break; }
        case Part::I32: { const auto x = static_cast<std::int32_t> (v); std::memcpy (at, &x, 4); break; }
        case Part::F32: { const auto x = static_cast<float> (v); std::memcpy (at, &x, 4); break; }
        case Part::F64: std::memcpy (at, &v, 8); break;
    }
}

struct Operand
{
    std::vector<double> parts;
    std::vector<unsigned char> bytes;
};

// A complex operand of n elements holds 2n parts, real and imaginary interleaved. parts keeps each
// value as a double for the reference, and bytes holds what the kernel reads.
Operand makeOperand (Part p, bool complex, std::int64_t n, std::mt19937& rng)
{
    Operand o;
    const std::size_t count = static_cast<std::size_t> (n) * (complex ? 2 : 1);
    o.parts.resize (count);
    o.bytes.resize (count * bytesOf (p));
    std::uniform_int_distribution<int> i16 (-32768, 32767);
    std::uniform_int_distribution<int> small (-1000000, 1000000);
    std::uniform_real_distribution<double> real (-10.0, 10.0);
    for (std::size_t i = 0; i < count; ++i)
    {
        double v;
        switch (p)
        {
            // The low three bits are zero on one draw in eight, and then -32768 is used. Two of
            // its squares sum to 2^31, which overflows an int32 pair sum.
            case Part::I16: v = (i16 (rng) & 7) == 0 ? -32768 : i16 (rng); break;
            case Part::I32: v = small (rng); break;
            // Rounding to float here keeps the double in parts equal to the float the kernel
            // reads.
            case Part::F32: v = static_cast<float> (real (rng)); break;
            default: v = real (rng);
        }
        o.parts[i] = v;
        putPart (o.bytes.data() + i * bytesOf (p), p, v);
    }
    return o;
}

// The reference sums (real, imaginary) of the products, exact in long double for every data
// set here but the float and double ones, with the sum of the magnitudes of the terms.
void reference (const DotKernel& k, const Operand& a, const Operand& b, std::int64_t n, long double sum[2], long double abs[2], std::int64_t exact[2])
{
    // The caller's arrays are summed into, so they start from zero.
    sum[0] = sum[1] = abs[0] = abs[1] = 0;
    exact[0] = exact[1] = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        const auto ui = static_cast<std::size_t> (i);
        const long double ar = k.complex1 ? a.parts[2 * ui] : a.parts[ui], ai = k.complex1 ? a.parts[2 * ui + 1] : 0;
        const long double br = k.complex2 ? b.parts[2 * ui] : b.parts[ui], bi = k.complex2 ? b.parts[2 * ui + 1] : 0;
        // Row 0 holds the real terms ar·br and −ai·bi, row 1 the imaginary terms ar·bi and ai·br,
        // so nothing is conjugated. For a real operand ai or bi is 0, and only ar·br is non-zero.
        const long double terms[2][2] = { { ar * br, -ai * bi }, { ar * bi, ai * br } };
        for (int l = 0; l < 2; ++l)
        {
            sum[l] += terms[l][0] + terms[l][1];
            abs[l] += std::fabs (terms[l][0]) + std::fabs (terms[l][1]);
            // Used only by the Exact and Scaled checks. Integer products are whole numbers exact
            // in long double, so the int64 conversion loses nothing; for float rows this sum is
            // ignored.
            exact[l] += static_cast<std::int64_t> (terms[l][0]) + static_cast<std::int64_t> (terms[l][1]);
        }
    }
}

// Saturates above INT32_MAX, and maps values below INT32_MIN and also NaN (the negated >=
// comparison is true for NaN) to INT32_MIN. Otherwise it rounds in the current mode, to nearest
// even by default: a sum of 5 with factor 0.5 gives 2.5 → 2, and 7 gives 3.5 → 4.
std::int32_t scaledReference (std::int64_t sum, double factor)
{
    const double v = static_cast<double> (sum) * factor;
    if (v > 2147483647.0)
        return 2147483647;
    if (! (v >= -2147483648.0))
        return -2147483647 - 1;
    return static_cast<std::int32_t> (std::nearbyint (v));
}

// Fresh random operands are placed at the given byte offsets inside guarded buffers. The result
// goes at offset 5, off any alignment, and its guards are checked before any value is read.
void runDot (const DotKernel& k, std::int64_t n, std::size_t offset1, std::size_t offset2, double factor, std::mt19937& rng)
{
    const Operand a = makeOperand (k.part1, k.complex1, n, rng);
    const Operand b = makeOperand (k.part2, k.complex2, n, rng);
    GuardedBuffer ga (a.bytes.size(), 1, offset1), gb (b.bytes.size(), 1, offset2);
    std::memcpy (ga.data(), a.bytes.data(), a.bytes.size());
    std::memcpy (gb.data(), b.bytes.data(), b.bytes.size());
    const bool complexResult = k.complex1 || k.complex2;
    // The result part is 4 bytes for Scaled and Single and 8 for Exact and Double; complex results
    // have two parts.
    const std::size_t resultPart = k.arith == Arith::Scaled ? 4 : k.arith == Arith::Exact ? 8 : k.arith == Arith::Single ? 4 : 8;
    GuardedBuffer result (resultPart * (complexResult ? 2 : 1), 1, 5);
    k.call (ga.data(), gb.data(), n, result.data(), &factor);
    const std::string where = std::string (k.name) + " n " + std::to_string (n) + " offsets " + std::to_string (offset1) + "/" + std::to_string (offset2);
    ASSERT_TRUE (result.guardsIntact()) << where;
    long double sum[2], abs[2];
    std::int64_t exact[2];
    reference (k, a, b, n, sum, abs, exact);
    const auto* r = static_cast<const unsigned char*> (result.data());
    for (int l = 0; l < (complexResult ? 2 : 1); ++l)
    {
        const std::string lane = where + (l ? " imaginary" : " real");
        switch (k.arith)
        {
            case Arith::Exact:
            {
                std::int64_t got;
                std::memcpy (&got, r + 8 * l, 8);
                ASSERT_EQ (got, exact[l]) << lane;
                break;
            }
            case Arith::Scaled:
            {
                std::int32_t got;
                std::memcpy (&got, r + 4 * l, 4);
                ASSERT_EQ (got, scaledReference (exact[l], factor)) << lane;
                break;
            }
            case Arith::Double:
            {
                double got;
                std::memcpy (&got, r + 8 * l, 8);
                // Floating-point summation error grows with the term count times the unit roundoff
                // times the sum of the term magnitudes. (n + 2) allows n additions plus the
                // rounding of products and result; at n = 70 the allowance is 72·2^-53·abs[l].
                ASSERT_LE (std::fabs (got - sum[l]), static_cast<long double> (n + 2) * std::ldexp (1.0L, -53) * abs[l]) << lane;
                break;
            }
            case Arith::Single:
            {
                float got;
                std::memcpy (&got, r + 4 * l, 4);
                // Same bound with float's 2^-24 unit roundoff, since products and sums stay in
                // float.
                ASSERT_LE (std::fabs (got - sum[l]), static_cast<long double> (n + 2) * std::ldexp (1.0L, -24) * abs[l]) << lane;
                break;
            }
        }
    }
}

TEST (DotProductKernels, EveryLengthAndOffsetMatchesTheReference)
{
    if (! sse2Runs())
        GTEST_SKIP() << "the SSE2/SSE3 level does not run here";
    // A fixed seed makes every run draw the same operands, so a failure can be reproduced.
    std::mt19937 rng (161u);
    for (const DotKernel& k : dotKernels())
    {
        for (std::int64_t n = 1; n <= 70; ++n)
        {
            // Offsets vary with n. For n = 1 the sources sit at byte offsets 5 and 14, and over
            // 1..70 many pairs of alignments occur.
            runDot (k, n, static_cast<std::size_t> (n * 5) % 16, static_cast<std::size_t> (n * 11 + 3) % 16, 0.5, rng);
            // Stops at the first failure so that one broken kernel does not flood the output.
            if (HasFailure())
                return;
        }
        // Lengths past the short ones, including a 256-element run and its neighbours, with the
        // second source 8 bytes off the first's alignment.
        for (std::int64_t n : { 255, 256, 1001 })
            runDot (k, n, 0, 8, 0.25, rng);
        // Every pair of byte offsets of the two sources.
        for (std::int64_t n : { 1, 7, 33 })
            for (std::size_t o1 = 0; o1 < 16; ++o1)
                for (std::size_t o2 = 0; o2 < 16; ++o2)
                {
                    runDot (k, n, o1, o2, std::ldexp (1.0, -3), rng);
                    if (HasFailure())
                        return;
                }
    }
}

// Copies the vector into a new guarded buffer at the given byte offset, so the kernel reads it
// from that alignment.
template <typename T>
GuardedBuffer guardedOf (const std::vector<T>& v, std::size_t offset)
{
    GuardedBuffer g (v.size() * sizeof (T), 1, offset);
    std::memcpy (g.data(), v.data(), v.size() * sizeof (T));
    return g;
}

TEST (DotProductKernels, ComplexProductsAreNotConjugated)
{
    if (! sse2Runs())
        GTEST_SKIP() << "the SSE2/SSE3 level does not run here";
    // (1+2i)(3+4i) = −5+10i, while conjugating the first operand would give 11−2i, so each kernel
    // below shows which it computes.
    const float af[2] = { 1, 2 }, bf[2] = { 3, 4 };
    const double ad[2] = { 1, 2 }, bd[2] = { 3, 4 };
    const std::int32_t ai[2] = { 1, 2 }, bi[2] = { 3, 4 };
    const std::int16_t as[2] = { 1, 2 }, bs[2] = { 3, 4 };
    double rd[2];
    float rf[2];
    std::int32_t ri[2];
    std::int64_t rl[2];
    const double one = 1.0;
    vecDotProductComplexAsDoubleKernel_sse2 (af, bf, 1, rd);
    EXPECT_EQ (rd[0], -5.0);
    EXPECT_EQ (rd[1], 10.0);
    vecDotProductComplexKernel_sse2 (af, bf, 1, rf);
    EXPECT_EQ (rf[0], -5.0f);
    EXPECT_EQ (rf[1], 10.0f);
    vecDotProductComplexDoubleKernel_sse2 (ad, bd, 1, rd);
    EXPECT_EQ (rd[0], -5.0);
    EXPECT_EQ (rd[1], 10.0);
    vecDotProductComplexInt32ScaledKernel_sse2 (ai, bi, 1, ri, &one);
    EXPECT_EQ (ri[0], -5);
    EXPECT_EQ (ri[1], 10);
    vecDotProductComplexInt16ToInt64Kernel_sse2 (as, bs, 1, rl);
    EXPECT_EQ (rl[0], -5);
    EXPECT_EQ (rl[1], 10);
}

TEST (DotProductKernels, Int16PairSumsOfTwoToThe31AreExact)
{
    if (! sse2Runs())
        GTEST_SKIP() << "the SSE2/SSE3 level does not run here";
    // Each product is 2^30, so 16 of them sum to 2^34 = 17179869184, and every adjacent pair
    // already sums to 2^31.
    const std::vector<std::int16_t> low (16, -32768);
    // Offsets that leave single elements before the first aligned block and after the last.
    for (std::size_t offset : { 0, 2, 6, 14 })
    {
        // The second source sits 4 bytes further on (0→4, 2→6, 6→10, 14→2), so the two never share
        // alignment.
        const GuardedBuffer a = guardedOf (low, offset), b = guardedOf (low, (offset + 4) % 16);
        std::int64_t r = 0;
        vecDotProductInt16ToInt64Kernel_sse2 (a.as<std::int16_t>(), b.as<std::int16_t>(), 16, &r);
        EXPECT_EQ (r, 17179869184) << "offset " << offset;
        vecDotProductInt16ToInt64AltKernel_sse2 (a.as<std::int16_t>(), b.as<std::int16_t>(), 16, &r);
        EXPECT_EQ (r, 17179869184) << "offset " << offset;
        // Complex: 16 x (-32768 - 32768i)^2 = 0 + 2^35 i.
        const std::vector<std::int16_t> lowComplex (32, -32768);
        // Complex elements are 4 bytes, so the second source is shifted by a whole element (8
        // bytes) here.
        const GuardedBuffer c = guardedOf (lowComplex, offset), d = guardedOf (lowComplex, (offset + 8) % 16);
        // Starts non-zero so a kernel that writes nothing fails the zero check.
        std::int64_t rc[2] = { 1, 1 };
        vecDotProductComplexInt16ToInt64Kernel_sse2 (c.as<std::int16_t>(), d.as<std::int16_t>(), 16, rc);
        EXPECT_EQ (rc[0], 0) << "offset " << offset;
        EXPECT_EQ (rc[1], 34359738368) << "offset " << offset;
    }
}

TEST (DotProductKernels, ScaledKernelsRoundToNearestWhateverTheCallersModeAndSaturate)
{
    if (! sse2Runs())
        GTEST_SKIP() << "the SSE2/SSE3 level does not run here";
    const unsigned saved = _mm_getcsr();
    // Bits 13–14 of MXCSR select rounding: 0x0000 to nearest, 0x6000 toward zero, 0x2000 down. The
    // expected results below assume round to nearest even in all three modes.
    for (unsigned mode : { 0x0000u, 0x6000u, 0x2000u })
    {
        // Only the rounding bits change, and the other MXCSR bits stay as the caller had them.
        _mm_setcsr ((saved & ~0x6000u) | mode);
        const unsigned before = _mm_getcsr();
        const double half = 0.5, one = 1.0;
        const std::int32_t five = 5, seven = 7, unit = 1;
        std::int32_t r = 0;
        vecDotProductInt32ScaledKernel_sse2 (&five, &unit, 1, &r, &half);
        EXPECT_EQ (r, 2) << "mode " << mode;
        vecDotProductInt32ScaledKernel_sse2 (&seven, &unit, 1, &r, &half);
        // 3.5 becomes 4 under each mode, where truncation or rounding down would give 3.
        EXPECT_EQ (r, 4) << "mode " << mode;
        const std::int16_t seven16 = 7;
        vecDotProductInt16Int32ScaledKernel_sse2 (&seven16, &unit, 1, &r, &half);
        EXPECT_EQ (r, 4) << "mode " << mode;
        const std::int32_t big = 1 << 20, minusBig = -(1 << 20);
        // 2^20 · 2^20 = 2^40 is far above INT32_MAX, so the result saturates, and the negated
        // product saturates to INT32_MIN.
        vecDotProductInt32ScaledKernel_sse2 (&big, &big, 1, &r, &one);
        EXPECT_EQ (r, 2147483647);
        vecDotProductInt32ScaledKernel_sse2 (&big, &minusBig, 1, &r, &one);
        EXPECT_EQ (r, -2147483647 - 1);
        const double nan = NAN;
        // A NaN factor gives INT32_MIN, the same value scaledReference gives for NaN.
        vecDotProductInt32ScaledKernel_sse2 (&big, &big, 1, &r, &nan);
        EXPECT_EQ (r, -2147483647 - 1);
        std::int32_t rc[2];
        const std::int32_t pair[2] = { 5, 7 };
        // A real 1 times the pair (5, 7), halved, gives 2.5 and 3.5, rounding to 2 and 4 by ties
        // to even.
        vecDotProductInt32ComplexInt32ScaledKernel_sse2 (&unit, pair, 1, rc, &half);
        EXPECT_EQ (rc[0], 2);
        EXPECT_EQ (rc[1], 4);
        // Any change the kernels make to MXCSR must be undone before they return.
        EXPECT_EQ (_mm_getcsr(), before) << "the caller's register comes back as it was, mode " << mode;
    }
    // Restores the register as the test found it, whatever mode the last loop pass set.
    _mm_setcsr (saved);
}
} // namespace
