// Complex pairs: magnitude and phase within bounds that hold for any allowed estimate, their
// fixed and special results, the values the estimates cannot serve, and the packed-spectrum
// product bit for bit against a scalar complex product.
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/avx/ComplexKernels_avx.h"
#include "primitives/ComplexReference.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

using namespace primtest;
using testsupport::GuardedArray;
using testsupport::ulpError;

namespace
{
// Uses the compiler's runtime CPU test; the two tests below that call the _avx kernels directly
// skip when it is false.
bool cpuHasAvx() { return __builtin_cpu_supports ("avx"); }

// Magnitude and phase of every level this run covers.
struct ComplexLevel
{
    // Label for SCOPED_TRACE and for the printed worst errors.
    const char* name;
    // Both entry points read interleaved (re, im) pairs from src and write one float per pair; the
    // count is in pairs, as overLengthsAndOffsets fills 2 * len floats and checks len results.
    PrimStatus (*magnitude) (const float*, float*, std::int32_t);
    PrimStatus (*phase) (const float*, float*, std::int32_t);
};

// Maps each level from levelsToRun to its magnitude and phase entry points by name, so order and
// count follow levelsToRun; any name other than avx or sse4 gets the sse2 pair.
std::vector<ComplexLevel> complexLevelsToRun()
{
    std::vector<ComplexLevel> run;
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        if (name == "avx")
            run.push_back ({ "avx", vecMagnitudeComplex_avx, vecPhaseComplex_avx });
        else if (name == "sse4")
            run.push_back ({ "sse4", vecMagnitudeComplex_sse4, vecPhaseComplex_sse4 });
        else
            run.push_back ({ "sse2", vecMagnitudeComplex_sse2, vecPhaseComplex_sse2 });
    }
    return run;
}

// Bounds in ulps against double hypot and atan2. A scalar model of each formula with
// estimates at the allowed limit (relative error 1.5 * 2^-12, either way) measured up to 5.2
// (magnitude) and 8.5 (phase).
constexpr double kMagnitudeBoundUlp = 6;
constexpr double kPhaseBoundUlp = 10;

// Expected results compared through bitsOf; a negative one is formed by OR-ing in the sign bit, as
// in kHalfPi | 0x80000000u.
constexpr std::uint32_t kPi = 0x40490FDBu, kHalfPi = 0x3FC90FDBu, kQuarterPi = 0x3F490FDBu, kThreeQuarterPi = 0x4016CBE4u;

// Picks one of four equally likely families (2^32 outputs divide evenly by 4): values in [-1, 1),
// magnitudes from 2^-60 up to 2^61 with either sign, the integers -3..3 (so exact zeros and equal
// parts occur), and values in [-1e4, 1e4).
float mixedPart (std::mt19937& rng)
{
    switch (rng() % 4)
    {
        case 0:
            return std::uniform_real_distribution<float> (-1.0f, 1.0f) (rng);
        case 1:
        {
            const float v = std::ldexp (std::uniform_real_distribution<float> (1.0f, 2.0f) (rng), std::uniform_int_distribution<int> (-60, 60) (rng));
            return (rng() & 1) ? -v : v;
        }
        case 2:
            return static_cast<float> (std::uniform_int_distribution<int> (-3, 3) (rng));
        default:
            return std::uniform_real_distribution<float> (-1e4f, 1e4f) (rng);
    }
}

struct Pair
{
    float re, im;
};

