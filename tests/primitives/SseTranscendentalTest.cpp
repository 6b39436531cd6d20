// Exponential, logarithm, complex magnitude and phase at the SSE levels: the fixed and
// special results (with the mended ones), the logarithm's flag words and chunk plan, exact
// write extents, accuracy sweeps within the bounds that hold for any allowed estimate, and
// both SSE levels bit for bit (results, flag words and MXCSR).
#include "dsp/primitives/sse2/TranscendentalKernels_sse2.h"
#include "dsp/primitives/sse4/TranscendentalKernels_sse4.h"
#include "primitives/AccuracySweep.h"
#include "primitives/ComplexReference.h"
#include "primitives/SseTranscendentalLevels.h"
#include "support/core/GuardedBuffer.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <xmmintrin.h>

using namespace primtest;
using testsupport::GuardedArray;
using testsupport::ulpDistance;
using testsupport::ulpError;

namespace
{
using LnKernel = std::int64_t (*) (float*, std::int64_t, void*);

LnKernel lnKernelOf (const SseTranscendentals& L) { return std::string (L.name) == "sse4" ? vecLnKernel_sse4 : vecLnKernel_sse2; }

float expOne (const SseTranscendentals& L, float x)
{
    L.exp (&x, 1);
    return x;
}

float lnOne (const SseTranscendentals& L, float x, PrimStatus* status = nullptr)
{
    const PrimStatus s = L.ln (&x, 1);
    if (status != nullptr)
        *status = s;
    return x;
}

float refExpF (float x) { return refExp (x); }
float refLnF (float x) { return refLn (x); }
} // namespace

TEST (SseTranscendentals, ExponentialLimitsAndSpecialValues)
{
    // Saves the caller's MXCSR so that each forced control word below can be undone before the
    // next check, and later tests see the original controls.
    const unsigned original = _mm_getcsr();
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // The same input pattern is checked twice: the result must stay finite, and it must lie
        // within 7 ulp of the double reference; the next bit pattern up must give exactly
        // +infinity.
        EXPECT_TRUE (std::isfinite (expOne (*L, floatFromBits (0x42AE3333u))));
        EXPECT_LE (ulpDistance (expOne (*L, floatFromBits (0x42AE3333u)), refExp (floatFromBits (0x42AE3333u))), 7u);
        EXPECT_EQ (bitsOf (expOne (*L, floatFromBits (0x42AE3334u))), 0x7F800000u);
        EXPECT_EQ (bitsOf (expOne (*L, 87.2f)), 0x7F800000u);
        // One pattern past the smallest input that still gives a nonzero result, and -infinity,
        // must both give +0 exactly, not a tiny subnormal or -0.
        EXPECT_EQ (bitsOf (expOne (*L, floatFromBits (0xC2AEAC4Au))), 0u);
        EXPECT_EQ (bitsOf (expOne (*L, -INFINITY)), 0u);
        // The smallest input that still gives a nonzero result lands near 1.1755535e-38, just
        // under FLT_MIN, so this also exercises results at the bottom of the normal range.
        const float smallest = expOne (*L, floatFromBits (0xC2AEAC49u));
        EXPECT_NEAR (smallest, 1.1755535e-38f, 1e-44f);
        EXPECT_LE (ulpDistance (smallest, refExp (floatFromBits (0xC2AEAC49u))), 7u);
        EXPECT_EQ (bitsOf (expOne (*L, INFINITY)), 0x7F800000u);
        // Quiet NaNs with and without payloads and signalling ones (0x7F800001 and 0x7FA00000 have
        // the quiet bit clear) all come back as the one payload-free quiet NaN; a negative NaN is
        // only required to stay NaN.
        for (std::uint32_t nan : { 0x7FC00000u, 0x7FC12345u, 0x7FFFFFFFu, 0x7F800001u, 0x7FA00000u })
            EXPECT_EQ (bitsOf (expOne (*L, floatFromBits (nan))), 0x7FC00000u) << std::hex << nan;
        EXPECT_TRUE (std::isnan (expOne (*L, floatFromBits (0xFFC00001u))));
        EXPECT_LE (ulpDistance (expOne (*L, 0.0f), 1.0f), 7u);

        // Three elements are computed as four and write three.
        GuardedArray<float> three (3, 4);
        three[0] = 1.0f;
        three[1] = -1.0f;
        three[2] = 2.0f;
        ASSERT_EQ (L->exp (three.data(), 3), kPrimOk);
        EXPECT_TRUE (three.guardsIntact());
        EXPECT_LE (ulpDistance (three[2], refExp (2.0f)), 7u);

        // The five exception flags are clear afterwards, also when set before; the precision
        // flag and the controls stay.
        for (unsigned before : { 0x1F80u, 0x1F80u | 0x3Fu, 0x9F80u | 0x20u })
        {
            std::vector<float> x { 100.0f, -100.0f, NAN, INFINITY, -INFINITY, 1.0f, 0.5f };
            _mm_setcsr (before);
            L->exp (x.data(), static_cast<std::int32_t> (x.size()));
            const unsigned after = _mm_getcsr();
            // Restored before the expectations run, so the test framework's own float work never
            // runs under a forced control word.
            _mm_setcsr (original);
            EXPECT_EQ (after & 0x1Fu, 0u) << std::hex << before;
            // Bits 6 to 15 (denormals-are-zero, the masks, rounding and flush-to-zero) must be
            // unchanged; a precision flag that was set beforehand must survive, while a clear one
            // is not checked.
            EXPECT_EQ (after & 0xFFC0u, before & 0xFFC0u) << std::hex << before;
            if ((before & 0x20u) != 0)
            {
                EXPECT_EQ (after & 0x20u, 0x20u);
            }
        }
        // Argument checks: a null pointer and a zero length each give their own error code.
        EXPECT_EQ (L->exp (nullptr, 1), kPrimErrNullPointer);
        float one = 1.0f;
        EXPECT_EQ (L->exp (&one, 0), kPrimErrBadLength);
    }
}

