// Scale-and-mix and the eight-lane double sums: at every level bit for bit a scalar body
// (every float operation rounded on its own; lanes filled value by value), over lengths
// around each level's block, arrays at any offset (off float boundaries too), and signed
// zeros, infinities, subnormals and NaNs (a NaN need only stay a NaN). Arguments are checked
// before anything is written.
#include "dsp/primitives/VectorScaleMix.h"
#include "dsp/primitives/VectorSumDoubleLanes.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace primtest;
using testsupport::GuardedArray;

namespace
{
using ScaleMixFn = PrimStatus (*) (float*, float, float, float, float*, std::int32_t);
using SumFn = PrimStatus (*) (const float*, std::int32_t, double*);
using SumSquaresFn = PrimStatus (*) (const float*, std::int32_t, float, double, double*);

// Holds one level's scale-mix and two lane-sum entry points, with the level's name used for
// SCOPED_TRACE.
struct FrameOpsLevel
{
    const char* name;
    ScaleMixFn scaleMix;
    SumFn sum;
    SumSquaresFn sumSquares;
};

std::vector<FrameOpsLevel> levels()
{
    std::vector<FrameOpsLevel> run;
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        // Any name other than avx and sse4 falls to the sse2 functions. allLevels has only those
        // three names, so each row of levelsToRun maps to its own functions, in the same order.
        if (name == "avx")
            run.push_back ({ "avx", vecScaleMix_avx, vecSumDoubleLanes_avx, vecSumSquaresAboveDoubleLanes_avx });
        else if (name == "sse4")
            run.push_back ({ "sse4", vecScaleMix_sse4, vecSumDoubleLanes_sse4, vecSumSquaresAboveDoubleLanes_sse4 });
        else
            run.push_back ({ "sse2", vecScaleMix_sse2, vecSumDoubleLanes_sse2, vecSumSquaresAboveDoubleLanes_sse2 });
    }
    return run;
}

// bitsOf copies the value's bytes into a zeroed 64-bit word. A float fills only its own 4 bytes,
// so two floats or two doubles compare by their exact patterns.
template <typename T>
std::uint64_t bitsOf (T v)
{
    std::uint64_t b = 0;
    std::memcpy (&b, &v, sizeof v);
    return b;
}

