// One harness for the element-wise operations: every operation of the table runs over lengths
// 1 to 100 at all 8 float offsets, with distinct arrays, with the source aliasing the
// destination, and through its out-of-place kernel where it has one, against a scalar
// reference. Rules of exact operations are checked bit for bit; estimate-based results
// within the operation's ulp bound.
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"
#include "primitives/AccuracySweep.h"
#include "support/core/GuardedBuffer.h"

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
bool cpuHasAvx()
{
    return __builtin_cpu_supports ("avx");
}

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

const char* modeName (Mode m)
{
    return m == Mode::Distinct ? "distinct" : m == Mode::Aliased ? "aliased" : "out-of-place";
}

using Inputs = std::function<float (std::mt19937&)>;

struct Op
{
    std::string name;
    int sources;  // arrays read besides srcDst
    std::vector<Mode> modes;
    // a, b: sources; x: srcDst; out: third array (OutOfPlace) or null.
    std::function<PrimStatus (const float* a, const float* b, float* x, float* out, std::int32_t len)> run;
    std::function<float (float a, float b, float x)> reference;
    double ulpBound;  // 0: bit-exact
    Inputs inputA, inputX;
    std::function<PrimStatus (const std::vector<float>& a, const std::vector<float>& x)> status;
};

float pick (std::mt19937& rng, std::initializer_list<float> values)
{
    const auto i = std::uniform_int_distribution<std::size_t> (0, values.size() - 1) (rng);
    return values.begin()[i];
}

// Mostly ordinary values, now and then a special one.
Inputs mixed (float lo, float hi)
{
    return [lo, hi] (std::mt19937& rng) {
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
        if (specialEvery > 0 && static_cast<int> (rng() % static_cast<unsigned> (specialEvery)) == 0)
            return pick (rng, { NAN, -NAN, floatFromBits (0x7FA00000u), INFINITY, -INFINITY, 0.0f, -0.0f,
                                FLT_MIN / 4, 1e-40f, -1.0f, FLT_MAX, 0x1p126f, 1.0f });
        const float m = std::uniform_real_distribution<float> (1.0f, 2.0f) (rng);
        const int e = std::uniform_int_distribution<int> (loExp, hiExp) (rng);
        const float v = std::ldexp (m, e);
        return (negative && (rng() & 1)) ? -v : v;
    };
}

PrimStatus noWarning (const std::vector<float>&, const std::vector<float>&) { return kPrimOk; }