TEST (SseTranscendentals, LogarithmSpecialValuesAndWarnings)
{
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // Preset so that each lnOne call is seen to overwrite the status.
        PrimStatus s = 0;
        EXPECT_EQ (bitsOf (lnOne (*L, 1.0f, &s)), 0u);
        EXPECT_EQ (s, kPrimOk);
        // ln(+0) gives -infinity with the zero warning, but -0 joins the negatives: the default
        // quiet NaN with the negative warning.
        EXPECT_EQ (bitsOf (lnOne (*L, 0.0f, &s)), 0xFF800000u);
        EXPECT_EQ (s, kPrimWarnLnOfZero);
        for (float neg : { -0.0f, -1.0f, -INFINITY })
        {
            EXPECT_EQ (bitsOf (lnOne (*L, neg, &s)), 0xFFC00000u) << neg;
            EXPECT_EQ (s, kPrimWarnLnOfNegative);
        }
        // Unlike exp, ln keeps a quiet NaN's payload, and it quiets signalling ones by setting bit
        // 22: 0x7F800001 becomes 0x7FC00001 and 0x7FA00042 becomes 0x7FE00042.
        EXPECT_EQ (bitsOf (lnOne (*L, floatFromBits (0x7FC12345u))), 0x7FC12345u);
        // Mended: +infinity, signalling NaNs and subnormals get their true results.
        EXPECT_EQ (bitsOf (lnOne (*L, INFINITY, &s)), 0x7F800000u);
        EXPECT_EQ (s, kPrimOk);
        EXPECT_EQ (bitsOf (lnOne (*L, floatFromBits (0x7F800001u))), 0x7FC00001u);
        EXPECT_EQ (bitsOf (lnOne (*L, floatFromBits (0x7FA00042u))), 0x7FE00042u);
        // Subnormal inputs (2^-140, 1e-40, 2^-149) as well as large and ordinary normals stay
        // within 5 ulp of the double reference.
        for (float x : { std::ldexp (1.0f, -140), 1e-40f, 0x1p-149f, 3.0e38f, 1e-30f, 2.0f, 0.75f })
            EXPECT_LE (ulpDistance (lnOne (*L, x), refLn (x)), 5u) << x;
        EXPECT_NEAR (lnOne (*L, std::ldexp (1.0f, -140)), -97.04f, 0.01f);
        EXPECT_NEAR (lnOne (*L, 3.0e38f), 88.59685f, 1e-4f);
        EXPECT_NEAR (lnOne (*L, 1e-30f), -69.07755f, 1e-4f);

        // The first problem element of the first chunk that holds one names the warning.
        std::vector<float> x (600, 2.0f);
        // The negative at 300 comes before the zero at 550, so the negative warning is returned;
        // the zero is still written as -infinity, so a warning does not stop the work.
        x[300] = -1.0f;
        x[550] = 0.0f;
        EXPECT_EQ (L->ln (x.data(), 600), kPrimWarnLnOfNegative);
        EXPECT_EQ (bitsOf (x[550]), 0xFF800000u);
        // With both problems in one two-element call, element order alone picks the warning.
        float zeroFirst[2] = { 0.0f, -1.0f }, negativeFirst[2] = { -1.0f, 0.0f };
        EXPECT_EQ (L->ln (zeroFirst, 2), kPrimWarnLnOfZero);
        EXPECT_EQ (L->ln (negativeFirst, 2), kPrimWarnLnOfNegative);
        EXPECT_EQ (L->ln (nullptr, 2), kPrimErrNullPointer);
        EXPECT_EQ (L->ln (zeroFirst, 0), kPrimErrBadLength);
    }
}