// Runs op over values placed at every length 1..100 and offset 0..7, distinct and in place.
template <typename Check>
void overLengthsAndOffsets (PrimStatus (*op) (const float*, float*, std::int32_t), Check check)
{
    // Reseeded on each call, so the magnitude and phase tests and every level see the same
    // sequence of values, and a failure repeats.
    std::mt19937 rng (11);
    for (int inPlace = 0; inPlace < 2; ++inPlace)
        for (std::int32_t len = 1; len <= 100; ++len)
            for (std::size_t offset = 0; offset < 8; ++offset)
            {
                const auto n = static_cast<std::size_t> (len);
                // The second argument is a byte offset: src holds 2n floats, and dst starts at
                // ((offset + 3) % 8) * 4, e.g. offset 6 gives 4, so source and destination are
                // misaligned differently.
                GuardedArray<float> src (2 * n, offset * 4);
                GuardedArray<float> dst (n, ((offset + 3) % 8) * 4);
                // The inputs are kept here because in place the n results overwrite the first n
                // floats of src before they are checked.
                std::vector<Pair> values (n);
                for (std::size_t k = 0; k < n; ++k)
                {
                    values[k] = { mixedPart (rng), mixedPart (rng) };
                    src[2 * k] = values[k].re;
                    src[2 * k + 1] = values[k].im;
                }
                float* out = inPlace ? src.data() : dst.data();
                ASSERT_EQ (op (src.data(), out, len), kPrimOk);
                for (std::size_t k = 0; k < n; ++k)
                    check (values[k], out[k], std::string (inPlace ? "in place" : "distinct") + " len " + std::to_string (len) + " offset " + std::to_string (offset));
                // In place dst is never written, but its guards are still checked.
                ASSERT_TRUE (src.guardsIntact() && dst.guardsIntact());
                // A fatal assertion inside check only returns from the lambda, so this stops the
                // sweep at the first failing case instead of reporting every later one.
                if (::testing::Test::HasFailure())
                    return;
            }
}
} // namespace

// Tests the bound constants themselves: the scalar models run with each of the five estimate
// errors, once each for magnitude and in all 125 combinations of the three phase estimates, and
// the worst ulp error over 200000 random pairs must stay within the bounds the kernel tests use.
TEST (Complex, ModelsStayWithinTheBoundsForAnyAllowedEstimate)
{
    const double rels[] = { -kEstimateLimit, -kEstimateLimit / 2, 0.0, kEstimateLimit / 2, kEstimateLimit };
    std::mt19937 rng (5);
    double worstMagnitude = 0, worstPhase = 0;
    for (int it = 0; it < 200000; ++it)
    {
        const float re = mixedPart (rng);
        float im = mixedPart (rng);
        // Every third pair gets im within 10% of re, so |im|/|re| lies near 1, where modelPhase
        // switches between t and its refined reciprocal.
        if (it % 3 == 0)
            im = re * std::uniform_real_distribution<float> (0.9f, 1.1f) (rng);  // ratios near 1
        // A zero real part lies outside modelPhase's domain, which needs a normal real part;
        // mixedPart's integer family produces such zeros.
        if (re == 0.0f)
            continue;
        const double hyp = std::hypot (static_cast<double> (re), static_cast<double> (im));
        const double ang = std::atan2 (static_cast<double> (im), static_cast<double> (re));
        for (double r : rels)
            worstMagnitude = std::max (worstMagnitude, ulpError (modelMagnitude (re, im, r), hyp));
        for (double ra : rels)
            for (double rt : rels)
                for (double rd : rels)
                    worstPhase = std::max (worstPhase, ulpError (modelPhase (re, im, ra, rt, rd), ang));
    }
    std::printf ("  magnitude model, worst estimates: %.2f ulp (bound %.0f)\n", worstMagnitude, kMagnitudeBoundUlp);
    std::printf ("  phase model, worst estimates:     %.2f ulp (bound %.0f)\n", worstPhase, kPhaseBoundUlp);
    EXPECT_LE (worstMagnitude, kMagnitudeBoundUlp);
    EXPECT_LE (worstPhase, kPhaseBoundUlp);
}

TEST (Complex, MagnitudeWithinTheBoundAtEveryLengthOffsetAndInPlace)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        double worst = 0;
        overLengthsAndOffsets (C.magnitude, [&] (Pair v, float got, const std::string& where) {
            const double e = ulpError (got, std::hypot (static_cast<double> (v.re), static_cast<double> (v.im)));
            worst = std::max (worst, e);
            // The message names the placement and the input pair, so a failing case can be
            // replayed alone.
            ASSERT_LE (e, kMagnitudeBoundUlp) << where << " (" << v.re << ", " << v.im << ") gave " << got;
        });
        std::printf ("  vecMagnitudeComplex_%s: %.2f ulp\n", C.name, worst);
    }
}

