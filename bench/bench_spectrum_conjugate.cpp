// The product of a spectrum with another's conjugate: the correlator's former way (copy the
// spectrum it keeps, conjugate the copy, multiply) against the one-pass operation, per level.
#include "dsp/primitives/VectorComplex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using SpectrumOp = PrimStatus (*) (const float*, float*, std::int32_t);

// One row per instruction-set level: a CPU check and the plain and conjugate packed-spectrum
// products of that level.
struct Level
{
    const char* name;
    bool (*runsHere)();
    SpectrumOp product, conjProduct;
};

// Indexed by range(0); the sse2 row runs only where the CPU reports sse3.
const Level kLevels[] = {
    { "avx", [] { return __builtin_cpu_supports ("avx") != 0; }, vecMultiplyPackedSpectrum_avx, vecMultiplyConjPackedSpectrum_avx },
    { "sse4", [] { return __builtin_cpu_supports ("sse4.1") != 0; }, vecMultiplyPackedSpectrum_sse4, vecMultiplyConjPackedSpectrum_sse4 },
    { "sse2", [] { return __builtin_cpu_supports ("sse3") != 0; }, vecMultiplyPackedSpectrum_sse2, vecMultiplyConjPackedSpectrum_sse2 },
};

// Deterministic test data, sin(phase + 0.37 i), so the two phases below give two different spectra
// of n floats.
std::vector<float> spectrum (std::size_t n, float phase)
{
    std::vector<float> v (n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin (phase + 0.37f * static_cast<float> (i));
    return v;
}

// range(0): level index; range(1): floats in the spectrum.
void BM_ConjugateProductCopyFirst (benchmark::State& state)
{
    const Level& L = kLevels[state.range (0)];
    if (! L.runsHere())
    {
        state.SkipWithError ("level not available");
        return;
    }
    const auto n = static_cast<std::size_t> (state.range (1));
    const auto y = spectrum (n, 0.5f), x0 = spectrum (n, 1.5f);
    // x starts as a copy of x0 and is the in-place destination of the product in every iteration.
    std::vector<float> x = x0, kept (n), conj (n);
    for (auto _ : state)
    {
        std::memcpy (conj.data(), y.data(), n * sizeof (float));
        std::memcpy (kept.data(), conj.data(), n * sizeof (float));
        // Negates every odd float from index 3 on and leaves floats 0 and 1 as they are; e.g. for
        // n = 8 it flips floats 3, 5 and 7.
        for (std::size_t i = 3; i < n; i += 2)
            conj[i] = -conj[i];
        L.product (conj.data(), x.data(), static_cast<std::int32_t> (n));
        benchmark::DoNotOptimize (x.data());
        // Keeps the copy into kept from being removed as unused.
        benchmark::DoNotOptimize (kept.data());
    }
    state.SetLabel (L.name);
    // Counts one spectrum's bytes per iteration; e.g. n = 1024 gives 4096 bytes.
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * static_cast<std::int64_t> (n * sizeof (float)));
}

void BM_ConjugateProductFused (benchmark::State& state)
{
    const Level& L = kLevels[state.range (0)];
    if (! L.runsHere())
    {
        state.SkipWithError ("level not available");
        return;
    }
    const auto n = static_cast<std::size_t> (state.range (1));
    const auto y = spectrum (n, 0.5f), x0 = spectrum (n, 1.5f);
    std::vector<float> x = x0, kept (n);
    for (auto _ : state)
    {
        // The same first copy as above stands for the transform's output landing in place.
        std::memcpy (kept.data(), y.data(), n * sizeof (float));
        // The one-pass operation on kept and x, in place of the second copy, the sign loop and the
        // product above.
        L.conjProduct (kept.data(), x.data(), static_cast<std::int32_t> (n));
        benchmark::DoNotOptimize (x.data());
        benchmark::DoNotOptimize (kept.data());
    }
    state.SetLabel (L.name);
    state.SetBytesProcessed (static_cast<std::int64_t> (state.iterations()) * static_cast<std::int64_t> (n * sizeof (float)));
}
} // namespace

// 3 levels by 3 sizes make 9 runs each, with range(0) the level and range(1) the float count.
BENCHMARK (BM_ConjugateProductCopyFirst)->ArgsProduct ({ { 0, 1, 2 }, { 1024, 8192, 65536 } });
BENCHMARK (BM_ConjugateProductFused)->ArgsProduct ({ { 0, 1, 2 }, { 1024, 8192, 65536 } });

BENCHMARK_MAIN();