// The kernel's flag word on one chunk, on each of its paths; never both flags at once.
TEST (SseTranscendentals, LogarithmKernelFlagWordsOnEveryPath)
{
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // The raw kernel returns a flag word instead of a status: in these cases 2 when the first
        // problem element is a zero and 4 when it is a negative.
        const LnKernel kernel = lnKernelOf (*L);
        // Scratch memory handed to the kernel; 2048 bytes, aligned to 16.
        alignas (16) unsigned char scratch[2048];
        alignas (16) float data[48];
        struct Case
        {
            std::size_t offset, n, zeroAt, negativeAt;
            std::int64_t want;
        };
        // Short chunk (four-lane path), then 40 elements on a 16-byte boundary (grouped path).
        const Case cases[] = { { 0, 8, 5, 2, 4 }, { 0, 8, 2, 5, 2 }, { 0, 40, 12, 20, 2 }, { 0, 40, 20, 12, 4 },
                               { 2, 40, 0, 39, 2 }, { 2, 40, 39, 1, 4 }, { 1, 40, 33, 35, 2 } };
        // The nonzero offsets shift the data off the 16-byte boundary, moving the planted elements
        // between the peeled head, the grouped body and the tail; for example, in {2, 40, 39, 1}
        // the negative sits in the head and the zero in the tail, giving 4.
        for (const Case& c : cases)
        {
            float* p = data + c.offset;
            // 1.5 + i keeps every other element a positive normal, so only the two planted
            // elements can set flags.
            for (std::size_t i = 0; i < c.n; ++i)
                p[i] = 1.5f + static_cast<float> (i);
            p[c.zeroAt] = 0.0f;
            p[c.negativeAt] = -1.0f;
            EXPECT_EQ (kernel (p, static_cast<std::int64_t> (c.n), scratch), c.want) << "offset " << c.offset << " n " << c.n;
        }
        // An empty chunk has no problem elements and returns flag word 0.
        EXPECT_EQ (kernel (data, 0, scratch), 0);

        // 8 bytes past a 16-byte boundary: 2 + 32 + 6 through the two paths, each result the
        // same function of its element within the bound.
        std::mt19937 rng (3);
        for (int trial = 0; trial < 20; ++trial)
        {
            // data + 2 is 8 bytes past the boundary: 2 peeled elements, 32 in groups, 6 in the
            // tail.
            float* p = data + 2;
            std::vector<float> in (40);
            for (std::size_t i = 0; i < 40; ++i)
                p[i] = in[i] = std::ldexp (std::uniform_real_distribution<float> (0.5f, 1.0f) (rng), std::uniform_int_distribution<int> (-80, 80) (rng));
            ASSERT_EQ (kernel (p, 40, scratch), 0);
            for (std::size_t i = 0; i < 40; ++i)
                ASSERT_LE (ulpDistance (p[i], refLn (in[i])), 5u) << i;
        }
    }
}