std::vector<Op> operations()
{
    const std::vector<Mode> srcModes { Mode::Distinct, Mode::Aliased };
    const std::vector<Mode> inPlace { Mode::Distinct };
    std::vector<Op> ops;

    ops.push_back ({ "add", 1, srcModes, [] (const float* a, const float*, float* x, float*, std::int32_t n) { return vecAdd_avx (a, x, n); },
                     [] (float a, float, float x) { return x + a; }, 0, mixed (-1e3f, 1e3f), mixed (-1e3f, 1e3f), noWarning });
    ops.push_back ({ "subtract", 1, srcModes, [] (const float* a, const float*, float* x, float*, std::int32_t n) { return vecSubtract_avx (a, x, n); },
                     [] (float a, float, float x) { return x - a; }, 0, mixed (-1e3f, 1e3f), mixed (-1e3f, 1e3f), noWarning });
    ops.push_back ({ "multiply", 1, srcModes, [] (const float* a, const float*, float* x, float*, std::int32_t n) { return vecMultiply_avx (a, x, n); },
                     [] (float a, float, float x) { return x * a; }, 0, mixed (-1e20f, 1e20f), mixed (-1e20f, 1e20f), noWarning });
    ops.push_back ({ "addProduct", 2, srcModes,
                     [] (const float* a, const float* b, float* x, float*, std::int32_t n) { return vecAddProduct_avx (a, b, x, n); },
                     [] (float a, float b, float x) {
                         volatile float p = a * b;  // the product is rounded before the sum
                         return x + p;
                     },
                     0, mixed (-3.3f, 3.3f), mixed (-1.1f, 1.1f), noWarning });
    for (float c : { 1.25f, -3.0e-3f, 0.0f, -0.0f })
        ops.push_back ({ "addConstant " + std::to_string (c) + (std::signbit (c) ? "(-)" : ""), 0, inPlace,
                         [c] (const float*, const float*, float* x, float*, std::int32_t n) { return vecAddConstant_avx (c, x, n); },
                         [c] (float, float, float x) { return c == 0.0f ? x : x + c; }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    for (float c : { -2.5f, 0.0f, -0.0f, 1.0f })
        ops.push_back ({ "multiplyConstant " + std::to_string (c) + (std::signbit (c) ? "(-)" : ""), 0, inPlace,
                         [c] (const float*, const float*, float* x, float*, std::int32_t n) { return vecMultiplyConstant_avx (c, x, n); },
                         [c] (float, float, float x) { return c == 1.0f ? x : c == 0.0f ? 0.0f : x * c; }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    ops.push_back ({ "abs", 0, inPlace, [] (const float*, const float*, float* x, float*, std::int32_t n) { return vecAbs_avx (x, n); },
                     [] (float, float, float x) { return floatFromBits (bitsOf (x) & 0x7FFFFFFFu); }, 0, mixed (-1, 1), mixed (-5, 5), noWarning });
    ops.push_back ({ "thresholdGreater", 0, inPlace,
                     [] (const float*, const float*, float* x, float*, std::int32_t n) { return vecThresholdGreater_avx (x, n, 0.5f, -7.0f); },
                     [] (float, float, float x) { return x > 0.5f ? -7.0f : x; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "thresholdLess", 0, { Mode::Distinct, Mode::OutOfPlace },
                     [] (const float*, const float*, float* x, float* out, std::int32_t n) {
                         if (out == nullptr)
                             return vecThresholdLess_avx (x, n, -0.25f, 9.0f);
                         const float level = -0.25f, value = 9.0f;
                         vecThresholdLessKernel_avx (x, out, n, &level, &value);
                         return kPrimOk;
                     },
                     [] (float, float, float x) { return -0.25f <= x ? x : 9.0f; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "maxElementwise", 1, srcModes,
                     [] (const float* a, const float*, float* x, float*, std::int32_t n) { return vecMaxElementwise_avx (a, x, n); },
                     [] (float a, float, float x) { return a > x ? a : x; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });
    ops.push_back ({ "minElementwiseKernel", 1, srcModes,
                     [] (const float* a, const float*, float* x, float*, std::int32_t n) {
                         vecMinElementwiseKernel_avx (a, x, n);
                         return kPrimOk;
                     },
                     [] (float a, float, float x) { return a < x ? a : x; }, 0, mixed (-1, 1), mixed (-1, 1), noWarning });

    auto anyZeroDivisor = [] (const std::vector<float>& a, const std::vector<float>&) {
        for (float d : a)
            if (d == 0.0f)
                return kPrimWarnZeroDivisor;
        return kPrimOk;
    };
    ops.push_back ({ "divide", 1, { Mode::Distinct, Mode::Aliased, Mode::OutOfPlace },
                     [] (const float* a, const float*, float* x, float* out, std::int32_t n) {
                         return out == nullptr ? vecDivide_avx (a, x, n) : vecDivideKernel_avx (a, x, out, n);
                     },
                     [] (float a, float, float x) { return refDivide (x, a); }, kDivideUlp, logUniform (-140, 127, true, 10),
                     logUniform (-140, 127, true, 10), anyZeroDivisor });

    auto anyNegative = [] (const std::vector<float>&, const std::vector<float>& x) {
        for (float v : x)
            if (v < 0.0f)
                return kPrimWarnNegativeSqrt;
        return kPrimOk;
    };
    ops.push_back ({ "sqrt", 0, { Mode::Distinct, Mode::OutOfPlace },
                     [] (const float*, const float*, float* x, float* out, std::int32_t n) {
                         if (out == nullptr)
                             return vecSqrt_avx (x, n);
                         return vecSqrtCore_avx (x, out, n) != 0 ? kPrimWarnNegativeSqrt : kPrimOk;
                     },
                     [] (float, float, float x) { return refSqrt (x); }, kSqrtUlp, mixed (0, 1), logUniform (-149, 127, false, 40), anyNegative });
    ops.push_back ({ "exp", 0, { Mode::Distinct, Mode::OutOfPlace },
                     [] (const float*, const float*, float* x, float* out, std::int32_t n) {
                         if (out == nullptr)
                             return vecExp_avx (x, n);
                         vecExpKernel_avx (x, out, n);
                         return kPrimOk;
                     },
                     [] (float, float, float x) { return refExp (x); }, kExpUlp, mixed (0, 1), mixed (-95.0f, 95.0f), noWarning });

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
    ops.push_back ({ "ln", 0, inPlace, [] (const float*, const float*, float* x, float*, std::int32_t n) { return vecLn_avx (x, n); },
                     [] (float, float, float x) { return refLn (x); }, kLnUlp, mixed (0, 1), logUniform (-149, 127, false, 40), lnStatus });
    return ops;
}

// Inputs where a special value would make the case uninteresting for the status are left in:
// statuses are computed from the same inputs.
void runCase (const Op& op, std::int32_t len, std::size_t offset, Mode mode, std::mt19937& rng)
{
    const std::size_t srcOffset = (offset * 3 + 1) % 8;
    GuardedArray<float> a (static_cast<std::size_t> (len), srcOffset * 4);
    GuardedArray<float> b (static_cast<std::size_t> (len), ((offset + 5) % 8) * 4);
    GuardedArray<float> x (static_cast<std::size_t> (len), offset * 4);
    GuardedArray<float> out (static_cast<std::size_t> (len), ((offset + 2) % 8) * 4);
    std::vector<float> va (static_cast<std::size_t> (len)), vb (va.size()), vx (va.size());
    for (std::size_t i = 0; i < va.size(); ++i)
    {
        va[i] = op.inputA (rng);
        vb[i] = op.inputA (rng);
        vx[i] = op.inputX (rng);
        a[i] = va[i];
        b[i] = vb[i];
        x[i] = vx[i];
        out[i] = 12345.0f;
    }
    const float* srcA = a.data();
    const float* srcB = b.data();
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
    const PrimStatus status = op.run (srcA, srcB, x.data(), third ? out.data() : nullptr, len);

    const std::string where = op.name + " len " + std::to_string (len) + " offset " + std::to_string (offset) + " " + modeName (mode);
    ASSERT_EQ (status, op.status (va, vx)) << where;
    const float* result = third ? out.data() : x.data();
    for (std::size_t i = 0; i < va.size(); ++i)
    {
        const float expected = op.reference (va[i], vb[i], vx[i]);
        const std::string at = where + " element " + std::to_string (i) + " input " + std::to_string (vx[i]) + ", " + std::to_string (va[i]);
        // Exact rules, and the special results of the estimate-based operations, bit for bit
        // (a NaN whose pattern the operation does not fix may carry any payload).
        const bool fixedNaN = bitsOf (expected) == 0x7FBFFFFFu || bitsOf (expected) == 0xFFC00000u || bitsOf (expected) == 0x7FC00000u;
        if (op.ulpBound == 0 || (std::isnan (expected) && ! fixedNaN))
        {
            ASSERT_PRED2 (sameResult, result[i], expected) << at;
        }
        else if (std::isnan (expected) || std::isinf (expected) || expected == 0.0f)
        {
            ASSERT_EQ (bitsOf (result[i]), bitsOf (expected)) << at;
        }
        else
        {
            ASSERT_LE (static_cast<double> (ulpDistance (result[i], expected)), op.ulpBound) << at;
        }
        if (third)
        {
            ASSERT_PRED2 (sameResult, x[i], vx[i]) << where << ": the source changed";
        }
    }
    ASSERT_TRUE (a.guardsIntact() && b.guardsIntact() && x.guardsIntact() && out.guardsIntact()) << where;
}
} // namespace

TEST (ElementwiseHarness, EveryOperationLengthOffsetAndMode)
{
    if (! cpuHasAvx())
        GTEST_SKIP() << "no AVX";
    std::mt19937 rng (2024);
    for (const Op& op : operations())
        for (Mode mode : op.modes)
            for (std::size_t offset = 0; offset < 8; ++offset)
                for (std::int32_t len = 1; len <= 100; ++len)
                {
                    runCase (op, len, offset, mode, rng);
                    if (HasFatalFailure())
                        return;
                }
}

TEST (ElementwiseHarness, ChecksComeBeforeWorkAndLeaveDataUntouched)
{
    if (! cpuHasAvx())
        GTEST_SKIP() << "no AVX";
    float data[4] = { 1, 2, 3, 4 };
    static const float src[4] = { 1, 1, 1, 1 };
    struct Call
    {
        const char* name;
        bool hasSource;
        std::function<PrimStatus (const float*, float*, std::int32_t)> run;
    };
    const Call calls[] = {
        { "add", true, [] (const float* s, float* d, std::int32_t n) { return vecAdd_avx (s, d, n); } },
        { "subtract", true, [] (const float* s, float* d, std::int32_t n) { return vecSubtract_avx (s, d, n); } },
        { "multiply", true, [] (const float* s, float* d, std::int32_t n) { return vecMultiply_avx (s, d, n); } },
        { "addProduct src1", true, [] (const float* s, float* d, std::int32_t n) { return vecAddProduct_avx (s, src, d, n); } },
        { "addProduct src2", true, [] (const float* s, float* d, std::int32_t n) { return vecAddProduct_avx (src, s, d, n); } },
        { "addConstant", false, [] (const float*, float* d, std::int32_t n) { return vecAddConstant_avx (0.0f, d, n); } },
        { "multiplyConstant", false, [] (const float*, float* d, std::int32_t n) { return vecMultiplyConstant_avx (0.0f, d, n); } },
        { "abs", false, [] (const float*, float* d, std::int32_t n) { return vecAbs_avx (d, n); } },
        { "thresholdGreater", false, [] (const float*, float* d, std::int32_t n) { return vecThresholdGreater_avx (d, n, 0, 0); } },
        { "thresholdLess", false, [] (const float*, float* d, std::int32_t n) { return vecThresholdLess_avx (d, n, 9, 0); } },
        { "maxElementwise", true, [] (const float* s, float* d, std::int32_t n) { return vecMaxElementwise_avx (s, d, n); } },
        { "divide", true, [] (const float* s, float* d, std::int32_t n) { return vecDivide_avx (s, d, n); } },
        { "divideKernel", true, [] (const float* s, float* d, std::int32_t n) { return vecDivideKernel_avx (s, d, d, n); } },
        { "sqrt", false, [] (const float*, float* d, std::int32_t n) { return vecSqrt_avx (d, n); } },
        { "exp", false, [] (const float*, float* d, std::int32_t n) { return vecExp_avx (d, n); } },
        { "ln", false, [] (const float*, float* d, std::int32_t n) { return vecLn_avx (d, n); } },
    };
    for (const Call& c : calls)
    {
        // A null pointer wins over a bad length.
        EXPECT_EQ (c.run (src, nullptr, 0), kPrimErrNullPointer) << c.name;
        if (c.hasSource)
        {
            EXPECT_EQ (c.run (nullptr, data, 0), kPrimErrNullPointer) << c.name;
        }
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (c.run (src, data, len), kPrimErrBadLength) << c.name;
        EXPECT_EQ (data[0], 1.0f) << c.name;
        EXPECT_EQ (data[3], 4.0f) << c.name;
    }
}
