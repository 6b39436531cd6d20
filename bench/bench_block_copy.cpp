// Block copies of the SSE levels (vecCopy_sse4, vecCopy_sse2) against memcpy and the AVX
// level's vecCopy_avx, 64 bytes to 64 MiB, aligned source and destination. Reports bytes per
// second; from 1 MiB (sse4) and 512 KiB (sse2) the copies probe the cache and may stream.
#include "dsp/primitives/VectorMemory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace
{
using Copy = void (*) (const void*, void*, std::int32_t);

void run (benchmark::State& state, Copy copy)
{
    const auto bytes = static_cast<std::int32_t> (state.range (0));
    auto* src = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    auto* dst = static_cast<unsigned char*> (vecAlignedAlloc (bytes));
    std::memset (src, 1, static_cast<std::size_t> (bytes));
    std::memset (dst, 0, static_cast<std::size_t> (bytes));
    for (auto _ : state)
    {
        copy (src, dst, bytes);
        benchmark::DoNotOptimize (dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * bytes);
    vecAlignedFree (dst);
    vecAlignedFree (src);
}

void BM_CopySse4 (benchmark::State& state)
{
    run (state, [] (const void* s, void* d, std::int32_t n) { vecCopy_sse4 (s, d, n); });
}
void BM_CopySse2 (benchmark::State& state)
{
    run (state, [] (const void* s, void* d, std::int32_t n) { vecCopy_sse2 (s, d, n); });
}
void BM_CopyAvx (benchmark::State& state)
{
    run (state, [] (const void* s, void* d, std::int32_t n) { vecCopy_avx (s, d, n); });
}
void BM_Memcpy (benchmark::State& state)
{
    run (state, [] (const void* s, void* d, std::int32_t n) { std::memcpy (d, s, static_cast<std::size_t> (n)); });
}
} // namespace

BENCHMARK (BM_CopySse4)->RangeMultiplier (8)->Range (64, 64 << 20);
BENCHMARK (BM_CopySse2)->RangeMultiplier (8)->Range (64, 64 << 20);
BENCHMARK (BM_CopyAvx)->RangeMultiplier (8)->Range (64, 64 << 20);
BENCHMARK (BM_Memcpy)->RangeMultiplier (8)->Range (64, 64 << 20);

BENCHMARK_MAIN();