TEST (SseTranscendentals, MagnitudeAndPhaseWriteExactlyTheirLength)
{
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // 13 values, destination 8 bytes past a 16-byte boundary: two alone, a group of eight,
        // three in a padded group.
        GuardedArray<float> src (26, 0), dst (13, 8);
        for (std::size_t k = 0; k < 13; ++k)
        {
            src[2 * k] = 3.0f * static_cast<float> (k + 1);
            src[2 * k + 1] = -4.0f * static_cast<float> (k + 1);
        }
        ASSERT_EQ (L->magnitude (src.data(), dst.data(), 13), kPrimOk);
        EXPECT_TRUE (dst.guardsIntact());
        for (std::size_t k = 0; k < 13; ++k)
            EXPECT_LE (ulpDistance (dst[k], 5.0f * static_cast<float> (k + 1)), 6u) << k;

        // Every length from 1 to 7 is shorter than a group; the k % 3 sign pattern spreads the
        // pairs over several quadrants.
        for (std::int32_t n = 1; n <= 7; ++n)
        {
            GuardedArray<float> s (static_cast<std::size_t> (2 * n), 4), d (static_cast<std::size_t> (n), 4);
            for (std::int32_t k = 0; k < 2 * n; ++k)
                s[static_cast<std::size_t> (k)] = (k % 3 == 0 ? -1.0f : 0.5f) * static_cast<float> (k + 1);
            ASSERT_EQ (L->phase (s.data(), d.data(), n), kPrimOk);
            EXPECT_TRUE (d.guardsIntact()) << n;
            for (std::int32_t k = 0; k < n; ++k)
                EXPECT_LE (ulpError (d[static_cast<std::size_t> (k)], std::atan2 (static_cast<double> (s[static_cast<std::size_t> (2 * k + 1)]),
                                                                              static_cast<double> (s[static_cast<std::size_t> (2 * k)]))),
                           10.0);
        }
    }
}

TEST (SseTranscendentals, FixedMagnitudesAndPhasesWithinTheDerivedBounds)
{
    // Bounds from the scalar models with the worst allowed estimates (ComplexTest): 6 ulp for
    // the magnitude, 10 for the phase; the design's "2 ulp" holds only for good estimates.
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        // Output preset to -1, so a value that was never written cannot pass as a result.
        auto magnitude = [L] (float re, float im) {
            const float src[2] = { re, im };
            float d = -1;
            L->magnitude (src, &d, 1);
            return d;
        };
        auto phase = [L] (float re, float im) {
            const float src[2] = { re, im };
            float d = -1;
            L->phase (src, &d, 1);
            return d;
        };
        EXPECT_LE (ulpDistance (magnitude (3, 4), 5.0f), 6u);
        EXPECT_LE (ulpDistance (magnitude (1, 1), refMagnitude (1, 1)), 6u);
        EXPECT_EQ (bitsOf (magnitude (0, 0)), 0u);
        EXPECT_TRUE (std::isnan (magnitude (NAN, 1)));
        EXPECT_TRUE (std::isnan (magnitude (2, NAN)));
        // Mended: sums of squares that overflow or fall below the normal range.
        for (auto [re, im] : { std::pair<float, float> { 3e38f, 0 }, { 1e-20f, 0 }, { 1e20f, 1e20f }, { 1e-25f, 1e-25f } })
            EXPECT_LE (ulpDistance (magnitude (re, im), refMagnitude (re, im)), 1u) << re << ", " << im;
        EXPECT_EQ (magnitude (3e38f, 0), 3e38f);
        EXPECT_EQ (magnitude (1e-20f, 0), 1e-20f);

        EXPECT_LE (ulpDistance (phase (1, 1), floatFromBits (0x3F490FDBu)), 10u);
        EXPECT_LE (ulpDistance (phase (-1, 1), floatFromBits (0x4016CBE4u)), 10u);
        // A signed-zero imaginary part picks the sign of the result: (-1, +0) and (-1, -0) give
        // opposite bit patterns, and (1, -0) gives -0.
        EXPECT_EQ (bitsOf (phase (-1, 0)), 0x40490FDBu);
        EXPECT_EQ (bitsOf (phase (-1, -0.0f)), 0xC0490FDBu);
        EXPECT_EQ (bitsOf (phase (1, -0.0f)), 0x80000000u);
        // The ratio 1 / 2e36 = 5e-37 must come through as that small value, not be flushed to
        // zero.
        EXPECT_NEAR (phase (2e36f, 1), 5e-37f, 1e-42f);
        EXPECT_LE (ulpDistance (phase (1e-40f, 1), floatFromBits (0x3FC90FDBu)), 1u);
        EXPECT_LE (ulpDistance (phase (1e-30f, 1e30f), floatFromBits (0x3FC90FDBu)), 1u);
    }
}

