// The pitch tracker's per-frame loops over a 4096-bin spectrum: each as the plain loop the
// tracker ran (compiled for the baseline level, as the tracker's own file is) against the
// toolkit operation that replaced it, per level. range(0): 0 avx, 1 sse4, 2 sse2, 3 the loop.
#include "dsp/primitives/VectorHarmonicProduct.h"
#include "dsp/primitives/VectorScaleMix.h"
#include "dsp/primitives/VectorSquareToComplex.h"
#include "dsp/primitives/VectorSumDoubleLanes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kHalf = 4096;
// Indexed by range(0), in the order given in the file's opening comment.
const char* const kNames[] = { "avx", "sse4", "sse2", "loop" };

// The plain loop (3) runs anywhere; 0 and 1 depend on the processor reporting avx and sse4.1.
bool runsHere (int level)
{
    if (level == 0)
        return __builtin_cpu_supports ("avx") != 0;
    if (level == 1)
        return __builtin_cpu_supports ("sse4.1") != 0;
    return level == 3 || __builtin_cpu_supports ("sse3") != 0;
}

// 1.1 plus a sine keeps every value between 0.1 and 2.1, all positive; the phase gives each input
// different contents.
std::vector<float> spectrum (std::size_t n, float phase)
{
    std::vector<float> v (n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 1.1f + std::sin (phase + 0.37f * static_cast<float> (i));
    return v;
}

// An unavailable level is skipped before timing starts; items are bins, 4096 per iteration.
template <class Body>
void run (benchmark::State& state, Body body)
{
    const int level = static_cast<int> (state.range (0));
    if (! runsHere (level))
    {
        state.SkipWithError ("level not available");
        return;
    }
    for (auto _ : state)
        body (level);
    state.SetLabel (kNames[level]);
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * kHalf);
}

void BM_FrameScaleMix (benchmark::State& state)
{
    auto scaled = spectrum (kHalf, 0.1f), mix = spectrum (kHalf, 0.7f);
    run (state, [&] (int level) {
        // Scale by 1 and divide by 1 so that the values stay put from one iteration to the
        // next; read at run time, so the compiler cannot drop them.
        static volatile float one = 1.0f;
        const float scale = one, divisor = one;
        // The baseline makes two passes over the arrays, which the single operation call replaces.
        if (level == 3)
        {
            for (int k = 0; k < kHalf; ++k)
                scaled[k] *= scale;
            for (int k = 0; k < kHalf; ++k)
                mix[k] = 0.25f * scaled[k] + mix[k] / divisor;
        }
        else
        {
            const auto op = level == 0 ? vecScaleMix_avx : level == 1 ? vecScaleMix_sse4 : vecScaleMix_sse2;
            op (scaled.data(), scale, 0.25f, divisor, mix.data(), kHalf);
        }
        benchmark::DoNotOptimize (mix.data());
        benchmark::ClobberMemory();
    });
}

void BM_FrameSumDoubleLanes (benchmark::State& state)
{
    const auto src = spectrum (kHalf, 0.3f);
    run (state, [&] (int level) {
        double sum = 0.0;
        if (level == 3)
        {
            // Eight double accumulators, element k + j going to lane j; 4096 / 8 = 512 passes
            // leave no remainder, and combineDoubleLanes folds the eight lanes into one sum.
            double lane[8] = {};
            int k = 0;
            for (; k + 8 <= kHalf; k += 8)
                for (int j = 0; j < 8; ++j)
                    lane[j] += src[static_cast<std::size_t> (k + j)];
            sum = combineDoubleLanes (lane);
        }
        else
        {
            const auto op = level == 0 ? vecSumDoubleLanes_avx : level == 1 ? vecSumDoubleLanes_sse4 : vecSumDoubleLanes_sse2;
            op (src.data(), kHalf, &sum);
        }
        benchmark::DoNotOptimize (sum);
    });
}

void BM_FrameSquareToComplex (benchmark::State& state)
{
    const auto src = spectrum (kHalf, 0.9f);
    // The output is interleaved real and imaginary pairs, so it needs 2·4096 floats; a bin of 1.5
    // becomes (2.25, 0).
    std::vector<float> dst (2 * kHalf);
    run (state, [&] (int level) {
        if (level == 3)
            for (int k = 0; k < kHalf; ++k)
            {
                dst[static_cast<std::size_t> (2 * k)] = src[static_cast<std::size_t> (k)] * src[static_cast<std::size_t> (k)];
                dst[static_cast<std::size_t> (2 * k + 1)] = 0.0f;
            }
        else
        {
            const auto op = level == 0 ? vecSquareToComplex_avx : level == 1 ? vecSquareToComplex_sse4 : vecSquareToComplex_sse2;
            op (src.data(), dst.data(), kHalf);
        }
        benchmark::DoNotOptimize (dst.data());
        benchmark::ClobberMemory();
    });
}

void BM_FrameHarmonicProduct (benchmark::State& state)
{
    const auto s = spectrum (kHalf, 0.2f);
    std::vector<float> dst (kHalf);
    run (state, [&] (int level) {
        if (level == 3)
        {
            // Past these limits 2m or 3m would run off the 4096 bins, so the floor 0.15 alone
            // stands in: limit3 is 1365, and m = 1365 still reads bin 4095 while m = 1366 would
            // need 4098.
            const int limit3 = kHalf / 3, limit2 = kHalf / 2;
            for (int m = 0; m < kHalf; ++m)
            {
                float p = 2.0f * s[static_cast<std::size_t> (m)];
                p *= m < limit2 ? (s[static_cast<std::size_t> (2 * m)] + 0.15f) / 2.0f : 0.15f / 2.0f;
                p *= m < limit3 ? (s[static_cast<std::size_t> (3 * m)] + 0.15f) / 3.0f : 0.15f / 3.0f;
                dst[static_cast<std::size_t> (m)] = p;
            }
        }
        else
        {
            // Each operation receives the same floor, 0.15, as its second argument.
            const auto op = level == 0 ? vecHarmonicProduct_avx : level == 1 ? vecHarmonicProduct_sse4 : vecHarmonicProduct_sse2;
            op (s.data(), 0.15f, dst.data(), kHalf);
        }
        benchmark::DoNotOptimize (dst.data());
        benchmark::ClobberMemory();
    });
}
} // namespace

// All four indices are registered; those the processor lacks are skipped inside run.
BENCHMARK (BM_FrameScaleMix)->DenseRange (0, 3);
BENCHMARK (BM_FrameSumDoubleLanes)->DenseRange (0, 3);
BENCHMARK (BM_FrameSquareToComplex)->DenseRange (0, 3);
BENCHMARK (BM_FrameHarmonicProduct)->DenseRange (0, 3);
BENCHMARK_MAIN();
