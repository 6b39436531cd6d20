// Reductions of every processor level (avx, sse4, sse2; arrays aligned and 4 bytes off)
// against the plain scalar loop (one dependency chain); sine and cosine against glibc's
// sincosf; magnitude and phase against sqrtf and atan2f loops. Reported, not asserted.
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/VectorStatistics.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Non-inlined, non-vectorised reference loops, one element per step.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))

// A single float accumulator: each add waits on the previous one, so the loop is latency-bound.
SCALAR float sumScalar (const float* x, int n)
{
    float s = 0;
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s;
}

SCALAR float stdDevScalar (const float* x, int n)
{
    // Sums are kept in double, and the result is √((n·Σx² − (Σx)²)/(n(n−1))). Example: {1, 3}
    // gives s = 4 and q = 10, so d = 20 − 16 = 4, then 4/2 = 2 and √2 ≈ 1.414.
    double s = 0, q = 0;
    for (int i = 0; i < n; ++i)
    {
        s += x[i];
        q += static_cast<double> (x[i]) * x[i];
    }
    const double d = n * q - s * s;
    // When d ≤ 0, for example with all-equal inputs or n = 1, the result is 0 and the square root
    // is skipped.
    return d > 0 ? static_cast<float> (std::sqrt (d / ((n - 1.0) * n))) : 0.0f;
}

SCALAR int maxIndexScalar (const float* x, int n)
{
    // The strict > keeps the first index of a repeated maximum.
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (x[i] > x[best])
            best = i;
    return best;
}