// Exponential and logarithm over strided sweeps (the bounds of AccuracySweep.h hold for any
// allowed estimate: the SSE formulas are the AVX ones).
TEST (SseTranscendentals, ExpAndLnWithinTheBounds)
{
    // Only every 4099th bit pattern is tested, so the strided sweeps stay fast next to the
    // exhaustive slow suite.
    constexpr std::uint32_t kStride = 4099;
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        // Exp is swept over positive and negative inputs up to the last ones tested finite and
        // nonzero above; the worse of the two ranges is reported.
        SweepResult ex = sweepUnary (0u, 0x42AE3333u, kStride, L->exp, refExpF);
        const auto exNeg = sweepUnary (0x80000000u, 0xC2AEAC49u, kStride, L->exp, refExpF);
        if (exNeg.worstUlp > ex.worstUlp)
            ex = exNeg;
        std::printf ("  vecExp_%s %.2f ulp (bound %.0f) at %.9g\n", L->name, ex.worstUlp, kExpBoundUlp, static_cast<double> (ex.worstInput));
        EXPECT_LE (ex.worstUlp, kExpBoundUlp) << L->name;

        const auto body = sweepUnary (1u, kPositiveNormalLast, kStride, L->ln, refLnF);
        std::printf ("  vecLn_%s grouped %.2f ulp (bound %.0f) at %.9g\n", L->name, body.worstUlp, kLnBoundUlp, static_cast<double> (body.worstInput));
        EXPECT_LE (body.worstUlp, kLnBoundUlp) << L->name;
        // Wraps ln so that each element is a call of length 1, forcing every input through the
        // short four-lane path instead of the grouped one.
        auto one = [] (const SseTranscendentals& T) {
            return [&T] (float* x, std::int32_t n) {
                for (std::int32_t i = 0; i < n; ++i)
                    T.ln (x + i, 1);
                return kPrimOk;
            };
        };
        const auto ops = one (*L);
        SweepResult lanes;
        // Seven times the stride, because one call per element is slower; y is a copy, so x keeps
        // the inputs for the reference.
        forEachBatch (1u, kPositiveNormalLast, kStride * 7, [&] (std::vector<float>& x) {
            std::vector<float> y = x;
            ops (y.data(), static_cast<std::int32_t> (y.size()));
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                const double u = static_cast<double> (ulpDistance (y[i], refLn (x[i])));
                if (u > lanes.worstUlp)
                    lanes = { u, x[i] };
            }
        });
        std::printf ("  vecLn_%s four-lane %.2f ulp (bound %.0f) at %.9g\n", L->name, lanes.worstUlp, kLnBoundUlp, static_cast<double> (lanes.worstInput));
        EXPECT_LE (lanes.worstUlp, kLnBoundUlp) << L->name;
    }
}

