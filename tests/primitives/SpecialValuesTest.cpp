// Fixed cases of the operations whose special elements have fixed results and statuses, and
// their effect on the caller's floating-point environment.
#include "dsp/primitives/VectorArithmetic.h"
#include "primitives/AccuracySweep.h"
#include "primitives/ElementReference.h"
#include "primitives/PrimitiveLevels.h"

#include <algorithm>
#include <string>
#include <gtest/gtest.h>
#include <vector>
#include <xmmintrin.h>

using namespace primtest;

namespace
{
// Sentinels in expectBits; both are themselves NaN patterns, so neither replaces an exact finite
// or infinite expectation.
constexpr std::uint32_t kAnyNaN = 0xFFFFFFFFu;  // any NaN
constexpr std::uint32_t kNear = 0xFFFFFFFEu;    // compared within a few ulps of the value

using UnaryEntry = PrimStatus (*PrimLevel::*) (float*, std::int32_t);

// One in-place call and its expectations: expectBits and, where it holds kNear, nearValues run
// parallel to input; nearValues stays empty when no kNear appears, as it is read only at kNear
// elements.
struct Case
{
    const char* what;
    UnaryEntry run;
    std::vector<float> input;
    std::vector<std::uint32_t> expectBits;  // kNear: compare with nearValues
    std::vector<float> nearValues;
    PrimStatus status;
};

constexpr UnaryEntry sqrtOp = &PrimLevel::sqrt;
constexpr UnaryEntry expOp = &PrimLevel::exp;
constexpr UnaryEntry lnOp = &PrimLevel::ln;

std::uint32_t b (float f) { return bitsOf (f); }
} // namespace

TEST (SpecialValues, FixedResultsAndStatuses)
{
    // The signaling NaN of the exp and ln rows; ln must return it with only the quiet bit added
    // (0x7FE00001), while exp turns it into the default 0x7FC00000.
    const float sNaN = floatFromBits (0x7FA00001u);
    // In the ln rows the status follows the first special element: [1, 0, -1] gives 7 and [-1, 0]
    // gives 8, the same pairing as in LnChunkFlagsFollowElementOrder, and -0 counts as negative
    // (default NaN, status 8). exp overflow to +inf and underflow to +0, including -inf, keep
    // status 0.
    const Case cases[] = {
        { "sqrt [4, -1, 9]", sqrtOp, { 4, -1, 9 }, { b (2), 0xFFC00000u, b (3) }, {}, 3 },
        { "sqrt [4, -1, -0, 0]", sqrtOp, { 4, -1, -0.0f, 0 }, { b (2), 0xFFC00000u, 0x80000000u, 0 }, {}, 3 },
        { "sqrt NaN with the sign bit alone", sqrtOp, { -NAN }, { kAnyNaN }, {}, 0 },
        { "sqrt -0", sqrtOp, { -0.0f }, { 0x80000000u }, {}, 0 },
        { "sqrt NaN with the sign bit is not negative", sqrtOp, { -NAN, 4 }, { kAnyNaN, b (2) }, {}, 0 },
        { "sqrt subnormal", sqrtOp, { 0x1p-140f }, { b (0x1p-70f) }, {}, 0 },
        { "exp 87.1 finite", expOp, { 87.1f, 87.2f, -87.0f }, { kNear, 0x7F800000u, kNear }, { float (std::exp (double (87.1f))), 0, float (std::exp (-87.0)) }, 0 },
        { "exp underflow", expOp, { -87.3365f, -87.33650207519531f, -100.0f, -INFINITY }, { 0, 0, 0, 0 }, {}, 0 },
        { "exp NaNs", expOp, { NAN, sNaN, INFINITY }, { 0x7FC00000u, 0x7FC00000u, 0x7F800000u }, {}, 0 },
        { "ln [1, 0, -1]", lnOp, { 1, 0, -1 }, { 0, 0xFF800000u, 0xFFC00000u }, {}, 7 },
        { "ln [-1, 0]", lnOp, { -1, 0 }, { 0xFFC00000u, 0xFF800000u }, {}, 8 },
        { "ln -0", lnOp, { -0.0f }, { 0xFFC00000u }, {}, 8 },
        { "ln values", lnOp, { 2, 0.5f, 3.0e38f }, { kNear, kNear, kNear }, { 0.6931472f, -0.6931472f, float (std::log (3.0e38)) }, 0 },
        { "ln +inf and NaNs", lnOp, { INFINITY, NAN, sNaN }, { 0x7F800000u, 0x7FC00000u, 0x7FE00001u }, {}, 0 },
        { "ln subnormals", lnOp, { 0x1p-149f, 0x1p-130f }, { kNear, kNear }, { float (-149 * std::log (2.0)), float (-130 * std::log (2.0)) }, 0 },
    };
    // Every level from levelsToRun runs every case; a level whose member for the operation is null
    // skips only that case.
    for (const PrimLevel* L : levelsToRun())
    for (const Case& c : cases)
    {
        if ((*L).*c.run == nullptr)
            continue;
        const std::string what = std::string (L->name) + " " + c.what;
        std::vector<float> data = c.input;
        // The call works in place on a copy of the input, and its status must match exactly.
        EXPECT_EQ (((*L).*c.run) (data.data(), static_cast<std::int32_t> (data.size())), c.status) << what;
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            const std::uint32_t want = c.expectBits[i];
            if (want == kAnyNaN)
            {
                EXPECT_TRUE (std::isnan (data[i])) << what << " element " << i;
            }
            else if (want == kNear)
            {
                // kNear elements may be eight ulps from the double-computed reference.
                EXPECT_LE (testsupport::ulpDistance (data[i], c.nearValues[i]), 8u) << what << " element " << i << ": " << data[i];
            }
            else
            {
                EXPECT_EQ (bitsOf (data[i]), want) << what << " element " << i << ": " << data[i];
            }
        }
    }
}