TEST (Complex, PhaseWithinTheBoundAtEveryLengthOffsetAndInPlace)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        double worst = 0;
        overLengthsAndOffsets (C.phase, [&] (Pair v, float got, const std::string& where) {
            // A zero real part has exact expected results, compared bit for bit rather than in
            // ulps.
            if (v.re == 0.0f)
            {
                // Fixed results: +0 for (±0, ±0), pi/2 with the sign of im otherwise.
                const std::uint32_t want = v.im == 0.0f ? 0u : (kHalfPi | (bitsOf (v.im) & 0x80000000u));
                ASSERT_EQ (bitsOf (got), want) << where;
                return;
            }
            const double e = ulpError (got, std::atan2 (static_cast<double> (v.im), static_cast<double> (v.re)));
            worst = std::max (worst, e);
            ASSERT_LE (e, kPhaseBoundUlp) << where << " (" << v.re << ", " << v.im << ") gave " << got;
        });
        std::printf ("  vecPhaseComplex_%s: %.2f ulp\n", C.name, worst);
    }
}

// Squares that overflow or fall below the normal range, at every position of an array (one
// by one before the 16-byte boundary, in a group of eight, in the last group).
TEST (Complex, MagnitudeOfExtremeValuesIsTheTrueMagnitude)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        // Each pair's squares leave the float range though its magnitude fits, e.g. 3e30^2 = 9e60
        // exceeds FLT_MAX while the magnitude 5e30 does not, and 1e-25^2 = 1e-50 lies below even
        // the smallest subnormal.
        const Pair extremes[] = { { 1e-25f, 1e-25f }, { 3e30f, 4e30f }, { 1e20f, -1e20f }, { -3e-39f, 4e-39f }, { 0x1p-149f, 0.0f },
                                  { 0.0f, -1e-30f }, { FLT_MAX, 1.0f }, { 2e38f, 2e38f }, { 0x1p-70f, 0.0f }, { 0.0f, 0.0f } };
        for (const Pair& x : extremes)
            for (std::size_t at = 0; at < 20; ++at)
                for (std::size_t offset = 0; offset < 8; ++offset)
                {
                    GuardedArray<float> src (40, offset * 4);
                    GuardedArray<float> dst (20, offset * 4);
                    for (std::size_t k = 0; k < 20; ++k)
                    {
                        // Ordinary filler pairs (1 + 0.37k, -0.5k) surround the extreme pair.
                        src[2 * k] = 1.0f + static_cast<float> (k) * 0.37f;
                        src[2 * k + 1] = -0.5f * static_cast<float> (k);
                    }
                    src[2 * at] = x.re;
                    src[2 * at + 1] = x.im;
                    ASSERT_EQ (C.magnitude (src.data(), dst.data(), 20), kPrimOk);
                    const float want = refMagnitude (x.re, x.im);
                    // Held to 1 ulp of the double hypot rounded to float, much tighter than
                    // kMagnitudeBoundUlp.
                    ASSERT_LE (testsupport::ulpDistance (dst[at], want), 1u) << "(" << x.re << ", " << x.im << ") at " << at << " offset " << offset << " gave " << dst[at];
                }

        float m = 0;
        const float threeFour[] = { 3, 4 };
        // (3, 4) has magnitude exactly 5; at most 1 ulp away is allowed.
        C.magnitude (threeFour, &m, 1);
        EXPECT_LE (testsupport::ulpDistance (m, 5.0f), 1u);

        // A tiny value sends its whole group of eight through the exact square root.
        alignas (32) float group[16];
        alignas (32) float out[8];
        std::mt19937 rng (9);
        for (int trial = 0; trial < 50; ++trial)
        {
            for (float& v : group)
                v = std::uniform_real_distribution<float> (0.1f, 10.0f) (rng);
            // Pair 3 is (2^-70, 0); its square 2^-140 is below the normal range, and the check
            // then expects every pair of the group to equal the float square root of its float sum
            // of squares exactly.
            group[6] = 0x1p-70f;
            group[7] = 0.0f;
            C.magnitude (group, out, 8);
            for (int k = 0; k < 8; ++k)
            {
                const float p = group[2 * k] * group[2 * k] + group[2 * k + 1] * group[2 * k + 1];
                ASSERT_EQ (bitsOf (out[k]), bitsOf (std::sqrt (p))) << "value " << k;
            }
            // 2^-140 is representable as a subnormal, so its square root is exactly 2^-70.
            ASSERT_EQ (out[3], 0x1p-70f);
        }
    }
}

