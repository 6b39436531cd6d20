// Exponential, logarithm, complex magnitude and phase at every level (avx, sse4, sse2)
// against glibc's expf, logf, sqrtf and atan2f loops, 256 to 4M elements; the toolkit's sine
// and cosine (entry 32: the AVX primitive and the SSE body over each SSE level's
// large-argument routine) against sincosf with no block, one block in eight and every block
// large. Reported, not asserted.
#include "dsp/analysis/sse/TvrfKernels_sse.h"
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/VectorSinCos.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Marks the glibc reference loops noinline and turns off GCC's tree vectorizer for them, so each
// element costs one scalar library call and the compiler cannot widen or inline the baseline.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))

SCALAR void expLibm (float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = ::expf (x[i]);
}

SCALAR void lnLibm (float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = ::logf (x[i]);
}

SCALAR void magnitudeLibm (const float* x, float* m, int n)
{
    for (int i = 0; i < n; ++i)
        m[i] = ::sqrtf (x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
}

SCALAR void phaseLibm (const float* x, float* p, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = ::atan2f (x[2 * i + 1], x[2 * i]);
}

SCALAR void sinCosLibm (const float* x, float* s, float* c, int n)
{
    for (int i = 0; i < n; ++i)
        ::sincosf (x[i], s + i, c + i);
}

// One row per instruction-set level; the glibc row holds null pointers, and each benchmark falls
// back to the matching scalar loop when its pointer is null.
struct Level
{
    const char* name;
    PrimStatus (*exp) (float*, std::int32_t);
    PrimStatus (*ln) (float*, std::int32_t);
    PrimStatus (*magnitude) (const float*, float*, std::int32_t);
    PrimStatus (*phase) (const float*, float*, std::int32_t);
    // Sine and cosine have their own signature (int result, outputs first), so the rows point at
    // the adapters below rather than at the primitives.
    int (*sinCos) (float*, float*, const float*, int);
};

int sinCosAvx (float* s, float* c, const float* x, int n) { return vecSinCos_avx (x, s, c, n); }
// The SSE body with the SSE4 large-argument routine; the next adapter differs only in using the
// SSE2 one.
int sinCosSse4 (float* s, float* c, const float* x, int n) { return tvrfsse::sinCos (s, c, x, n, vecSinCosLargeArg_sse4); }
int sinCosSse2 (float* s, float* c, const float* x, int n) { return tvrfsse::sinCos (s, c, x, n, vecSinCosLargeArg_sse2); }

// Indexed by range(1): 0 avx, 1 sse4, 2 sse2, 3 glibc, matching the branches of levelRuns.
const Level kLevels[] = {
    { "avx", vecExp_avx, vecLn_avx, vecMagnitudeComplex_avx, vecPhaseComplex_avx, sinCosAvx },
    { "sse4", vecExp_sse4, vecLn_sse4, vecMagnitudeComplex_sse4, vecPhaseComplex_sse4, sinCosSse4 },
    { "sse2", vecExp_sse2, vecLn_sse2, vecMagnitudeComplex_sse2, vecPhaseComplex_sse2, sinCosSse2 },
    { "glibc", nullptr, nullptr, nullptr, nullptr, nullptr },
};

bool levelRuns (int level)
{
    // Level 2 runs only where the CPU reports sse3; level 3 always runs.
    return level == 0 ? __builtin_cpu_supports ("avx") : level == 1 ? __builtin_cpu_supports ("sse4.1") : level == 2 ? __builtin_cpu_supports ("sse3") : true;
}

// Aligned source (twice n floats, values in [lo, hi)), its copy to work on, and a destination.
struct Buffers
{
    Buffers (int count, float lo, float hi) : n (count)
    {
        // Each buffer holds 2 * n floats so the complex kernels can read n interleaved pairs; e.g.
        // n = 4M gives 4 * 2 * 4194304 = 33554432 bytes, within the int32 size the allocator
        // takes.
        const auto bytes = static_cast<std::int32_t> (sizeof (float) * 2 * static_cast<std::size_t> (n));
        src = static_cast<float*> (vecAlignedAlloc (bytes));
        work = static_cast<float*> (vecAlignedAlloc (bytes));
        dst = static_cast<float*> (vecAlignedAlloc (bytes));
        dst2 = static_cast<float*> (vecAlignedAlloc (bytes));
        // A fixed stride pattern gives every run the same inputs; e.g. with lo = -80 and hi = 80,
        // i = 2 gives 15838 % 10007 = 5831 and -80 + 160 * 0.5827, about 13.2.
        for (int i = 0; i < 2 * n; ++i)
            src[i] = lo + (hi - lo) * static_cast<float> ((i * 7919) % 10007) / 10007.0f;
    }
    ~Buffers()
    {
        vecAlignedFree (src);
        vecAlignedFree (work);
        vecAlignedFree (dst);
        vecAlignedFree (dst2);
    }
    // Copies only the first n floats, which is all the in-place exp and ln kernels touch.
    void reset() const { std::memcpy (work, src, sizeof (float) * static_cast<std::size_t> (n)); }
    int n;
    // dst2 is used only by the sine and cosine benchmark, for the cosines.
    float *src, *work, *dst, *dst2;
};

// Labels the run with its level before the availability check, so a skipped run still shows which
// level it was, and returns null when the CPU lacks that level.
const Level* start (benchmark::State& state)
{
    const int level = static_cast<int> (state.range (1));
    state.SetLabel (kLevels[level].name);
    if (! levelRuns (level))
    {
        state.SkipWithError ("level not available");
        return nullptr;
    }
    return &kLevels[level];
}

// In-place operations pay for a copy of the input per iteration, the glibc loops alike.
void BM_Exp (benchmark::State& state)
{
    const Level* L = start (state);
    if (L == nullptr)
        return;
    Buffers b (static_cast<int> (state.range (0)), -80.0f, 80.0f);
    for (auto _ : state)
    {
        b.reset();
        // The void cast gives both arms of the conditional the same type, since the kernels return
        // a status and the glibc loop returns nothing; the status is discarded.
        L->exp != nullptr ? (void) L->exp (b.work, b.n) : expLibm (b.work, b.n);
        // Makes the compiler treat all memory as read and written here, so the results of the call
        // count as used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * b.n);
}

void BM_Ln (benchmark::State& state)
{
    const Level* L = start (state);
    if (L == nullptr)
        return;
    // Inputs stay positive, from 1e-3 to 1e4, so every logarithm is finite.
    Buffers b (static_cast<int> (state.range (0)), 1e-3f, 1e4f);
    for (auto _ : state)
    {
        b.reset();
        L->ln != nullptr ? (void) L->ln (b.work, b.n) : lnLibm (b.work, b.n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * b.n);
}

void BM_Magnitude (benchmark::State& state)
{
    const Level* L = start (state);
    if (L == nullptr)
        return;
    // Not in place, so no reset: the kernel reads n interleaved pairs from src and writes n
    // results to dst.
    Buffers b (static_cast<int> (state.range (0)), -1000.0f, 1000.0f);
    for (auto _ : state)
    {
        L->magnitude != nullptr ? (void) L->magnitude (b.src, b.dst, b.n) : magnitudeLibm (b.src, b.dst, b.n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * b.n);
}

void BM_Phase (benchmark::State& state)
{
    const Level* L = start (state);
    if (L == nullptr)
        return;
    Buffers b (static_cast<int> (state.range (0)), -1000.0f, 1000.0f);
    for (auto _ : state)
    {
        L->phase != nullptr ? (void) L->phase (b.src, b.dst, b.n) : phaseLibm (b.src, b.dst, b.n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * b.n);
}

// range(2): 0 no large block, 1 one block in eight holds a large element, 2 every block does.
void BM_SinCos (benchmark::State& state)
{
    const Level* L = start (state);
    if (L == nullptr)
        return;
    Buffers b (static_cast<int> (state.range (0)), -3000.0f, 3000.0f);
    const long kind = state.range (2);
    state.SetLabel (std::string (L->name) + (kind == 0 ? ", no large block" : kind == 1 ? ", one block in eight large" : ", every block large"));
    // Walks blocks of eight elements and puts one large value at offset 5 of each chosen block;
    // with kind 1 only blocks 3, 11, 19 and so on are chosen, e.g. i = 24 is block 3 and sets
    // src[29] = 200024.
    for (int i = 0; i < b.n; i += 8)
        if (kind == 2 || (kind == 1 && (i / 8) % 8 == 3))
            b.src[i + 5] = 2e5f + static_cast<float> (i);
    for (auto _ : state)
    {
        // Sines go to dst and cosines to dst2 in both branches; only the argument order differs.
        L->sinCos != nullptr ? (void) L->sinCos (b.dst, b.dst2, b.src, b.n) : sinCosLibm (b.src, b.dst, b.dst2, b.n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * b.n);
}

void levels (benchmark::internal::Benchmark* b)
{
    // 5 sizes by 4 levels give 20 runs per benchmark, each with range(0) = n and range(1) = level.
    for (long n : { 256L, 4096L, 65536L, 1L << 20, 4L << 20 })
        for (long level : { 0L, 1L, 2L, 3L })
            b->Args ({ n, level });
}

void sinCosCases (benchmark::internal::Benchmark* b)
{
    // 3 sizes by 3 kinds by 4 levels give 36 runs; range(2) carries the kind.
    for (long n : { 256L, 65536L, 4L << 20 })
        for (long kind : { 0L, 1L, 2L })
            for (long level : { 0L, 1L, 2L, 3L })
                b->Args ({ n, level, kind });
}
} // namespace

BENCHMARK (BM_Exp)->Apply (levels);
BENCHMARK (BM_Ln)->Apply (levels);
BENCHMARK (BM_Magnitude)->Apply (levels);
BENCHMARK (BM_Phase)->Apply (levels);
BENCHMARK (BM_SinCos)->Apply (sinCosCases);

BENCHMARK_MAIN();