TEST (SpecialValues, DivisionByZeroAndTheLanesTheEstimateCannotServe)
{
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    std::vector<float> dividends { 5, -5, 0, NAN, 6, 1, -1, 0, 5 };
    const std::vector<float> divisors { 0, 0, 0, 0, 3, 0, 0, 0, 2 };
    // divide takes the divisors first and writes each quotient over its dividend; the zero
    // divisors give the warning status.
    EXPECT_EQ (L->divide (divisors.data(), dividends.data(), 9), kPrimWarnZeroDivisor);
    // Nonzero over zero is infinity with the dividend's sign; 0 / 0 and NaN / 0 give the level's
    // own zeroByZeroBits pattern.
    EXPECT_EQ (bitsOf (dividends[0]), 0x7F800000u);
    EXPECT_EQ (bitsOf (dividends[1]), 0xFF800000u);
    EXPECT_EQ (bitsOf (dividends[2]), L->zeroByZeroBits);
    EXPECT_EQ (bitsOf (dividends[3]), L->zeroByZeroBits);
    EXPECT_LE (testsupport::ulpDistance (dividends[4], 2.0f), 1u);
    EXPECT_EQ (bitsOf (dividends[5]), 0x7F800000u);
    EXPECT_EQ (bitsOf (dividends[6]), 0xFF800000u);
    EXPECT_EQ (bitsOf (dividends[7]), L->zeroByZeroBits);
    EXPECT_LE (testsupport::ulpDistance (dividends[8], 2.5f), 1u);

    // With -0 as divisor, 5 still gives +infinity: the zero's sign is not combined with the
    // dividend's.
    float n = 5, d = -0.0f;
    EXPECT_EQ (L->divide (&d, &n, 1), kPrimWarnZeroDivisor);
    EXPECT_EQ (bitsOf (n), 0x7F800000u) << "the dividend's sign";

    // Without a zero divisor no warning, at every length and offset of the short paths.
    for (std::int32_t len = 1; len <= 7; ++len)
        for (std::size_t offset = 0; offset < 8; ++offset)
        {
            std::vector<float> num (16, 3.0f), den (16, 7.0f);
            // Each offset shifts the start against the buffer's alignment; every lane divides 3 by
            // 7.
            EXPECT_EQ (L->divide (den.data() + offset, num.data() + offset, len), kPrimOk) << len << " at " << offset;
        }

    // Huge and subnormal divisors, infinite dividends and overflowing quotients: IEEE results.
    // Repeated to 40 so that the body (not only the staged head and tail) sees them.
    const std::vector<std::pair<float, float>> pairs = {
        { 1.0f, 0x1p126f }, { 3.0f, -0x1.8p127f }, { 1e-30f, 0x1p-140f }, { 1.0f, 0x1p-130f },
        { INFINITY, 3.0f }, { -INFINITY, 0.7f }, { 3e38f, 0.5f }, { -3e38f, 1e-3f }, { 5.0f, INFINITY }, { 1e-38f, 3.0f },
    };
    // Ten pairs four times make 40 elements; the four pairs after them come in runs of eight, for
    // 72 in all. Examples: 1 / 2^127 has a subnormal quotient, 1e-39 / 1e-39 divides two
    // subnormals to 1 and 3e38 / 0.6 overflows to infinity.
    std::vector<float> num, den;
    for (int r = 0; r < 4; ++r)
        for (const auto& [a, q] : pairs)
        {
            num.push_back (a);
            den.push_back (q);
        }
    for (const auto& [a, q] : std::vector<std::pair<float, float>> { { 1.0f, 0x1p127f }, { 1e-39f, 1e-39f }, { INFINITY, 0.6f }, { 3e38f, 0.6f } })
        for (int r = 0; r < 8; ++r)
        {
            num.push_back (a);
            den.push_back (q);
        }
    std::vector<float> out = num;
    EXPECT_EQ (L->divide (den.data(), out.data(), static_cast<std::int32_t> (out.size())), kPrimOk);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (bitsOf (out[i]), bitsOf (num[i] / den[i])) << num[i] << " / " << den[i];
    }
}

