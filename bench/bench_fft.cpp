// Real FFT of the AVX level against single-precision FFTW (r2c / c2r planned with
// FFTW_MEASURE), forward and inverse, out of place, orders 6 to 16 with the data in cache.
// After the runs a table gives the time per transform of both and our time over FFTW's.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
void fillRandom (float* p, std::size_t count)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (std::size_t i = 0; i < count; ++i)
        p[i] = dist (rng);
}

int orderOf (std::int64_t n)
{
    int order = 0;
    while ((std::int64_t { 1 } << order) < n)
        ++order;
    return order;
}

// Our transforms: the record, its work area and both arrays made once per size.
struct Ours
{
    FftRealSpec* spec = nullptr;
    void* work = nullptr;
    float* src = nullptr;
    float* dst = nullptr;

    explicit Ours (std::int64_t n)
    {
        fftRealInitSpec_avx (&spec, orderOf (n), kFftNoScale, 1);
        std::int32_t workBytes = 0;
        fftRealGetWorkSize (spec, &workBytes);
        work = vecAlignedAlloc (workBytes);
        src = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> (4 * n)));
        dst = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> (4 * n)));
        fillRandom (src, static_cast<std::size_t> (n));
    }
    ~Ours()
    {
        vecAlignedFree (dst);
        vecAlignedFree (src);
        vecAlignedFree (work);
        fftRealFreeSpec (spec);
    }
};

void BM_RealFftForward (benchmark::State& state)
{
    Ours ours (state.range (0));
    for (auto _ : state)
    {
        fftRealForward_avx (ours.src, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

void BM_RealFftInverse (benchmark::State& state)
{
    Ours ours (state.range (0));
    for (auto _ : state)
    {
        fftRealInverse_avx (ours.src, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

// FFTW's out-of-place r2c and c2r. By default c2r overwrites its input, and run after run on
// the same array the values overflow; c2r is planned to preserve its input, which is also what
// our inverse promises. A run counts outputs that are not normal numbers (should be 0).
struct Fftw
{
    std::int64_t n;
    float* real = nullptr;
    fftwf_complex* spectrum = nullptr;
    fftwf_plan plan = nullptr;

    Fftw (std::int64_t size, bool inverse, unsigned inverseFlags = FFTW_MEASURE | FFTW_PRESERVE_INPUT) : n (size)
    {
        real = fftwf_alloc_real (static_cast<std::size_t> (n));
        spectrum = fftwf_alloc_complex (static_cast<std::size_t> (n / 2 + 1));
        const int len = static_cast<int> (n);
        plan = inverse ? fftwf_plan_dft_c2r_1d (len, spectrum, real, inverseFlags)
                       : fftwf_plan_dft_r2c_1d (len, real, spectrum, FFTW_MEASURE);
        fillRandom (real, static_cast<std::size_t> (n));
        fillRandom (reinterpret_cast<float*> (spectrum), static_cast<std::size_t> (n + 2));
    }
    ~Fftw()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (spectrum);
        fftwf_free (real);
    }
};

void BM_RealFftForward_fftw (benchmark::State& state)
{
    Fftw f (state.range (0), false);
    for (auto _ : state)
    {
        fftwf_execute (f.plan);
        benchmark::DoNotOptimize (f.spectrum);
        benchmark::ClobberMemory();
    }
}

void BM_RealFftInverse_fftw (benchmark::State& state)
{
    Fftw f (state.range (0), true);
    for (auto _ : state)
    {
        fftwf_execute (f.plan);
        benchmark::DoNotOptimize (f.real);
        benchmark::ClobberMemory();
    }
    std::int64_t abnormal = 0;
    for (std::int64_t i = 0; i < f.n; ++i)
        abnormal += (f.real[i] != 0.0f && ! std::isnormal (f.real[i])) ? 1 : 0;
    state.counters["abnormal"] = static_cast<double> (abnormal);
}

// c2r as planned by default (free to overwrite its input), fed a fresh copy of the spectrum
// before each run; the copy is timed with it, so this bounds FFTW's inverse from the other side.
void BM_RealFftInverse_fftwDestroyingInput (benchmark::State& state)
{
    Fftw f (state.range (0), true, FFTW_MEASURE);
    std::vector<float> spectrum (static_cast<std::size_t> (f.n + 2));
    fillRandom (spectrum.data(), spectrum.size());
    for (auto _ : state)
    {
        std::memcpy (f.spectrum, spectrum.data(), spectrum.size() * sizeof (float));
        fftwf_execute (f.plan);
        benchmark::DoNotOptimize (f.real);
        benchmark::ClobberMemory();
    }
}


// Prints the usual console output, then ours against FFTW's per direction and size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime() * nanosecondsPer (run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-8s %8s %12s %12s %8s %18s %8s\n", "dir", "N", "ours ns", "fftw ns", "ratio",
                     "fftw copy+c2r ns", "ratio");
        for (const char* dir : { "Forward", "Inverse" })
            for (std::int64_t n = 64; n <= 65536; n *= 2)
            {
                const std::string size = "/" + std::to_string (n);
                const std::string ours = std::string ("BM_RealFft") + dir + size;
                const std::string theirs = std::string ("BM_RealFft") + dir + "_fftw" + size;
                if (times.count (ours) == 0 || times.count (theirs) == 0)
                    continue;
                const std::string destroying = std::string ("BM_RealFft") + dir + "_fftwDestroyingInput" + size;
                std::printf ("%-8s %8lld %12.1f %12.1f %8.2f", dir, static_cast<long long> (n), times[ours], times[theirs],
                             times[ours] / times[theirs]);
                if (times.count (destroying) != 0)
                    std::printf (" %18.1f %8.2f", times[destroying], times[ours] / times[destroying]);
                std::printf ("\n");
            }
    }

private:
    static double nanosecondsPer (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1.0;
        }
    }

    std::map<std::string, double> times;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Ours and FFTW's side by side for each size, so that a change in machine load between
    // them is as small as it can be.
    for (std::int64_t n = 64; n <= 65536; n *= 2)
    {
        benchmark::RegisterBenchmark ("BM_RealFftForward", BM_RealFftForward)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftForward_fftw", BM_RealFftForward_fftw)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse", BM_RealFftInverse)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse_fftw", BM_RealFftInverse_fftw)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse_fftwDestroyingInput", BM_RealFftInverse_fftwDestroyingInput)->Arg (n);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