template <typename T>
::testing::AssertionResult same (T got, T want)
{
    // Comparing bits tells +0 from -0, where float == would treat them as equal. Any NaN matches
    // any NaN, whatever its sign or payload.
    if (bitsOf (got) == bitsOf (want) || (std::isnan (got) && std::isnan (want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "got 0x" << bitsOf (got) << " want 0x" << bitsOf (want);
}

float value (std::mt19937& rng, bool specials)
{
    // Each pick has a 1 in 16 chance. Pick 0 gives a signed zero. Picks 1 and 2 give an infinity
    // or NaN only when specials is set, and pick 3 gives a scaled value. Every other pick falls
    // through to a uniform value in (-3, 3).
    const unsigned pick = rng() % 16;
    if (pick == 0)
        return (rng() & 1) ? 0.0f : -0.0f;
    if (specials && pick == 1)
        return (rng() & 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    if (specials && pick == 2)
        return std::numeric_limits<float>::quiet_NaN();
    // A mantissa in (-2, 2) times 2^-149 to 2^120 ranges from subnormal (or zero) up to below
    // 2^121, so it stays finite.
    if (pick == 3)  // subnormal to huge
        return std::ldexp (std::uniform_real_distribution<float> (-2.0f, 2.0f) (rng), std::uniform_int_distribution<int> (-149, 120) (rng));
    return std::uniform_real_distribution<float> (-3.0f, 3.0f) (rng);
}

// Lengths around the blocks of 4 and 8 and a few longer ones; offsets in bytes from a 32-byte
// boundary, 2 being off any float boundary.
const std::size_t kOffsets[] = { 0, 4, 8, 12, 20, 28, 2 };
// 1 to 40 covers every remainder mod 4 and mod 8 several times. 63, 64 and 65 straddle a multiple
// of both. 255 and 1031 both leave a remainder of 7 after whole blocks of 8.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> v;
    for (std::size_t n = 1; n <= 40; ++n)
        v.push_back (n);
    for (std::size_t n : { 63u, 64u, 65u, 255u, 1031u })
        v.push_back (n);
    return v;
}

// The scalar bodies.
void scaleMixBody (std::vector<float>& scaled, float scale, float weight, float divisor, std::vector<float>& mix)
{
    // volatile forces each product, quotient and sum to be stored as a float. That keeps the
    // compiler from fusing weight*a + q or keeping wider intermediates, which the bit-exact
    // comparison depends on. mix uses the already scaled value a.
    volatile float a, p, q;
    for (std::size_t i = 0; i < scaled.size(); ++i)
    {
        a = scaled[i] * scale;
        scaled[i] = a;
        p = weight * a;
        // This is a true division, not a multiply by a reciprocal, so a divisor of 0 gives ±inf,
        // or NaN when mix is 0 or NaN.
        q = mix[i] / divisor;
        mix[i] = p + q;
    }
}

template <class Term>
double laneBody (std::size_t n, Term term)
{
    // Term k goes to lane k mod 8. Lanes then pair as 0+4, 2+6, 1+5 and 3+7, and the result is
    // (a+b)+(c+d). For n = 10, lane 0 holds t0+t8, lane 1 holds t1+t9, and lanes 2 to 7 hold one
    // term each. volatile keeps this order from being reassociated.
    volatile double lane[8] = {};
    for (std::size_t k = 0; k < n; ++k)
        lane[k & 7] = lane[k & 7] + term (k);
    volatile double a = lane[0] + lane[4], b = lane[2] + lane[6], c = lane[1] + lane[5], d = lane[3] + lane[7];
    volatile double ab = a + b, cd = c + d;
    return ab + cd;
}

std::vector<float> fillGuarded (GuardedArray<float>& g, std::mt19937& rng, bool specials)
{
    // Each value goes into both a plain vector (the expected side) and the guarded array through
    // putAt. The guarded data can start at byte offset 2, where a direct float store would be
    // misaligned.
    std::vector<float> v (g.size());
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        v[i] = value (rng, specials);
        putAt (g.data(), i, v[i]);
    }
    return v;
}
} // namespace

TEST (ScaleMixAndLaneSums, ScaleMixMatchesTheScalarBodyAtEveryLevel)
{
    // The seed is fixed, so every run draws the same values and a failure repeats.
    std::mt19937 rng (52);
    // The constants as the pitch tracker passes them, and ones that meet the specials.
    struct Constants
    {
        float scale, weight, divisor;
    };
    // {1e30, ..., 1e-30} overflows both the scaled value and the quotient for the larger pick-3
    // values. {-2, 1e-20, 3} drives weight*a toward subnormals. {0, 1, 0} makes each quotient ±inf
    // or NaN, and turns an infinite scaled input into NaN.
    const Constants constants[] = { { 1.0f / 3.7f, 0.25f, 123.5f }, { 1e30f, 0.25f, 1e-30f }, { -2.0f, 1e-20f, 3.0f },
                                    { 0.0f, 1.0f, 0.0f } };
    for (const FrameOpsLevel& L : levels())
    {
        SCOPED_TRACE (L.name);
        for (bool specials : { false, true })
            for (const Constants& c : constants)
                for (std::size_t len : lengths())
                    for (std::size_t offset : kOffsets)
                    {
                        // mix sits at (offset*3+4)%32, so the two arrays differ in alignment: 0→4,
                        // 4→16, 12→8, 20→0, 28→24, and 2→10, which is off a float boundary as
                        // well.
                        GuardedArray<float> scaled (len, offset), mix (len, (offset * 3 + 4) % 32);
                        std::vector<float> wantScaled = fillGuarded (scaled, rng, specials);
                        std::vector<float> wantMix = fillGuarded (mix, rng, specials);
                        // The level runs first, on the guarded copies. The scalar body then
                        // updates the expected vectors in place.
                        ASSERT_EQ (L.scaleMix (scaled.data(), c.scale, c.weight, c.divisor, mix.data(), static_cast<std::int32_t> (len)), kPrimOk);
                        scaleMixBody (wantScaled, c.scale, c.weight, c.divisor, wantMix);
                        for (std::size_t i = 0; i < len; ++i)
                        {
                            ASSERT_TRUE (same (getAt (scaled.data(), i), wantScaled[i])) << "scaled, len " << len << " offset " << offset << " at " << i;
                            ASSERT_TRUE (same (getAt (mix.data(), i), wantMix[i])) << "mix, len " << len << " offset " << offset << " at " << i;
                        }
                        // The guards are checked after every call, so a write outside the len
                        // elements fails at the length and offset that caused it.
                        ASSERT_TRUE (scaled.guardsIntact() && mix.guardsIntact()) << "len " << len << " offset " << offset;
                    }
    }
}

TEST (ScaleMixAndLaneSums, LaneSumsMatchTheScalarBodyAtEveryLevel)
{
    std::mt19937 rng (53);
    // A term not strictly above floor adds floorTerm instead of its square. That includes the
    // floor itself and every negative value.
    const float floor = 1e-24f;
    const double floorTerm = 1e-24;
    for (const FrameOpsLevel& L : levels())
    {
        SCOPED_TRACE (L.name);
        for (bool specials : { false, true })
            for (std::size_t len : lengths())
                for (std::size_t offset : kOffsets)
                {
                    GuardedArray<float> src (len, offset);
                    std::vector<float> v = fillGuarded (src, rng, specials);
                    // Values at and about the floor, so that the comparison's edge is met.
                    if (len > 3)
                    {
                        // v[1] equals floor, so it adds floorTerm. v[2] is the next float above,
                        // so it is squared. v[3] is -floor, which is below. Since index 3 is
                        // written, len must exceed 3.
                        v[1] = floor;
                        v[2] = std::nextafter (floor, 1.0f);
                        v[3] = -floor;
                        for (std::size_t i = 1; i <= 3; ++i)
                            putAt (src.data(), i, v[i]);
                    }
                    const auto n = static_cast<std::int32_t> (len);
                    double got = -1.0;
                    ASSERT_EQ (L.sum (src.data(), n, &got), kPrimOk);
                    EXPECT_TRUE (same (got, laneBody (len, [&] (std::size_t k) { return static_cast<double> (v[k]); })))
                        << "sum, len " << len << " offset " << offset;
                    ASSERT_EQ (L.sumSquares (src.data(), n, floor, floorTerm, &got), kPrimOk);
                    const double want = laneBody (len, [&] (std::size_t k) {
                        // v[k] > floor is false for NaN, so a NaN element adds floorTerm rather
                        // than NaN. An infinity above floor squares to +inf.
                        return v[k] > floor ? static_cast<double> (v[k]) * static_cast<double> (v[k]) : floorTerm;
                    });
                    EXPECT_TRUE (same (got, want)) << "squares, len " << len << " offset " << offset;
                    ASSERT_TRUE (src.guardsIntact());
                }
    }
}

// Values whose sum depends on the order of additions: only the stated lanes give the stated
// result, so a level that added in another order (or in float) would fail here.
TEST (ScaleMixAndLaneSums, LaneSumsKeepTheLanesAndTheirCombination)
{
    // Lane 0 takes 2^60 then -2^60 back (index 8); 1 in lane 4 survives; a single chain would
    // lose the 1s added while 2^60 is in the running sum.
    std::vector<float> v (19, 0.0f);
    // Traced: lane 0 gets 2^60, then -2^60 at index 8, then 0.5 at index 16, giving 0.5. Lane 4
    // holds 1, lane 1 holds v[9] = 1, and lane 2 holds 2^-30. So a = 1.5, b = 2^-30, c = 1, and
    // the result is 2.5 + 2^-30. A single double chain loses v[4] against 2^60. A float result
    // would lose 2^-30, which is below the ulp of 2.5.
    v[0] = 0x1p60f;
    v[4] = 1.0f;
    v[8] = -0x1p60f;
    v[9] = 1.0f;
    v[16] = 0.5f;
    v[18] = 0x1p-30f;
    const double want = 1.0 + 1.0 + 0.5 + 0x1p-30;
    for (const FrameOpsLevel& L : levels())
    {
        SCOPED_TRACE (L.name);
        double got = 0.0;
        ASSERT_EQ (L.sum (v.data(), static_cast<std::int32_t> (v.size()), &got), kPrimOk);
        EXPECT_EQ (got, want);
    }
}

// Each null pointer and each length of 0, -1 or INT32_MIN must return its own error, and every
// call in this test must write nothing.
TEST (ScaleMixAndLaneSums, ChecksComeBeforeWork)
{
    for (const FrameOpsLevel& L : levels())
    {
        SCOPED_TRACE (L.name);
        float a[4] = { 1, 2, 3, 4 }, b[4] = { 5, 6, 7, 8 };
        double out = 9.0;
        EXPECT_EQ (L.scaleMix (nullptr, 1, 1, 1, b, 4), kPrimErrNullPointer);
        EXPECT_EQ (L.scaleMix (a, 1, 1, 1, nullptr, 4), kPrimErrNullPointer);
        EXPECT_EQ (L.sum (nullptr, 4, &out), kPrimErrNullPointer);
        EXPECT_EQ (L.sum (a, 4, nullptr), kPrimErrNullPointer);
        EXPECT_EQ (L.sumSquares (nullptr, 4, 0.0f, 0.0, &out), kPrimErrNullPointer);
        EXPECT_EQ (L.sumSquares (a, 4, 0.0f, 0.0, nullptr), kPrimErrNullPointer);
        for (std::int32_t len : { 0, -1, INT32_MIN })
        {
            EXPECT_EQ (L.scaleMix (a, 2, 2, 2, b, len), kPrimErrBadLength);
            EXPECT_EQ (L.sum (a, len, &out), kPrimErrBadLength);
            EXPECT_EQ (L.sumSquares (a, len, 0.0f, 0.0, &out), kPrimErrBadLength);
        }
        // out is still 9 and a and b still hold their starting values, which shows that no
        // rejected call wrote before returning.
        EXPECT_EQ (out, 9.0);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (a[i], static_cast<float> (i + 1));
            EXPECT_EQ (b[i], static_cast<float> (i + 5));
        }
    }
}