// In a group of eight that holds a zero divisor every lane is divided on its own: the other
// seven quotients are exactly rounded and a NaN divisor gives the default NaN.
TEST (SpecialValues, SseGroupWithAZeroDivisorIsDividedLaneByLane)
{
    for (const PrimLevel* L : levelsToRun())
    {
        // Only levels whose 0 / 0 is the positive default NaN run this test.
        if (L->zeroByZeroBits != 0x7FC00000u)
            continue;
        alignas (16) float den[8] = { 3, 7, 0, 11, 13, 0.1f, 17, 19 };
        alignas (16) float num[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        alignas (16) float out[8];
        std::copy (num, num + 8, out);
        EXPECT_EQ (L->divide (den, out, 8), kPrimWarnZeroDivisor) << L->name;
        // Lane 2, the zero divisor, is left out; the other seven must match float division
        // exactly.
        for (int i = 0; i < 8; ++i)
            if (i != 2)
                EXPECT_EQ (bitsOf (out[i]), bitsOf (num[i] / den[i])) << L->name << " lane " << i;
        // A quiet NaN with a payload as divisor in lane 5, next to the zero in lane 2: its
        // quotient drops the payload and is the positive default NaN.
        den[5] = floatFromBits (0x7FC12345u);
        std::copy (num, num + 8, out);
        EXPECT_EQ (L->divide (den, out, 8), kPrimWarnZeroDivisor) << L->name;
        EXPECT_EQ (bitsOf (out[5]), 0x7FC00000u) << L->name;
    }
}

// A block of the estimate path (32 elements at AVX, 16 at the SSE levels) that holds a zero
// or an infinity is computed exactly as a whole.
TEST (SpecialValues, SqrtBlockWithAZeroIsExact)
{
    for (const PrimLevel* L : levelsToRun())
        for (float special : { 0.0f, INFINITY, 0x1p-140f })
        {
            // Block size by level name: 32 for the level named avx, 16 for the others; the array
            // holds 32 floats aligned to 32 bytes, so the block starts aligned.
            const int block = std::string (L->name) == "avx" ? 32 : 16;
            alignas (32) float data[32];
            for (int i = 0; i < block; ++i)
                data[i] = 1.0f + 0.37f * static_cast<float> (i);
            // Element 9 takes zero, infinity and the subnormal 2^-140 in turn.
            data[9] = special;
            float expected[32];
            for (int i = 0; i < block; ++i)
                expected[i] = std::sqrt (data[i]);
            // Nothing here is negative, so the status must be plain Ok.
            EXPECT_EQ (L->sqrt (data, block), kPrimOk);
            for (int i = 0; i < block; ++i)
            {
                // A subnormal may take the estimate path on a processor whose estimate covers it.
                if (special != 0x1p-140f)
                    EXPECT_EQ (bitsOf (data[i]), bitsOf (expected[i])) << L->name << " " << special << " element " << i;
                else
                    EXPECT_LE (static_cast<double> (testsupport::ulpDistance (data[i], expected[i])), kSqrtBoundUlp) << L->name << " element " << i;
            }
        }
}

TEST (SpecialValues, LnChunkFlagsFollowElementOrder)
{
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP();
    // Length, position of -2, position of 0 and the expected status; -1 means no such element.
    // Negative first gives 8, zero first 7, whether they lie 270 apart, on either side of index
    // 256 or side by side; at length 513 the one special is the last element, index 512.
    struct Case
    {
        int length, negativeAt, zeroAt;
        PrimStatus status;
    } cases[] = {
        { 300, 10, 280, 8 }, { 300, 280, 10, 7 }, { 300, 255, 256, 8 }, { 300, 256, 255, 7 },
        { 64, 35, 36, 8 }, { 64, 36, 35, 7 }, { 513, 512, -1, 8 }, { 513, -1, 300, 7 },
    };
    for (const Case& c : cases)
        for (int offset = 0; offset < 4; ++offset)
        {
            // Eight spare floats let the start move by up to three elements, so each case runs at
            // four alignments.
            std::vector<float> storage (static_cast<std::size_t> (c.length + 8), 1.5f);
            float* data = storage.data() + offset;
            if (c.negativeAt >= 0)
                data[c.negativeAt] = -2.0f;
            if (c.zeroAt >= 0)
                data[c.zeroAt] = 0.0f;
            EXPECT_EQ (vecLn_avx (data, c.length), c.status) << c.length << " " << c.negativeAt << " " << c.zeroAt;
            if (c.negativeAt >= 0)
            {
                EXPECT_EQ (bitsOf (data[c.negativeAt]), 0xFFC00000u);
            }
            if (c.zeroAt >= 0)
            {
                EXPECT_EQ (bitsOf (data[c.zeroAt]), 0xFF800000u);
            }
            // Every other element still got its logarithm.
            for (int i = 0; i < c.length; ++i)
                if (i != c.negativeAt && i != c.zeroAt)
                {
                    // ln 1.5 is about 0.4054651; two ulps are allowed.
                    ASSERT_LE (testsupport::ulpDistance (data[i], 0.4054651f), 2u) << i;
                }
        }
}

TEST (FloatEnvironment, SqrtKeepsTheCallersFlagsAndExpClearsItsOwn)
{
    const unsigned original = _mm_getcsr();
    for (const PrimLevel* L : levelsToRun())
    {
    SCOPED_TRACE (L->name);
    // Rounding toward zero, the zero-divide exception unmasked, no flags set.
    const unsigned control = (0x1F80u & ~0x200u) | 0x6000u;
    for (int len : { 3, 40, 100 })
    {
        // Three lengths, each with -1 at index 1.
        std::vector<float> data (static_cast<std::size_t> (len), 4.0f);
        data[1] = -1.0f;
        _mm_setcsr (control);
        EXPECT_EQ (L->sqrt (data.data(), len), kPrimWarnNegativeSqrt);
        const unsigned after = _mm_getcsr();
        // The original MXCSR is back before any assertion, so the checks and the next level run
        // under the caller's settings.
        _mm_setcsr (original);
        // 0xFFC0 covers everything above the six flags: the masks, the rounding field and the DAZ
        // and FZ bits.
        EXPECT_EQ (after & 0xFFC0u, control & 0xFFC0u) << "control bits come back";
        // sqrt (-1) must not leave the invalid flag, nor the call the zero-divide flag, which is
        // unmasked here.
        EXPECT_EQ (after & 0x1u, 0u) << "no invalid flag of its own";
        EXPECT_EQ (after & 0x4u, 0u);
    }
    // The caller's own invalid flag survives the call.
    std::vector<float> positive (40, 9.0f);
    // Invalid already set by the caller before a call on positive values.
    _mm_setcsr (0x1F80u | 0x1u);
    L->sqrt (positive.data(), 40);
    const unsigned kept = _mm_getcsr();
    _mm_setcsr (original);
    EXPECT_EQ (kept & 0x1u, 0x1u);
    if (L->exp == nullptr)
        continue;

    // exp leaves invalid, denormal, zero-divide, overflow and underflow clear, precision kept.
    std::vector<float> x { 100.0f, -100.0f, NAN, INFINITY, -INFINITY, 1.0f, 0.5f };
    // All six flags are set before the call, so the first check below also requires exp to clear
    // flags the caller had raised, while precision must still be set.
    _mm_setcsr (0x1F80u | 0x3Fu);
    L->exp (x.data(), static_cast<std::int32_t> (x.size()));
    const unsigned afterExp = _mm_getcsr();
    _mm_setcsr (original);
    EXPECT_EQ (afterExp & 0x1Fu, 0u);
    EXPECT_EQ (afterExp & 0x20u, 0x20u);
    // The control bits must be the default 0x1F80 loaded before the call.
    EXPECT_EQ (afterExp & 0xFFC0u, 0x1F80u);
    }
}