TEST (Complex, PhaseFixedAndSpecialResultsBitForBit)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        const float inf = INFINITY, nan = NAN;
        const float nanA = floatFromBits (0xFFC12345u), nanB = floatFromBits (0xFFA00042u);  // signed, one signalling
        struct Row
        {
            float re, im;
            std::uint32_t want;
        };
        // Each expected NaN is the input NaN with its sign bit cleared and payload and quiet bit
        // kept, whichever part holds it; with both parts NaN, as in (nanA, nan), the real part's
        // is kept.
        const Row rows[] = {
            { 0.0f, 0.0f, 0 }, { -0.0f, 0.0f, 0 }, { 0.0f, -0.0f, 0 }, { -0.0f, -0.0f, 0 },
            { 0.0f, nanA, 0x7FC12345u }, { -0.0f, nanB, 0x7FA00042u },
            { 0.0f, -2.0f, kHalfPi | 0x80000000u }, { -0.0f, 3.0f, kHalfPi }, { 0.0f, -inf, kHalfPi | 0x80000000u },
            { nanA, 1.0f, 0x7FC12345u }, { nanB, inf, 0x7FA00042u }, { nanA, nan, 0x7FC12345u }, { nanA, 0.0f, 0x7FC12345u },
            { -inf, 5.0f, kPi }, { -inf, -0.0f, kPi | 0x80000000u }, { -inf, -1e30f, kPi | 0x80000000u },
            { -inf, inf, kThreeQuarterPi }, { -inf, -inf, kThreeQuarterPi | 0x80000000u },
            { inf, 5.0f, 0 }, { inf, -7.0f, 0 }, { inf, inf, kQuarterPi }, { inf, -inf, kQuarterPi | 0x80000000u },
            { 2.0f, inf, kHalfPi }, { -2.0f, -inf, kHalfPi | 0x80000000u },
            { -1.0f, 0.0f, kPi }, { -1.0f, -0.0f, kPi | 0x80000000u },
        };
        // Each row alone, and at each position of a group of five.
        for (const Row& r : rows)
            for (std::size_t at = 0; at < 5; ++at)
            {
                // Ordinary filler pairs; only position at is checked, so each row is tried in
                // every lane of a group of five.
                float src[10] = { 1, 2, -3, 4, 5, -6, 0.5f, 0.25f, -1, -1 };
                float dst[5];
                src[2 * at] = r.re;
                src[2 * at + 1] = r.im;
                ASSERT_EQ (C.phase (src, dst, 5), kPrimOk);
                EXPECT_EQ (bitsOf (dst[at]), r.want) << "(" << r.re << ", " << r.im << ") at " << at << " gave " << dst[at];
            }
        // Rows whose NaN the design leaves open: any NaN.
        for (Pair p : { Pair { inf, nan }, Pair { -inf, nanA }, Pair { 1.0f, nan }, Pair { -3.0f, nanB } })
        {
            const float src[2] = { p.re, p.im };
            float dst = 0;
            C.phase (src, &dst, 1);
            EXPECT_TRUE (std::isnan (dst)) << p.re << ", " << p.im;
        }

        const float ones[2] = { 1, 1 };
        float q = 0;
        C.phase (ones, &q, 1);
        // (1, 1) is not among the fixed rows; its result may lie up to 4 ulps from quarter pi.
        EXPECT_LE (testsupport::ulpDistance (q, floatFromBits (kQuarterPi)), 4u);

        // The fifth of five equals the same value alone.
        const float five[10] = { 1, 2, -3, 4, 5, -6, 0.5f, 0.25f, -0.7f, 0.3f };
        float dst5[5], alone = 0;
        C.phase (five, dst5, 5);
        C.phase (five + 8, &alone, 1);
        EXPECT_EQ (bitsOf (dst5[4]), bitsOf (alone));
    }
}

