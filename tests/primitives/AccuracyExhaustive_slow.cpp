// Every float of each operation's domain, against double-precision libm.
#include "primitives/AccuracySweep.h"

#include <gtest/gtest.h>

using namespace primtest;

namespace
{
// These wrappers give the reference functions the plain float (float) function-pointer form that
// sweepUnary takes.
float refExpF (float x) { return refExp (x); }
float refLnF (float x) { return refLn (x); }
float refSqrtF (float x) { return refSqrt (x); }

// Prints the worst ulp distance together with the input that produced it, so a failure can be
// reproduced from the log.
void report (const char* what, const SweepResult& r)
{
    std::printf ("  %-30s %5.2f ulp at %.9g\n", what, r.worstUlp, static_cast<double> (r.worstInput));
}
} // namespace

TEST (AccuracyExhaustive, EveryInputOfSqrtExpAndLn)
{
    // The _avx kernels need AVX, so the test is skipped on processors without it.
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP();
    // With stride 1 from bit pattern 1 to kPositiveNormalLast, every positive finite float is
    // checked, subnormals included.
    const auto sq = sweepUnary (1u, kPositiveNormalLast, 1, vecSqrt_avx, refSqrtF);
    report ("vecSqrt", sq);
    EXPECT_LE (sq.worstUlp, kSqrtBoundUlp);

    const auto ln = sweepUnary (1u, kPositiveNormalLast, 1, vecLn_avx, refLnF);
    report ("vecLn", ln);
    EXPECT_LE (ln.worstUlp, kLnBoundUlp);

    // Negative floats have bit patterns from 0x80000000 upward, so exp needs two separate walks,
    // each ending at its own bound.
    auto ex = sweepUnary (0u, 0x42AE3333u, 1, vecExp_avx, refExpF);
    const auto exNeg = sweepUnary (0x80000000u, 0xC2AEAC49u, 1, vecExp_avx, refExpF);
    report ("vecExp, x >= 0", ex);
    report ("vecExp, x < 0", exNeg);
    EXPECT_LE (ex.worstUlp, kExpBoundUlp);
    EXPECT_LE (exNeg.worstUlp, kExpBoundUlp);
}

TEST (AccuracyExhaustive, ModelsWithTheWorstAllowedEstimates)
{
    // Each model is run with the extreme estimate errors at both ends of the allowed range.
    for (double rel : { -kEstimateLimit, kEstimateLimit })
    {
        // This sweep starts at the smallest normal float, unlike the vecSqrt sweep above, which
        // starts at bit pattern 1.
        const auto sq = sweepModel (kPositiveNormalFirst, kPositiveNormalLast, 1, [rel] (float x) { return modelSqrt (x, rel); }, refSqrtF);
        report (rel < 0 ? "sqrt model, estimate low" : "sqrt model, estimate high", sq);
        EXPECT_LE (sq.worstUlp, kSqrtBoundUlp);
        auto ex = sweepModel (0u, 0x42AE3333u, 1, [rel] (float x) { return modelExp (x, rel); }, refExpF);
        const auto exNeg = sweepModel (0x80000000u, 0xC2AEAC49u, 1, [rel] (float x) { return modelExp (x, rel); }, refExpF);
        // The two halves are merged into one report by keeping the worse result and its input.
        if (exNeg.worstUlp > ex.worstUlp)
            ex = exNeg;
        report (rel < 0 ? "exp model, estimate low" : "exp model, estimate high", ex);
        EXPECT_LE (ex.worstUlp, kExpBoundUlp);
    }
}

TEST (AccuracyExhaustive, DenseDivisorsWithSpreadDividends)
{
    if (! __builtin_cpu_supports ("avx"))
        GTEST_SKIP();
    // Starts at 0 ulp and is replaced whenever a larger distance is found; the divisor is recorded
    // as the worst input.
    SweepResult dv;
    // Every 13th divisor (subnormals included) with four dividends each: a full pairing of
    // all floats is out of reach.
    forEachBatch (0x00000001u, 0x7F7FFFFFu, 13, [&] (std::vector<float>& divisors) {
        std::vector<float> den, num;
        for (float d : divisors)
        {
            const std::vector<float> n = dividendsFor (d);
            // Stepping k by 4 through the 16 dividends picks indices 0, 4, 8 and 12, which gives
            // four dividends per divisor.
            for (std::size_t k = 0; k < n.size(); k += 4)
            {
                den.push_back (d);
                num.push_back (n[k]);
            }
        }
        std::vector<float> q = num;
        // The quotient array starts as a copy of the dividends and is divided in place by den, so
        // num keeps the inputs for the reference.
        vecDivide_avx (den.data(), q.data(), static_cast<std::int32_t> (q.size()));
        for (std::size_t i = 0; i < q.size(); ++i)
        {
            const double u = static_cast<double> (testsupport::ulpDistance (q[i], refDivide (num[i], den[i])));
            if (u > dv.worstUlp)
                dv = { u, den[i] };
        }
    });
    report ("vecDivide", dv);
    EXPECT_LE (dv.worstUlp, kDivideBoundUlp);
}
