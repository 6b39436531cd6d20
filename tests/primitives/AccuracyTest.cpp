// Strided accuracy sweeps; the exhaustive ones are in AccuracyExhaustive_slow.cpp.
#include "primitives/AccuracySweep.h"
#include "primitives/PrimitiveLevels.h"

#include <gtest/gtest.h>
#include <string>

using namespace primtest;

namespace
{
// An odd stride that is not a power of two, so the samples do not repeat the same low mantissa
// bits. Over the positive finite range it gives roughly 520 000 samples.
constexpr std::uint32_t kStride = 4099;

float refExpF (float x) { return refExp (x); }
float refLnF (float x) { return refLn (x); }
float refSqrtF (float x) { return refSqrt (x); }

// The worst ulp is recorded as a test property as well as printed, so it also appears in the test
// report output.
void report (const std::string& what, const SweepResult& r, double bound)
{
    ::testing::Test::RecordProperty (what, std::to_string (r.worstUlp));
    std::printf ("  %-34s %5.2f ulp (bound %.0f) at %.9g\n", what.c_str(), r.worstUlp, bound, static_cast<double> (r.worstInput));
}
} // namespace

TEST (Accuracy, ScalarModelsStayWithinTheBoundsForAnyAllowedEstimate)
{
    // Sweeps five estimate errors, running from the largest allowed error below to the largest
    // above, through zero.
    for (double rel : modelEstimateErrors())
    {
        // The error is shown in units of 1/4096; for example, rel = 1/4096 prints as
        // 1.000000/4096.
        const std::string tag = " estimate error " + std::to_string (rel * 4096.0) + "/4096";
        const auto sq = sweepModel (kPositiveNormalFirst, kPositiveNormalLast, kStride, [rel] (float x) { return modelSqrt (x, rel); }, refSqrtF);
        report ("sqrt model" + tag, sq, kSqrtBoundUlp);
        EXPECT_LE (sq.worstUlp, kSqrtBoundUlp);

        SweepResult ex;
        // Exp is swept over the positive and the negative bit ranges, and the worse of the two is
        // kept.
        for (auto [first, last] : { std::pair<std::uint32_t, std::uint32_t> { 0u, 0x42AE3333u }, { 0x80000000u, 0xC2AEAC49u } })
        {
            const auto part = sweepModel (first, last, kStride, [rel] (float x) { return modelExp (x, rel); }, refExpF);
            if (part.worstUlp > ex.worstUlp)
                ex = part;
        }
        report ("exp model" + tag, ex, kExpBoundUlp);
        EXPECT_LE (ex.worstUlp, kExpBoundUlp);

        SweepResult dv;
        // The divisor stride is four times the usual one, and each divisor is paired with all 16
        // dividends. The calls are scalar, one per pair, rather than whole batches.
        forEachBatch (0x02000000u, 0x7E000000u, kStride * 4, [&] (std::vector<float>& divisors) {
            for (float d : divisors)
                for (float n : dividendsFor (d))
                {
                    const double u = static_cast<double> (testsupport::ulpDistance (modelDivide (n, d, rel), refDivide (n, d)));
                    if (u > dv.worstUlp)
                        dv = { u, d };
                }
        });
        report ("divide model" + tag, dv, kDivideBoundUlp);
        EXPECT_LE (dv.worstUlp, kDivideBoundUlp);
    }
}

// Division and square root at every level that runs here; exponential and logarithm at AVX.
TEST (Accuracy, DivideAndSqrtWithinTheBoundsAtEveryLevel)
{
    // Each level supplies its own sqrt and divide entry points, plus the 0/0 bit pattern its
    // divide produces.
    for (const PrimLevel* L : levelsToRun())
    {
        const std::string name = L->name;
        const auto sq = sweepUnary (kPositiveNormalFirst, kPositiveNormalLast, kStride, L->sqrt, refSqrtF);
        report ("vecSqrt_" + name, sq, kSqrtBoundUlp);
        EXPECT_LE (sq.worstUlp, kSqrtBoundUlp) << name;

        SweepResult dv;
        // All 16 dividends of each divisor are laid out in flat arrays, so a full batch of 4096
        // divisors becomes a single call over 65536 elements.
        forEachBatch (0x00000001u, 0x7F7FFFFFu, kStride * 4, [&] (std::vector<float>& divisors) {
            std::vector<float> den, num;
            for (float d : divisors)
                for (float n : dividendsFor (d))
                {
                    den.push_back (d);
                    num.push_back (n);
                }
            std::vector<float> q = num;
            L->divide (den.data(), q.data(), static_cast<std::int32_t> (q.size()));
            for (std::size_t i = 0; i < q.size(); ++i)
            {
                // The reference is given this level's 0/0 bits, so a 0/0 result is measured
                // against what that level is expected to give.
                const double u = static_cast<double> (testsupport::ulpDistance (q[i], refDivide (num[i], den[i], L->zeroByZeroBits)));
                if (u > dv.worstUlp)
                    dv = { u, den[i] };
            }
        });
        report ("vecDivide_" + name, dv, kDivideBoundUlp);
        EXPECT_LE (dv.worstUlp, kDivideBoundUlp) << name;
    }
}

TEST (Accuracy, ImplementationWithinTheBoundsOnThisProcessor)
{
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP();

    auto ex = sweepUnary (0u, 0x42AE3333u, kStride, vecExp_avx, refExpF);
    const auto exNeg = sweepUnary (0x80000000u, 0xC2AEAC49u, kStride, vecExp_avx, refExpF);
    if (exNeg.worstUlp > ex.worstUlp)
        ex = exNeg;
    report ("vecExp", ex, kExpBoundUlp);
    EXPECT_LE (ex.worstUlp, kExpBoundUlp);

    // Batches of 4096 from a 32-byte aligned vector run the eight-lane body; one element at a
    // time runs the four-lane path.
    const auto lnBody = sweepUnary (1u, kPositiveNormalLast, kStride, vecLn_avx, refLnF);
    report ("vecLn, 8-lane body", lnBody, kLnBoundUlp);
    EXPECT_LE (lnBody.worstUlp, kLnBoundUlp);
    // Calling one element at a time is far slower, so this walk uses a seven-times coarser stride.
    // Only the last call's status is returned.
    const auto lnLanes = sweepUnary (1u, kPositiveNormalLast, kStride * 7, [] (float* x, std::int32_t n) {
        PrimStatus s = kPrimOk;
        for (std::int32_t i = 0; i < n; ++i)
            s = vecLn_avx (x + i, 1);
        return s;
    }, refLnF);
    report ("vecLn, 4-lane path", lnLanes, kLnBoundUlp);
    EXPECT_LE (lnLanes.worstUlp, kLnBoundUlp);
}