// A subnormal real part, ratios beyond the float range and subnormal results.
TEST (Complex, PhaseWhereTheEstimatesCannotServe)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        // Each pair lies outside modelPhase's domain: a subnormal real part, a real part of 1e36
        // or more (1e37), a ratio |im|/|re| of 2^126 or more (1e30 / 1e-30 = 1e60), or a result
        // below the normal range (1e-40 / 1.0).
        const Pair hard[] = { { 1e-40f, 1.0f }, { 1e-40f, 0.0f }, { -1e-40f, 0.0f }, { -1e-40f, -0.0f }, { 1e-40f, 1e-40f },
                              { -3e-39f, 2e-39f }, { 1e-30f, 1e30f }, { -1e-38f, -3e38f }, { 1e-20f, 1e20f }, { 1.0f, 1e-40f },
                              { -1.0f, 1e-40f }, { 1e30f, 1e-30f }, { 0x1p-126f, FLT_MAX }, { 1e37f, 1e-5f } };
        for (const Pair& x : hard)
            for (std::size_t at = 0; at < 6; ++at)
            {
                float src[12] = { 1, 2, -3, 4, 5, -6, 0.5f, 0.25f, -1, -1, 2, 2 };
                float dst[6];
                src[2 * at] = x.re;
                src[2 * at + 1] = x.im;
                ASSERT_EQ (C.phase (src, dst, 6), kPrimOk);
                // Held to 1 ulp of the double atan2 rounded to float, far tighter than
                // kPhaseBoundUlp.
                EXPECT_LE (testsupport::ulpDistance (dst[at], refPhase (x.re, x.im)), 1u) << "(" << x.re << ", " << x.im << ") at " << at << " gave " << dst[at];
            }
    }
}

TEST (Complex, PhaseLeavesInvalidAndUnderflowClear)
{
    for (const ComplexLevel& C : complexLevelsToRun())
    {
        SCOPED_TRACE (C.name);
        // MXCSR is restored at the end so the flags and control bits set here do not reach later
        // tests.
        const unsigned saved = _mm_getcsr();
        // Seven pairs mixing zero, infinity, NaN, a subnormal real part and ratios near and beyond
        // the float range.
        const float inputs[] = { 0, 0, INFINITY, NAN, 1e-40f, 1e-30f, 1, 1e-38f, -1, 0, 3, 4, 1e30f, 1e-30f };
        float dst[7];
        // 0x1F80 is the default word with every exception masked and no flag raised; the second
        // run starts with the invalid (bit 0) and underflow (bit 4) flags already set, and both
        // must be clear afterwards.
        for (unsigned before : { 0x1F80u, 0x1F80u | 0x11u })
        {
            _mm_setcsr (before);
            C.phase (inputs, dst, 7);
            EXPECT_EQ (_mm_getcsr() & 0x11u, 0u) << std::hex << before;
            // Bits 6 to 15, the control fields, must come back as the default.
            EXPECT_EQ (_mm_getcsr() & 0xFFC0u, 0x1F80u);
        }
        _mm_setcsr (saved);
    }
}

