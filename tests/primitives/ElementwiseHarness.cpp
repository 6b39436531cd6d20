// One harness for the element-wise operations of every processor level: each operation runs
// over lengths 1 to 70 and around the levels' block sizes, at byte offsets 0 to 15 of every
// array, with distinct arrays, with the source aliasing the destination, and through its
// out-of-place kernel where it has one, against a scalar reference. Rules of exact
// operations are checked bit for bit (so every level gives the same bits); estimate-based
// results within the operation's ulp bound.
#include "dsp/primitives/VectorArithmetic.h"
#include "primitives/AccuracySweep.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <xmmintrin.h>

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;
using testsupport::ulpDistance;

namespace
{
// Builds a table of element-wise operations, each pairing a level's call with a scalar reference,
// input generators, an accuracy bound and a function that derives the expected status from the
// inputs. The first test drives every level through each operation it has, across modes, byte
// offsets and lengths. runCase fills guarded arrays at staggered offsets and runs the call with a
// known MXCSR. It then checks the control bits, the status, each element through resultMatches, an
// unchanged source for out-of-place runs, and the guards. The second test checks that null
// pointers and bad lengths are rejected before any element is written.
constexpr double kDivideUlp = kDivideBoundUlp;
constexpr double kSqrtUlp = kSqrtBoundUlp;
constexpr double kExpUlp = kExpBoundUlp;
constexpr double kLnUlp = kLnBoundUlp;

enum class Mode
{
    Distinct,    // sources and destination are different arrays
    Aliased,     // the source is the destination array
    OutOfPlace,  // the kernel writes into a third array
};

// Used only to label failure messages.
const char* modeName (Mode m)
{
    return m == Mode::Distinct ? "distinct" : m == Mode::Aliased ? "aliased" : "out-of-place";
}

using Inputs = std::function<float (std::mt19937&)>;

// One table entry; a null reference makes runCase compare against packedProduct instead, and
// status is given the a and x values the call actually read.
struct Op
{
    std::string name;
    // Only addProduct has 2; in Aliased mode that count decides whether b also points at x.
    int sources;  // arrays read besides srcDst
    std::vector<Mode> modes;
    // a, b: sources; x: srcDst; out: third array (OutOfPlace) or null.
    std::function<PrimStatus (const PrimLevel& L, const float* a, const float* b, float* x, float* out, std::int32_t len)> run;
    std::function<float (const PrimLevel& L, float a, float b, float x)> reference;
    // A nonzero bound is applied only to finite, nonzero expected results; resultMatches compares
    // the others by bits.
    double ulpBound;  // 0: bit-exact
    Inputs inputA, inputX;
    std::function<PrimStatus (const std::vector<float>& a, const std::vector<float>& x)> status;
};

float pick (std::mt19937& rng, std::initializer_list<float> values)
{
    // A uniform index over the list, so each listed value is equally likely.
    const auto i = std::uniform_int_distribution<std::size_t> (0, values.size() - 1) (rng);
    return values.begin()[i];
}

// Mostly ordinary values, now and then a special one.
Inputs mixed (float lo, float hi)
{
    return [lo, hi] (std::mt19937& rng) {
        // About one draw in twelve takes a value from the special list; the rest are uniform in
        // [lo, hi).
        if (rng() % 12 == 0)
            return pick (rng, { NAN, -NAN, floatFromBits (0x7FA00000u), INFINITY, -INFINITY, 0.0f, -0.0f,
                                FLT_MIN / 4, -FLT_MIN / 4, FLT_MAX, -FLT_MAX, 1.0f, 0.5f, -0.5f });
        return std::uniform_real_distribution<float> (lo, hi) (rng);
    };
}

// Magnitudes spread over many binades, either sign when negative is allowed.
Inputs logUniform (int loExp, int hiExp, bool negative, int specialEvery)
{
    return [=] (std::mt19937& rng) {
        // A specialEvery of 0 or less turns the special values off; 10 gives about one in ten.
        if (specialEvery > 0 && static_cast<int> (rng() % static_cast<unsigned> (specialEvery)) == 0)
            return pick (rng, { NAN, -NAN, floatFromBits (0x7FA00000u), INFINITY, -INFINITY, 0.0f, -0.0f,
                                FLT_MIN / 4, 1e-40f, -1.0f, FLT_MAX, 0x1p126f, 1.0f });
        const float m = std::uniform_real_distribution<float> (1.0f, 2.0f) (rng);
        const int e = std::uniform_int_distribution<int> (loExp, hiExp) (rng);
        // A mantissa in [1, 2) scaled by 2^e, so each exponent is equally likely whatever its
        // size; exponents below -126 give subnormals.
        const float v = std::ldexp (m, e);
        return (negative && (rng() & 1)) ? -v : v;
    };
}

PrimStatus noWarning (const std::vector<float>&, const std::vector<float>&) { return kPrimOk; }

using Args = const float*;

std::vector<Op> operations()
{
    // Operations that read a source run both with distinct arrays and with x as the source;
    // single-array operations run once.
    const std::vector<Mode> srcModes { Mode::Distinct, Mode::Aliased };
    const std::vector<Mode> inPlace { Mode::Distinct };
    std::vector<Op> ops;

    ops.push_back ({ "add", 1, srcModes, [] (const PrimLevel& L, Args a, Args, float* x, float*, std::int32_t n) { return L.add (a, x, n); },
                     [] (const PrimLevel&, float a, float, float x) { return x + a; }, 0, mixed (-1e3f, 1e3f), mixed (-1e3f, 1e3f), noWarning });
    ops.push_back ({ "subtract", 1, srcModes, [] (const PrimLevel& L, Args a, Args, float* x, float*, std::int32_t n) { return L.subtract (a, x, n); },
                     [] (const PrimLevel&, float a, float, float x) { return x - a; }, 0, mixed (-1e3f, 1e3f), mixed (-1e3f, 1e3f), noWarning });
    ops.push_back ({ "multiply", 1, srcModes, [] (const PrimLevel& L, Args a, Args, float* x, float*, std::int32_t n) { return L.multiply (a, x, n); },
                     [] (const PrimLevel&, float a, float, float x) { return x * a; }, 0, mixed (-1e20f, 1e20f), mixed (-1e20f, 1e20f), noWarning });
    ops.push_back ({ "addProduct", 2, srcModes,
                     [] (const PrimLevel& L, Args a, Args b, float* x, float*, std::int32_t n) { return L.addProduct (a, b, x, n); },
                     [] (const PrimLevel&, float a, float b, float x) {
                         // The volatile store keeps the compiler from contracting the multiply and
                         // add into one fused operation, which would change the bits.
                         volatile float p = a * b;  // the product is rounded before the sum
                         return x + p;
                     },
                     0, mixed (-3.3f, 3.3f), mixed (-1.1f, 1.1f), noWarning });
    // Both zero constants leave x untouched in the reference, so adding either zero must keep x's
    // bits; for example, x = -0 with c = +0 would otherwise round to +0.
    for (float c : { 1.25f, -3.0e-3f, 0.0f, -0.0f })
        ops.push_back ({ "addConstant " + std::to_string (c) + (std::signbit (c) ? "(-)" : ""), 0, inPlace,
                         [c] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.addConstant (c, x, n); },
                         [c] (const PrimLevel&, float, float, float x) { return c == 0.0f ? x : x + c; }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    // c == 0 of either sign gives +0 for every x, NaN and infinity included; c == 1 keeps x's
    // bits; c = NaN falls through to x * c.
    for (float c : { -2.5f, 0.0f, -0.0f, 1.0f, NAN })
        ops.push_back ({ "multiplyConstant " + std::to_string (c) + (std::signbit (c) ? "(-)" : ""), 0, inPlace,
                         [c] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.multiplyConstant (c, x, n); },
                         [c] (const PrimLevel&, float, float, float x) { return c == 1.0f ? x : c == 0.0f ? 0.0f : x * c; }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    // Clearing only the sign bit means NaNs keep their payload and -0 becomes +0.
    ops.push_back ({ "abs", 0, inPlace, [] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.abs (x, n); },
                     [] (const PrimLevel&, float, float, float x) { return floatFromBits (bitsOf (x) & 0x7FFFFFFFu); }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    // Only values strictly above 0.5 are replaced; a NaN fails the comparison and stays.
    ops.push_back ({ "thresholdGreater", 0, inPlace,
                     [] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.thresholdGreater (x, n, 0.5f, -7.0f); },
                     [] (const PrimLevel&, float, float, float x) { return x > 0.5f ? -7.0f : x; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "thresholdLess", 0, { Mode::Distinct, Mode::OutOfPlace },
                     [] (const PrimLevel& L, Args, Args, float* x, float* out, std::int32_t n) {
                         // With no third array this goes through the checked entry point;
                         // otherwise the kernel takes the level and value by pointer and returns
                         // nothing, so Ok is reported.
                         if (out == nullptr)
                             return L.thresholdLess (x, n, -0.25f, 9.0f);
                         const float level = -0.25f, value = 9.0f;
                         L.thresholdLessKernel (x, out, n, &level, &value);
                         return kPrimOk;
                     },
                     [] (const PrimLevel&, float, float, float x) { return -0.25f <= x ? x : 9.0f; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "maxElementwise", 1, srcModes,
                     [] (const PrimLevel& L, Args a, Args, float* x, float*, std::int32_t n) { return L.maxElementwise (a, x, n); },
                     [] (const PrimLevel&, float a, float, float x) { return a > x ? a : x; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "packedSpectrumProduct", 1, srcModes,
                     [] (const PrimLevel& L, Args a, Args, float* x, float*, std::int32_t n) { return L.multiplyPackedSpectrum (a, x, n); },
                     nullptr, 0, mixed (-4, 4), mixed (-4, 4), noWarning });

    // Since -0 == 0, a zero divisor of either sign warns; in Aliased mode a is x, so x's zeros
    // count.
    auto anyZeroDivisor = [] (const std::vector<float>& a, const std::vector<float>&) {
        for (float d : a)
            if (d == 0.0f)
                return kPrimWarnZeroDivisor;
        return kPrimOk;
    };
    ops.push_back ({ "divide", 1, { Mode::Distinct, Mode::Aliased, Mode::OutOfPlace },
                     [] (const PrimLevel& L, Args a, Args, float* x, float* out, std::int32_t n) {
                         // The kernel writes the quotients into out; the reference takes the
                         // level's own 0/0 result bits.
                         return out == nullptr ? L.divide (a, x, n) : L.divideKernel (a, x, out, n);
                     },
                     [] (const PrimLevel& L, float a, float, float x) { return refDivide (x, a, L.zeroByZeroBits); }, kDivideUlp,
                     logUniform (-140, 127, true, 10), logUniform (-140, 127, true, 10), anyZeroDivisor });

    // Only values below zero warn, so -0 and NaNs do not.
    auto anyNegative = [] (const std::vector<float>&, const std::vector<float>& x) {
        for (float v : x)
            if (v < 0.0f)
                return kPrimWarnNegativeSqrt;
        return kPrimOk;
    };
    ops.push_back ({ "sqrt", 0, { Mode::Distinct, Mode::OutOfPlace },
                     [] (const PrimLevel& L, Args, Args, float* x, float* out, std::int32_t n) {
                         if (out == nullptr)
                             return L.sqrt (x, n);
                         // A nonzero return from the core is mapped to the same warning the
                         // checked entry point gives.
                         return L.sqrtCore (x, out, n) != 0 ? kPrimWarnNegativeSqrt : kPrimOk;
                     },
                     [] (const PrimLevel&, float, float, float x) { return refSqrt (x); }, kSqrtUlp, mixed (0, 1),
                     logUniform (-149, 127, false, 40), anyNegative });
    ops.push_back ({ "exp", 0, inPlace, [] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.exp (x, n); },
                     [] (const PrimLevel&, float, float, float x) { return refExp (x); }, kExpUlp, mixed (0, 1), mixed (-95.0f, 95.0f), noWarning });

    // The first offending element decides: +0 gives the zero warning, but -0 and negative NaNs
    // have the sign bit set and give the negative one; for example, {+0, -1} gives LnOfZero.
    auto lnStatus = [] (const std::vector<float>&, const std::vector<float>& x) {
        for (float v : x)
        {
            if (bitsOf (v) == 0)
                return kPrimWarnLnOfZero;
            if (std::signbit (v))
                return kPrimWarnLnOfNegative;
        }
        return kPrimOk;
    };
    ops.push_back ({ "ln", 0, inPlace, [] (const PrimLevel& L, Args, Args, float* x, float*, std::int32_t n) { return L.ln (x, n); },
                     [] (const PrimLevel&, float, float, float x) { return refLn (x); }, kLnUlp, mixed (0, 1), logUniform (-149, 127, false, 40), lnStatus });
    return ops;
}

// Only exp and ln may be missing on a level; every other operation is run unconditionally.
bool levelHas (const PrimLevel& L, const Op& op)
{
    return ! ((op.name == "exp" && L.exp == nullptr) || (op.name == "ln" && L.ln == nullptr));
}

// The packed-spectrum product: element 0 real, element 1 real for an even length, complex
// pairs after them, each product rounded before the sum or difference.
std::vector<float> packedProduct (const std::vector<float>& s, std::vector<float> d)
{
    // Length 1 leaves only this product, and length 2 makes both elements real; length 5 gives
    // real d[0] and the pairs (1,2) and (3,4).
    d[0] = d[0] * s[0];
    std::size_t start = 1;
    if (d.size() % 2 == 0)
    {
        d[1] = d[1] * s[1];
        start = 2;
    }
    for (std::size_t k = start; k + 1 < d.size(); k += 2)
    {
        // Each of the four products is rounded to float before the subtraction or addition.
        const volatile float rr = s[k] * d[k], ii = s[k + 1] * d[k + 1], ir = s[k + 1] * d[k], ri = s[k] * d[k + 1];
        d[k] = rr - ii;
        d[k + 1] = ir + ri;
    }
    return d;
}

bool resultMatches (const Op& op, float got, float expected)
{
    // Exact rules, and the special results of the estimate-based operations, bit for bit
    // (a NaN whose pattern the operation does not fix may carry any payload).
    const bool fixedNaN = bitsOf (expected) == 0x7FBFFFFFu || bitsOf (expected) == 0xFFC00000u || bitsOf (expected) == 0x7FC00000u;
    if (op.ulpBound == 0 || (std::isnan (expected) && ! fixedNaN))
        return sameResult (got, expected);
    // Infinities and zeros from estimate-based operations must match by bits, so the sign of a
    // zero counts.
    if (std::isnan (expected) || std::isinf (expected) || expected == 0.0f)
        return bitsOf (got) == bitsOf (expected);
    return static_cast<double> (ulpDistance (got, expected)) <= op.ulpBound;
}

// Byte offsets of the three arrays besides x, from x's offset.
std::size_t otherOffset (std::size_t offset, int which, bool wholeFloats)
{
    const std::size_t shifts[] = { 7, 11, 2 };
    // For example, x at offset 5 gives a at 6, b at 10 and out at 1.
    const std::size_t o = (offset * 3 + shifts[which]) % 16;
    // Rounding down to a multiple of 4 keeps every array on whole floats when x is; offset 4 gives
    // a at 0, b at 4 and out at 12.
    return wholeFloats ? o & ~std::size_t { 3 } : o;
}

void runCase (const PrimLevel& L, const Op& op, std::int32_t len, std::size_t offset, Mode mode, std::mt19937& rng)
{
    const bool wholeFloats = (offset & 3) == 0;
    const auto n = static_cast<std::size_t> (len);
    GuardedArray<float> a (n, otherOffset (offset, 0, wholeFloats));
    GuardedArray<float> b (n, otherOffset (offset, 1, wholeFloats));
    GuardedArray<float> x (n, offset);
    GuardedArray<float> out (n, otherOffset (offset, 2, wholeFloats));
    std::vector<float> va (n), vb (n), vx (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        va[i] = op.inputA (rng);
        // b also uses inputA's generator, since only addProduct reads it.
        vb[i] = op.inputA (rng);
        vx[i] = op.inputX (rng);
        putAt (a.data(), i, va[i]);
        putAt (b.data(), i, vb[i]);
        putAt (x.data(), i, vx[i]);
        // A fixed fill makes an element the kernel never wrote show up as a mismatch.
        putAt (out.data(), i, 12345.0f);
    }
    const float* srcA = a.data();
    const float* srcB = b.data();
    // The reference vectors are replaced with vx so that the expected values and status match what
    // the kernel actually read.
    if (mode == Mode::Aliased)
    {
        srcA = x.data();
        va = vx;
        if (op.sources == 2)
        {
            srcB = x.data();
            vb = vx;
        }
    }
    const bool third = mode == Mode::OutOfPlace;
    // A known MXCSR before the call; it is read afterwards and reset so that later cases start the
    // same way.
    _mm_setcsr (kDefaultCsr);
    const PrimStatus status = op.run (L, srcA, srcB, x.data(), third ? out.data() : nullptr, len);
    const unsigned csr = _mm_getcsr();
    _mm_setcsr (kDefaultCsr);

    const std::string where = std::string (L.name) + " " + op.name + " len " + std::to_string (len) + " offset " + std::to_string (offset) + " " + modeName (mode);
    // The mask drops the six sticky exception flags, so raising flags is allowed but the control
    // bits must come back unchanged.
    ASSERT_EQ (csr & 0xFFC0u, kDefaultCsr) << where << ": the control bits changed";
    ASSERT_EQ (status, op.status (va, vx)) << where;
    const float* result = third ? out.data() : x.data();
    const std::vector<float> packed = op.reference ? std::vector<float>() : packedProduct (va, vx);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float expected = op.reference ? op.reference (L, va[i], vb[i], vx[i]) : packed[i];
        const float got = getAt (result, i);
        if (! resultMatches (op, got, expected))
            FAIL() << where << " element " << i << " input " << vx[i] << ", " << va[i] << ": got " << got << " (0x" << std::hex
                   << bitsOf (got) << "), want " << expected << " (0x" << bitsOf (expected) << ")";
        // Out of place, x is a source and must still hold its inputs.
        if (third && ! sameResult (getAt (x.data(), i), vx[i]))
            FAIL() << where << ": the source changed";
    }
    // The guard check runs after the elements, so an overrun is caught even when every result
    // matched.
    ASSERT_TRUE (a.guardsIntact() && b.guardsIntact() && x.guardsIntact() && out.guardsIntact()) << where;
}

// Lengths 1 to 70, around the levels' block sizes, and one past the non-temporal threshold
// of the constant forms.
std::vector<std::int32_t> shortLengths()
{
    std::vector<std::int32_t> v;
    for (std::int32_t len = 1; len <= 70; ++len)
        v.push_back (len);
    // Lengths just around 128, adding to the run from 1 to 70.
    for (std::int32_t len : { 127, 128, 129, 135 })
        v.push_back (len);
    return v;
}

std::vector<std::int32_t> longLengths()
{
    return { 1023, 1024, 1031, 2047, 2048, 2055, 32768, 32775 };
}

// Run once per operation, at offset 0 and in its first mode only.
constexpr std::int32_t kPastNonTemporal = 262144 + 8 + 19;
} // namespace

// The AVX level takes arrays at whole-float offsets; the SSE levels any byte offset.
TEST (ElementwiseHarness, EveryLevelOperationLengthOffsetAndMode)
{
    // A fixed seed makes every case and input reproducible from run to run.
    std::mt19937 rng (2024);
    for (const PrimLevel* L : levelsToRun())
        for (const Op& op : operations())
        {
            if (! levelHas (*L, op))
                continue;
            // The AVX level steps its offsets by 4 bytes, to whole floats, and uses 4 for the long
            // lengths.
            const bool byteOffsets = std::string (L->name) != "avx";
            for (Mode mode : op.modes)
            {
                for (std::size_t offset = 0; offset < 16; offset += byteOffsets ? 1 : 4)
                    for (std::int32_t len : shortLengths())
                    {
                        runCase (*L, op, len, offset, mode, rng);
                        // A fatal failure in runCase ends the whole test, so the first bad case is
                        // the only one reported.
                        if (HasFatalFailure())
                            return;
                    }
                for (std::int32_t len : longLengths())
                {
                    // Long lengths run at a single offset, 13 bytes where byte offsets are
                    // allowed.
                    runCase (*L, op, len, byteOffsets ? 13u : 4u, mode, rng);
                    if (HasFatalFailure())
                        return;
                }
            }
            runCase (*L, op, kPastNonTemporal, 0, op.modes[0], rng);
            if (HasFatalFailure())
                return;
        }
}

TEST (ElementwiseHarness, ChecksComeBeforeWorkAndLeaveDataUntouched)
{
    // A valid second source, so that each addProduct case leaves only the pointer under test null.
    static const float src[4] = { 1, 1, 1, 1 };
    struct Call
    {
        const char* name;
        bool hasSource;
        std::function<PrimStatus (const PrimLevel&, const float*, float*, std::int32_t)> run;
    };
    using L = const PrimLevel&;
    // divideKernel is given d as both quotient and destination.
    const Call calls[] = {
        { "zero", false, [] (L l, const float*, float* d, std::int32_t n) { return l.zero (d, n); } },
        { "add", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.add (s, d, n); } },
        { "subtract", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.subtract (s, d, n); } },
        { "multiply", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.multiply (s, d, n); } },
        { "addProduct src1", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.addProduct (s, src, d, n); } },
        { "addProduct src2", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.addProduct (src, s, d, n); } },
        { "addConstant", false, [] (L l, const float*, float* d, std::int32_t n) { return l.addConstant (0.5f, d, n); } },
        { "multiplyConstant", false, [] (L l, const float*, float* d, std::int32_t n) { return l.multiplyConstant (0.0f, d, n); } },
        { "abs", false, [] (L l, const float*, float* d, std::int32_t n) { return l.abs (d, n); } },
        { "thresholdGreater", false, [] (L l, const float*, float* d, std::int32_t n) { return l.thresholdGreater (d, n, 0, 0); } },
        { "thresholdLess", false, [] (L l, const float*, float* d, std::int32_t n) { return l.thresholdLess (d, n, 9, 0); } },
        { "maxElementwise", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.maxElementwise (s, d, n); } },
        { "divide", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.divide (s, d, n); } },
        { "divideKernel", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.divideKernel (s, d, d, n); } },
        { "sqrt", false, [] (L l, const float*, float* d, std::int32_t n) { return l.sqrt (d, n); } },
        { "packedSpectrumProduct", true, [] (L l, const float* s, float* d, std::int32_t n) { return l.multiplyPackedSpectrum (s, d, n); } },
        { "exp", false, [] (L l, const float*, float* d, std::int32_t n) { return l.exp (d, n); } },
        { "ln", false, [] (L l, const float*, float* d, std::int32_t n) { return l.ln (d, n); } },
    };
    for (const PrimLevel* level : levelsToRun())
    for (const Call& c : calls)
    {
        if ((std::string (c.name) == "exp" && level->exp == nullptr) || (std::string (c.name) == "ln" && level->ln == nullptr))
            continue;
        // Fresh data for each call, so a write by an earlier call cannot hide one by this call.
        float data[4] = { 1, 2, 3, 4 };
        // A null pointer wins over a bad length.
        const std::string name = std::string (level->name) + " " + c.name;
        // A null destination with length 0 must still report the null pointer, which shows that
        // the pointer check comes first.
        EXPECT_EQ (c.run (*level, src, nullptr, 0), kPrimErrNullPointer) << name;
        if (c.hasSource)
        {
            EXPECT_EQ (c.run (*level, nullptr, data, 0), kPrimErrNullPointer) << name;
        }
        // Zero counts as a bad length, alongside negative lengths down to INT32_MIN.
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (c.run (*level, src, data, len), kPrimErrBadLength) << name;
        // The first and last elements are checked to show that a rejected call wrote nothing.
        EXPECT_EQ (data[0], 1.0f) << name;
        EXPECT_EQ (data[3], 4.0f) << name;
    }
}
