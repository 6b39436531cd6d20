// The mark finder's direct correlation: 21 lags of an 80-value stretch (a 1 kHz voice at
// 44.1 kHz), each lag through its own toolkit call against all of them in one multi-lag call,
// at every level this processor runs. Items are lags.
#include "dsp/analysis/TvrfLibrary.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr int kCount = 80;
constexpr int kLags = 21;

struct Stretch
{
    std::vector<float> data = std::vector<float> (4 * kCount);
    const float* x() const { return data.data() + 1; }  // off a 16-byte boundary, as marks fall
    const float* y() const { return data.data() + 1 + kCount / 2; }
    Stretch()
    {
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::sin (0.14f * static_cast<float> (i));
    }
};

// Lags -10 .. 10: y moving back for the negative ones, x moving on for the others.
void BM_LagsOneCallEach (benchmark::State& state)
{
    tvrfSelectProcessorLevel (static_cast<int> (state.range (0)));
    const Stretch s;
    float out[kLags];
    for (auto _ : state)
    {
        for (int k = -(kLags / 2); k <= kLags / 2; ++k)
            tvrfDotProduct (s.x() + std::max (0, k), s.y() + std::max (0, -k), out + k + kLags / 2, kCount - std::abs (k));
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations() * kLags);
    tvrfSelectProcessorLevel (-1);
}

void BM_LagsInOneCall (benchmark::State& state)
{
    tvrfSelectProcessorLevel (static_cast<int> (state.range (0)));
    const Stretch s;
    float out[kLags];
    const int half = kLags / 2;
    for (auto _ : state)
    {
        tvrfDotProductLags (s.x(), s.y() + half, out, kCount - half, half, 0, -1, -1);
        tvrfDotProductLags (s.x(), s.y(), out + half, kCount, half + 1, 1, 0, 1);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations() * kLags);
    tvrfSelectProcessorLevel (-1);
}

void levels (benchmark::internal::Benchmark* b)
{
    for (int level : { tvrfLevelPortable, tvrfLevelSSE3, tvrfLevelSSE42, tvrfLevelAVX })
        b->Arg (level);
    b->ArgName ("level");
}
} // namespace

BENCHMARK (BM_LagsOneCallEach)->Apply (levels);
BENCHMARK (BM_LagsInOneCall)->Apply (levels);
BENCHMARK_MAIN();