TEST (Complex, PackedProductBitExactAgainstAScalarComplexProduct)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    std::mt19937 rng (21);
    // The volatile stores round each of the four products to float before the subtraction and
    // addition, so no fused multiply-add can merge them.
    auto product = [] (float sr, float si, float dr, float di, float& re, float& im) {
        volatile float a = sr * dr, b = si * di, c = dr * si, d = di * sr;  // each product rounded
        re = a - b;
        im = c + d;
    };
    for (std::int32_t len = 1; len <= 100; ++len)
        for (std::size_t offset = 0; offset < 8; ++offset)
        {
            const auto n = static_cast<std::size_t> (len);
            // d is multiplied in place by s; its start ((offset + 5) % 8) * 4 differs from that of
            // s.
            GuardedArray<float> s (n, offset * 4), d (n, ((offset + 5) % 8) * 4);
            std::vector<float> sv (n), dv (n);
            for (std::size_t i = 0; i < n; ++i)
            {
                s[i] = sv[i] = mixedPart (rng);
                d[i] = dv[i] = mixedPart (rng);
            }
            ASSERT_EQ (vecMultiplyPackedSpectrum_avx (s.data(), d.data(), len), kPrimOk);
            // Every element is overwritten below; copying dv only sizes the vector.
            std::vector<float> want = dv;
            // Element 0 is purely real; for even lengths element 1 is too, and the pairs start at
            // 2. E.g. len 4: want[0] = s0*d0, want[1] = s1*d1, one pair (2, 3); len 5: want[0],
            // then pairs (1, 2) and (3, 4).
            want[0] = sv[0] * dv[0];
            std::size_t first = 1;
            if (n % 2 == 0)
            {
                want[1] = sv[1] * dv[1];
                first = 2;
            }
            for (std::size_t k = first; k + 1 < n; k += 2)
                product (sv[k], sv[k + 1], dv[k], dv[k + 1], want[k], want[k + 1]);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (bitsOf (d[i]), bitsOf (want[i])) << "len " << len << " offset " << offset << " element " << i;
            ASSERT_TRUE (s.guardsIntact() && d.guardsIntact());
        }

    // The complex kernel into a third array uses the same arithmetic.
    std::vector<float> a (14), b (14), out (14), inPlace;
    for (std::size_t i = 0; i < 14; ++i)
    {
        a[i] = mixedPart (rng);
        b[i] = mixedPart (rng);
    }
    inPlace = b;
    // Both kernels get a count of 7 over 14 floats; the three-array form must give the same bits
    // as the in-place one.
    vecMultiplyComplexKernel_avx (a.data(), b.data(), out.data(), 7);
    vecMultiplyPackedSpectrumKernel_avx (a.data(), inPlace.data(), 7);
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ (bitsOf (out[i]), bitsOf (inPlace[i]));
}

TEST (Complex, PhaseFromSplitPartsMatchesTheInterleavedPhase)
{
    if (! cpuHasAvx())
        GTEST_SKIP();
    std::mt19937 rng (8);
    for (std::int32_t len = 1; len <= 11; ++len)
    {
        // re and im are the deinterleaved copy of inter, so the split kernel must match the
        // interleaved one bit for bit at every length from 1 to 11.
        std::vector<float> re (static_cast<std::size_t> (len)), im (re.size()), inter (2 * re.size()), a (re.size()), b (re.size());
        for (std::size_t k = 0; k < re.size(); ++k)
        {
            inter[2 * k] = re[k] = mixedPart (rng);
            inter[2 * k + 1] = im[k] = mixedPart (rng);
        }
        vecPhaseSplitKernel_avx (re.data(), im.data(), a.data(), len);
        vecPhaseComplexKernel_avx (inter.data(), b.data(), len);
        for (std::size_t k = 0; k < re.size(); ++k)
            EXPECT_EQ (bitsOf (a[k]), bitsOf (b[k]));
    }
}

// Every entry point must reject bad arguments before writing out.
TEST (Complex, ChecksComeBeforeWork)
{
    float data[4] = { 1, 2, 3, 4 };
    float out[2] = { 9, 9 };
    using Op = PrimStatus (*) (const float*, float*, std::int32_t);
    for (Op op : { Op (vecMagnitudeComplex_avx), Op (vecPhaseComplex_avx), Op (vecMultiplyPackedSpectrum_avx), Op (vecMagnitudeComplex_sse4),
                   Op (vecPhaseComplex_sse4), Op (vecMagnitudeComplex_sse2), Op (vecPhaseComplex_sse2) })
    {
        // A null pointer with length 0 still reports kPrimErrNullPointer, so the pointer test
        // comes before the length test.
        EXPECT_EQ (op (nullptr, out, 0), kPrimErrNullPointer);
        EXPECT_EQ (op (data, nullptr, 0), kPrimErrNullPointer);
        // Zero and every negative length, INT32_MIN included, are rejected.
        for (std::int32_t len : { 0, -1, INT32_MIN })
            EXPECT_EQ (op (data, out, len), kPrimErrBadLength);
    }
    // out still holds its 9s, so no failing call wrote anything.
    EXPECT_EQ (out[0], 9.0f);
    EXPECT_EQ (out[1], 9.0f);
}