SCALAR float dotScalar (const float* a, const float* b, int n)
{
    float s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

// sincosf writes both results through pointers, one call per element.
SCALAR void sinCosLibm (const float* x, float* s, float* c, int n)
{
    for (int i = 0; i < n; ++i)
        ::sincosf (x[i], s + i, c + i);
}

SCALAR void magnitudeLibm (const float* x, float* m, int n)
{
    // Interleaved re, im pairs, with the root taken of the float sum of squares.
    for (int i = 0; i < n; ++i)
        m[i] = std::sqrt (x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
}

SCALAR void phaseLibm (const float* x, float* p, int n)
{
    // atan2 takes the imaginary part first, so the phase lies in (−π, π].
    for (int i = 0; i < n; ++i)
        p[i] = std::atan2 (x[2 * i + 1], x[2 * i]);
}

// The reductions of one level.
struct Level
{
    const char* name;
    // The last argument receives range(3), the hint column of the level benchmarks.
    PrimStatus (*mean) (const float*, std::int32_t, float*, std::int32_t);
    PrimStatus (*stdDev) (const float*, std::int32_t, float*, std::int32_t);
    // Writes the maximum value to the float pointer and its position to the int32 pointer.
    PrimStatus (*maxIndex) (const float*, std::int32_t, float*, std::int32_t*);
    PrimStatus (*dot) (const float*, const float*, std::int32_t, float*);
};

// Indexed by range(1). The order avx, sse4, sse2 must match the checks in levelRuns.
const Level kLevels[] = {
    { "avx", vecMean_avx, vecStdDev_avx, vecMaxIndex_avx, vecDotProduct_avx },
    { "sse4", vecMean_sse4, vecStdDev_sse4, vecMaxIndex_sse4, vecDotProduct_sse4 },
    { "sse2", vecMean_sse2, vecStdDev_sse2, vecMaxIndex_sse2, vecDotProduct_sse2 },
};

bool levelRuns (int level)
{
    // Level 2, named sse2, is gated on SSE3.
    return level == 0 ? __builtin_cpu_supports ("avx") : level == 1 ? __builtin_cpu_supports ("sse4.1") : __builtin_cpu_supports ("sse3");
}

struct Buffers
{
    // Each array holds 2n + 1 floats, so a one-float offset still leaves 2n readable floats.
    // Complex rows read 2n floats as n pairs.
    explicit Buffers (int count, float scale = 1.0f, int offset = 0) : n (count)
    {
        const auto bytes = static_cast<std::int32_t> (sizeof (float) * (2 * static_cast<std::size_t> (n) + 1));
        a = static_cast<float*> (vecAlignedAlloc (bytes));
        b = static_cast<float*> (vecAlignedAlloc (bytes));
        c = static_cast<float*> (vecAlignedAlloc (bytes));
        for (int i = 0; i < 2 * n; ++i)
        {
            a[i] = scale * (static_cast<float> ((i * 7919) % 2000) / 1000.0f - 1.0f);
            b[i] = static_cast<float> ((i * 104729) % 1000) / 1000.0f;
        }
        // The offset shifts only a and b by one float (4 bytes), while c stays aligned. base
        // records the shift.
        a += offset;
        b += offset;
        base = offset;
    }
    ~Buffers()
    {
        // Subtracting base restores the pointers vecAlignedAlloc returned before they are freed.
        vecAlignedFree (a - base);
        vecAlignedFree (b - base);
        vecAlignedFree (c);
    }
    int n;
    int base = 0;
    float *a, *b, *c;
};

// range(0) n, range(1) level, range(2) offset in floats, range(3) hint.
bool levelBench (benchmark::State& state)
{
    const int level = static_cast<int> (state.range (1));
    // The label is set before the availability check, so skipped rows still show their level and
    // alignment.
    state.SetLabel (std::string (kLevels[level].name) + (state.range (2) != 0 ? " 4 bytes off" : " aligned"));
    if (! levelRuns (level))
    {
        state.SkipWithError ("level not available");
        return false;
    }
    return true;
}

// Items are elements: n per iteration.
void finish (benchmark::State& state, int n) { state.SetItemsProcessed (state.iterations() * n); }

void BM_Mean (benchmark::State& state)
{
    if (! levelBench (state))
        return;
    Buffers r (static_cast<int> (state.range (0)), 1.0f, static_cast<int> (state.range (2)));
    const Level& L = kLevels[state.range (1)];
    float m;
    for (auto _ : state)
    {
        L.mean (r.a, r.n, &m, static_cast<std::int32_t> (state.range (3)));
        benchmark::DoNotOptimize (m);
    }
    finish (state, r.n);
}

void BM_MeanScalar (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (sumScalar (r.a, r.n) / static_cast<float> (r.n));
    finish (state, r.n);
}

void BM_StdDev (benchmark::State& state)
{
    if (! levelBench (state))
        return;
    Buffers r (static_cast<int> (state.range (0)), 1.0f, static_cast<int> (state.range (2)));
    const Level& L = kLevels[state.range (1)];
    float m;
    for (auto _ : state)
    {
        L.stdDev (r.a, r.n, &m, static_cast<std::int32_t> (state.range (3)));
        benchmark::DoNotOptimize (m);
    }
    finish (state, r.n);
}

void BM_StdDevScalar (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (stdDevScalar (r.a, r.n));
    finish (state, r.n);
}

void BM_MaxIndex (benchmark::State& state)
{
    if (! levelBench (state))
        return;
    Buffers r (static_cast<int> (state.range (0)), 1.0f, static_cast<int> (state.range (2)));
    const Level& L = kLevels[state.range (1)];
    float m;
    std::int32_t i;
    for (auto _ : state)
    {
        L.maxIndex (r.a, r.n, &m, &i);
        benchmark::DoNotOptimize (i);
    }
    finish (state, r.n);
}

void BM_MaxIndexScalar (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (maxIndexScalar (r.a, r.n));
    finish (state, r.n);
}

void BM_Dot (benchmark::State& state)
{
    if (! levelBench (state))
        return;
    Buffers r (static_cast<int> (state.range (0)), 1.0f, static_cast<int> (state.range (2)));
    const Level& L = kLevels[state.range (1)];
    float d;
    for (auto _ : state)
    {
        L.dot (r.a, r.b, r.n, &d);
        benchmark::DoNotOptimize (d);
    }
    finish (state, r.n);
}

void BM_DotScalar (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (dotScalar (r.a, r.b, r.n));
    finish (state, r.n);
}

// range(1): 1 for arguments within +-1000 (the fast path), 2 for arguments within +-1e6
// (nearly every block takes the large-argument path).
void BM_SinCos (benchmark::State& state)
{
    // Scale 1000 keeps arguments within ±1000. Scale 1e6 pushes most of them past that range.
    Buffers r (static_cast<int> (state.range (0)), state.range (1) == 1 ? 1000.0f : 1e6f);
    for (auto _ : state)
    {
        vecSinCos_avx (r.a, r.b, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

void BM_SinCosLibm (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)), state.range (1) == 1 ? 1000.0f : 1e6f);
    for (auto _ : state)
    {
        sinCosLibm (r.a, r.b, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

void BM_Magnitude (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        vecMagnitudeComplex_avx (r.a, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

void BM_MagnitudeLibm (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        magnitudeLibm (r.a, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

void BM_Phase (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        vecPhaseComplex_avx (r.a, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

void BM_PhaseLibm (benchmark::State& state)
{
    Buffers r (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        phaseLibm (r.a, r.c, r.n);
        benchmark::ClobberMemory();
    }
    finish (state, r.n);
}

// n, level (0 avx, 1 sse4, 2 sse2), offset in floats, hint.
void levelsAndHints (benchmark::internal::Benchmark* b)
{
    // Five sizes × three levels × two offsets × two hints give 60 rows per benchmark.
    for (long n : { 256L, 4096L, 65536L, 1L << 20, 4L << 20 })
        for (long level : { 0L, 1L, 2L })
            for (long offset : { 0L, 1L })
                for (long h : { 1L, 0L })
                    b->Args ({ n, level, offset, h });
}

// The hint is fixed at 1, giving 30 rows. maxIndex and dot ignore range(3).
void levels (benchmark::internal::Benchmark* b)
{
    for (long n : { 256L, 4096L, 65536L, 1L << 20, 4L << 20 })
        for (long level : { 0L, 1L, 2L })
            for (long offset : { 0L, 1L })
                b->Args ({ n, level, offset, 1 });
}

void sizes (benchmark::internal::Benchmark* b)
{
    for (long n : { 256L, 4096L, 65536L, 1L << 20, 4L << 20 })
        b->Arg (n);
}

// Three sizes × two argument ranges: kind 1 gives scale 1000 and kind 2 gives scale 1e6.
void sinCosSizes (benchmark::internal::Benchmark* b)
{
    for (long n : { 256L, 4096L, 65536L })
        for (long kind : { 1L, 2L })
            b->Args ({ n, kind });
}
} // namespace

// Level rows use the four-argument sets, and scalar rows use size alone with aligned buffers.
BENCHMARK (BM_Mean)->Apply (levelsAndHints);
BENCHMARK (BM_MeanScalar)->Apply (sizes);
BENCHMARK (BM_StdDev)->Apply (levelsAndHints);
BENCHMARK (BM_StdDevScalar)->Apply (sizes);
BENCHMARK (BM_MaxIndex)->Apply (levels);
BENCHMARK (BM_MaxIndexScalar)->Apply (sizes);
BENCHMARK (BM_Dot)->Apply (levels);
BENCHMARK (BM_DotScalar)->Apply (sizes);
BENCHMARK (BM_SinCos)->Apply (sinCosSizes);
BENCHMARK (BM_SinCosLibm)->Apply (sinCosSizes);
BENCHMARK (BM_Magnitude)->Apply (sizes);
BENCHMARK (BM_MagnitudeLibm)->Apply (sizes);
BENCHMARK (BM_Phase)->Apply (sizes);
BENCHMARK (BM_PhaseLibm)->Apply (sizes);

BENCHMARK_MAIN();