// Both SSE levels bit for bit on the same processor: results, flag words, warnings and the
// MXCSR they leave; and within the bounds of the AVX level where it runs.
TEST (SseTranscendentals, BothSseLevelsAgreeBitForBitAndAvxWithinTheBounds)
{
    // Fixed seed. One draw in five comes from the specials, one in five is a random bit pattern
    // (including NaNs, infinities and subnormals), and three in five are moderate values up to 2^8
    // in magnitude.
    std::mt19937 rng (17);
    std::vector<float> values;
    const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY, NAN, floatFromBits (0x7F800001u), floatFromBits (0xFFC00001u),
                               1e-40f, -1e-40f, 88.0f, -88.0f, 87.2f, 3e38f, 1e-30f, 1e36f, 2e36f, FLT_MIN, FLT_MAX };
    for (int i = 0; i < 3000; ++i)
    {
        const int kind = static_cast<int> (rng() % 5);
        float v;
        if (kind == 0)
            v = specials[rng() % (sizeof specials / sizeof specials[0])];
        else if (kind == 1)
            v = floatFromBits (static_cast<std::uint32_t> (rng()));
        else
            v = std::ldexp (std::uniform_real_distribution<float> (-1.0f, 1.0f) (rng), std::uniform_int_distribution<int> (-20, 8) (rng));
        values.push_back (v);
    }
    const auto n = static_cast<std::int32_t> (values.size());
    const unsigned original = _mm_getcsr();

    struct Run
    {
        std::vector<float> exp, ln, magnitude, phase;
        PrimStatus lnStatus;
        unsigned csrExp, csrPhase;
    };
    // Exp and phase start with all six flags set and record the control word they leave; ln starts
    // from the default word.
    auto run = [&] (PrimStatus (*ex) (float*, std::int32_t), PrimStatus (*ln) (float*, std::int32_t),
                    PrimStatus (*mag) (const float*, float*, std::int32_t), PrimStatus (*ph) (const float*, float*, std::int32_t)) {
        Run r;
        r.exp = values;
        _mm_setcsr (kDefaultCsr | 0x3Fu);
        ex (r.exp.data(), n);
        r.csrExp = _mm_getcsr();
        r.ln = values;
        _mm_setcsr (kDefaultCsr);
        r.lnStatus = ln (r.ln.data(), n);
        // Magnitude and phase reuse the 3000 values as 1500 interleaved (re, im) pairs.
        r.magnitude.resize (values.size() / 2);
        mag (values.data(), r.magnitude.data(), n / 2);
        r.phase.resize (values.size() / 2);
        _mm_setcsr (kDefaultCsr | 0x3Fu);
        ph (values.data(), r.phase.data(), n / 2);
        r.csrPhase = _mm_getcsr();
        _mm_setcsr (original);
        return r;
    };

    std::vector<Run> runs;
    std::vector<std::string> names;
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        runs.push_back (run (L->exp, L->ln, L->magnitude, L->phase));
        names.push_back (L->name);
    }
    // Bit-for-bit checks run only when both SSE levels run on this processor.
    if (runs.size() == 2)
    {
        const Run &a = runs[0], &b = runs[1];
        EXPECT_EQ (a.lnStatus, b.lnStatus);
        EXPECT_EQ (a.csrExp, b.csrExp);
        EXPECT_EQ (a.csrPhase, b.csrPhase);
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            ASSERT_EQ (bitsOf (a.exp[i]), bitsOf (b.exp[i])) << "exp " << values[i];
            ASSERT_EQ (bitsOf (a.ln[i]), bitsOf (b.ln[i])) << "ln " << values[i];
        }
        for (std::size_t k = 0; k < a.magnitude.size(); ++k)
        {
            ASSERT_EQ (bitsOf (a.magnitude[k]), bitsOf (b.magnitude[k])) << "magnitude " << k;
            ASSERT_EQ (bitsOf (a.phase[k]), bitsOf (b.phase[k])) << "phase " << k;
        }
    }
    // Against AVX only bounds apply: each level lies within its bound of the reference, so two
    // levels can differ by up to twice that, giving 12 and 20 for magnitude and phase.
    if (! __builtin_cpu_supports ("avx") || runs.empty())
        return;
    const Run avx = run (vecExp_avx, vecLn_avx, vecMagnitudeComplex_avx, vecPhaseComplex_avx);
    const Run& sse = runs[0];
    EXPECT_EQ (avx.lnStatus, sse.lnStatus);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_LE (ulpDistance (avx.exp[i], sse.exp[i]), 2 * static_cast<std::uint64_t> (kExpBoundUlp)) << values[i];
        EXPECT_LE (ulpDistance (avx.ln[i], sse.ln[i]), 2 * static_cast<std::uint64_t> (kLnBoundUlp)) << values[i];
    }
    for (std::size_t k = 0; k < sse.magnitude.size(); ++k)
    {
        EXPECT_LE (ulpDistance (avx.magnitude[k], sse.magnitude[k]), 12u) << k;
        EXPECT_LE (ulpDistance (avx.phase[k], sse.phase[k]), 20u) << k;
    }
}

