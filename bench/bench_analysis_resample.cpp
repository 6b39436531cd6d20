// The melody analysis's resampler on its own: ten seconds of noise converted to the tracker's
// 11025 Hz, fed one hop (128 outputs) at a time as the tracker asks for it. Items are outputs.
#include "dsp/analysis/CResampleBase.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double kTrackerRate = 11025.0;

void BM_ResampleToTracker (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const auto frames = static_cast<std::size_t> (10 * rate);
    std::vector<float> input (frames + 16384);
    std::uint32_t seed = 1;
    for (float& s : input)
    {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float> (static_cast<std::int32_t> (seed) / 4294967296.0);
    }
    CResampleBase* resampler = nullptr;
    if (createResampler (&resampler, 3, 16384, 1, CResampleBase::floatSamples) != tvrfOk)
    {
        state.SkipWithError ("no resampler");
        return;
    }
    std::vector<float> output (4096);
    std::int64_t made = 0;
    for (auto _ : state)
    {
        resampler->reset();
        for (std::size_t at = 0; at < frames;)
        {
            const int n = resampler->neededInput (128, rate, kTrackerRate);
            made += resampler->process (input.data() + at, output.data(), rate, kTrackerRate, 1, n);
            at += static_cast<std::size_t> (n);
        }
        benchmark::DoNotOptimize (output.data());
    }
    state.SetItemsProcessed (made);
    destroyResampler (&resampler);
}
BENCHMARK (BM_ResampleToTracker)->ArgName ("rate")->Arg (44100)->Arg (48000)->Arg (96000)->Arg (47999)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
