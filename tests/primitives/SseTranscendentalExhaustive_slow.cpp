// Every float of each operation's domain at the SSE levels: exponential and logarithm against
// double libm, the large-argument sine and cosine over every finite float, both levels bit for
// bit along the way.
#include "primitives/AccuracySweep.h"
#include "primitives/SinCosLargeArgSweep.h"
#include "primitives/SseTranscendentalLevels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace primtest;

namespace
{
float refExpF (float x) { return refExp (x); }
float refLnF (float x) { return refLn (x); }

// The slow suite has no level harness: the SSE levels this processor runs.
std::vector<const SseTranscendentals*> levelsHere()
{
    std::vector<const SseTranscendentals*> run;
    if (__builtin_cpu_supports ("sse4.1"))
        run.push_back (&sseTranscendentals ("sse4"));
    if (__builtin_cpu_supports ("sse3"))
        run.push_back (&sseTranscendentals ("sse2"));
    return run;
}
} // namespace

TEST (SseTranscendentalExhaustive, EveryInputOfExpAndLn)
{
    for (const SseTranscendentals* L : levelsHere())
    {
        const auto ln = sweepUnary (1u, kPositiveNormalLast, 1, L->ln, refLnF);
        std::printf ("  vecLn_%s %.2f ulp at %.9g\n", L->name, ln.worstUlp, static_cast<double> (ln.worstInput));
        EXPECT_LE (ln.worstUlp, kLnBoundUlp);
        auto ex = sweepUnary (0u, 0x42AE3333u, 1, L->exp, refExpF);
        const auto exNeg = sweepUnary (0x80000000u, 0xC2AEAC49u, 1, L->exp, refExpF);
        if (exNeg.worstUlp > ex.worstUlp)
            ex = exNeg;
        std::printf ("  vecExp_%s %.2f ulp at %.9g\n", L->name, ex.worstUlp, static_cast<double> (ex.worstInput));
        EXPECT_LE (ex.worstUlp, kExpBoundUlp);
    }
}

// Every finite float, in slices on a few threads.
TEST (SseTranscendentalExhaustive, LargeArgumentSineAndCosineOfEveryFiniteFloat)
{
    const unsigned threads = std::max (1u, std::min (4u, std::thread::hardware_concurrency()));
    for (const SseTranscendentals* L : levelsHere())
    {
        std::vector<LargeArgSweep> parts (threads);
        std::vector<std::thread> pool;
        const std::uint32_t last = 0x7F7FFFFFu, slice = last / threads + 1;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back ([&, t] {
                const std::uint32_t first = t * slice;
                parts[t] = sweepLargeArg (*L, 1, first, std::min<std::uint64_t> (last, std::uint64_t { first } + slice - 1));
            });
        for (auto& th : pool)
            th.join();
        LargeArgSweep all;
        for (const LargeArgSweep& p : parts)
        {
            if (p.worstUlp > all.worstUlp)
            {
                all.worstUlp = p.worstUlp;
                all.worstAt = p.worstAt;
            }
            all.count += p.count;
            all.correctlyRounded += p.correctlyRounded;
        }
        all.print (L->name);
        EXPECT_LE (all.worstUlp, 1u);
    }
}