// No alignment demands: arrays at any byte offset give the same bits (values whose sums of
// squares are normal take the estimate wherever the groups fall).
TEST (SseTranscendentals, MagnitudeAndPhaseAtAnyByteOffset)
{
    std::mt19937 rng (23);
    std::vector<float> values (2 * 45);
    for (float& v : values)
        v = std::uniform_real_distribution<float> (-50.0f, 50.0f) (rng);
    // (1e-30, 0) has a sum of squares that underflows, so the group holding element 30 takes the
    // exact path instead of the estimate.
    values[2 * 30] = 1e-30f;  // one exact group where it falls
    values[2 * 30 + 1] = 0.0f;
    for (const SseTranscendentals* L : sseLevelsToRun())
    {
        SCOPED_TRACE (L->name);
        std::vector<float> wantMagnitude (45), wantPhase (45);
        L->magnitude (values.data(), wantMagnitude.data(), 45);
        L->phase (values.data(), wantPhase.data(), 45);
        // Source offsets of 0, 3, 6, 9, 12 and 15 bytes and every destination byte offset up to 15
        // include addresses that are not even 4-byte aligned.
        for (std::size_t srcOffset = 0; srcOffset < 16; srcOffset += 3)
            for (std::size_t dstOffset = 0; dstOffset < 16; ++dstOffset)
            {
                // 16 spare bytes leave room for the largest offset.
                std::vector<unsigned char> srcBytes (values.size() * 4 + 16), dstBytes (45 * 4 + 16);
                std::memcpy (srcBytes.data() + srcOffset, values.data(), values.size() * 4);
                auto* src = reinterpret_cast<const float*> (srcBytes.data() + srcOffset);
                auto* dst = reinterpret_cast<float*> (dstBytes.data() + dstOffset);
                for (int op = 0; op < 2; ++op)
                {
                    ASSERT_EQ ((op == 0 ? L->magnitude : L->phase) (src, dst, 45), kPrimOk);
                    const std::vector<float>& want = op == 0 ? wantMagnitude : wantPhase;
                    for (std::size_t k = 0; k < 45; ++k)
                    {
                        float got;
                        // Read through memcpy because the destination may be misaligned for a
                        // float load.
                        std::memcpy (&got, dstBytes.data() + dstOffset + 4 * k, sizeof got);
                        // Which group holds element 30 shifts with the alignment, so magnitudes 24
                        // to 39 may come from the estimate or the exact path and need only agree
                        // within 6 ulp.
                        if (op == 0 && k >= 24 && k < 40)
                            ASSERT_LE (ulpDistance (got, want[k]), 6u) << k;  // the exact group moves
                        else
                            ASSERT_EQ (bitsOf (got), bitsOf (want[k])) << (op == 0 ? "magnitude " : "phase ") << k << " src +" << srcOffset << " dst +" << dstOffset;
                    }
                }
            }
    }
}
