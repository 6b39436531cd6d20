// Real FFT of the AVX level against single-precision FFTW (r2c / c2r), forward and inverse:
// out of place at orders 6 to 17 with the data in cache; out of place and in place at orders
// 18 to 24 (the large-order method from 20), and once each at orders 25 and 26. FFTW plans with
// FFTW_MEASURE up to order 22 and FFTW_ESTIMATE above, where measuring takes minutes. After the
// runs a table gives the time per transform of both and our time over FFTW's, then the time
// per N log2 N at order 22 against order 14, the step across the switch from the radix kernels
// to the large-order method (19 to 20), and out of place against in place from order 24.
//
// The level axis: the same forward and inverse runs at the SSE4.2 level (BM_RealFftForward_sse4)
// and the SSE2/SSE3 level (_sse2), orders 6 to 17, where the processor has them; a second
// table puts them beside the AVX level and FFTW, with the step from order 16 to 17 (where the
// SSE2/SSE3 level turns to an explicit bit reversal and the permuted kernel). The SSE levels
// also run orders 18 to 26, out of place and in place, with the steps across their switches
// to the large-order method.
//
// The in-cache runs alone: --benchmark_filter='/([0-9]{2,5}|131072)$'
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse2/FftRealTransforms_sse2.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftRealTransforms_sse4.h"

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

// One processor level's real FFT.
struct Level
{
    const char* suffix;
    PrimStatus (*initSpec) (FftRealSpec**, std::int32_t, std::int32_t, std::int32_t);
    PrimStatus (*forward) (const float*, float*, const FftRealSpec*, void*);
    PrimStatus (*inverse) (const float*, float*, const FftRealSpec*, void*);
};

const Level kAvx { "", fftRealInitSpec_avx, fftRealForward_avx, fftRealInverse_avx };
const Level kSse4 { "_sse4", fftRealInitSpec_sse4, fftRealForward_sse4, fftRealInverse_sse4 };
const Level kSse2 { "_sse2", fftRealInitSpec_sse2, fftRealForward_sse2, fftRealInverse_sse2 };

// Our transforms: the record, its work area and both arrays made once per size.
struct Ours
{
    FftRealSpec* spec = nullptr;
    void* work = nullptr;
    float* src = nullptr;
    float* dst = nullptr;

    explicit Ours (std::int64_t n, const Level& level = kAvx)
    {
        level.initSpec (&spec, orderOf (n), kFftNoScale, 1);
        std::int32_t workBytes = 0;
        fftRealGetWorkSize (spec, &workBytes);
        work = vecAlignedAlloc (workBytes);
        src = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> (4 * n)));
        dst = static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> (4 * n)));
        fillRandom (src, static_cast<std::size_t> (n));
        // Touched before the runs, so that no run pays for the first faults on its pages.
        std::memset (dst, 0, static_cast<std::size_t> (n) * sizeof (float));
        if (work != nullptr)
            std::memset (work, 0, static_cast<std::size_t> (workBytes));
    }
    ~Ours()
    {
        vecAlignedFree (dst);
        vecAlignedFree (src);
        vecAlignedFree (work);
        fftRealFreeSpec (spec);
    }
};

void realFftForward (benchmark::State& state, const Level& level)
{
    Ours ours (state.range (0), level);
    for (auto _ : state)
    {
        level.forward (ours.src, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

void realFftInverse (benchmark::State& state, const Level& level)
{
    Ours ours (state.range (0), level);
    for (auto _ : state)
    {
        level.inverse (ours.src, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

// In place: the input is copied back outside the timing before every run.
void realFftInPlace (benchmark::State& state, const Level& level, bool inverse)
{
    Ours ours (state.range (0), level);
    const std::size_t bytes = static_cast<std::size_t> (state.range (0)) * sizeof (float);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (ours.dst, ours.src, bytes);
        state.ResumeTiming();
        (inverse ? level.inverse : level.forward) (ours.dst, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

void BM_RealFftForward (benchmark::State& state) { realFftForward (state, kAvx); }
void BM_RealFftInverse (benchmark::State& state) { realFftInverse (state, kAvx); }

// FFTW's out-of-place r2c and c2r. By default c2r overwrites its input, and run after run on
// the same array the values overflow; c2r is planned to preserve its input, which is also what
// our inverse promises. A run counts outputs that are not normal numbers (should be 0).
struct Fftw
{
    std::int64_t n;
    float* real = nullptr;
    fftwf_complex* spectrum = nullptr;
    fftwf_plan plan = nullptr;

    static unsigned planning (std::int64_t size) { return size <= (std::int64_t { 1 } << 22) ? FFTW_MEASURE : FFTW_ESTIMATE; }

    Fftw (std::int64_t size, bool inverse) : Fftw (size, inverse, planning (size) | FFTW_PRESERVE_INPUT) {}
    Fftw (std::int64_t size, bool inverse, unsigned inverseFlags) : n (size)
    {
        real = fftwf_alloc_real (static_cast<std::size_t> (n));
        spectrum = fftwf_alloc_complex (static_cast<std::size_t> (n / 2 + 1));
        const int len = static_cast<int> (n);
        plan = inverse ? fftwf_plan_dft_c2r_1d (len, spectrum, real, inverseFlags)
                       : fftwf_plan_dft_r2c_1d (len, real, spectrum, planning (size));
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
    Fftw f (state.range (0), true, Fftw::planning (state.range (0)));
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


// In place, ours and FFTW's (r2c into its own N + 2 floats). An in-place transform consumes
// its input, so a fresh copy goes in before each run with the clock stopped.
void BM_RealFftForwardInPlace (benchmark::State& state)
{
    Ours ours (state.range (0));
    const std::size_t bytes = static_cast<std::size_t> (state.range (0)) * sizeof (float);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (ours.dst, ours.src, bytes);
        state.ResumeTiming();
        fftRealForward_avx (ours.dst, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

void BM_RealFftInverseInPlace (benchmark::State& state)
{
    Ours ours (state.range (0));
    const std::size_t bytes = static_cast<std::size_t> (state.range (0)) * sizeof (float);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (ours.dst, ours.src, bytes);
        state.ResumeTiming();
        fftRealInverse_avx (ours.dst, ours.dst, ours.spec, ours.work);
        benchmark::DoNotOptimize (ours.dst);
        benchmark::ClobberMemory();
    }
}

struct FftwInPlace
{
    std::int64_t n;
    float* data = nullptr;
    std::vector<float> fresh;
    fftwf_plan plan = nullptr;

    FftwInPlace (std::int64_t size, bool inverse) : n (size), fresh (static_cast<std::size_t> (size + 2))
    {
        data = fftwf_alloc_real (static_cast<std::size_t> (n + 2));
        auto* spectrum = reinterpret_cast<fftwf_complex*> (data);
        const int len = static_cast<int> (n);
        const unsigned flags = Fftw::planning (size);
        plan = inverse ? fftwf_plan_dft_c2r_1d (len, spectrum, data, flags) : fftwf_plan_dft_r2c_1d (len, data, spectrum, flags);
        fillRandom (fresh.data(), fresh.size());
    }
    ~FftwInPlace()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (data);
    }
};

void runFftwInPlace (benchmark::State& state, bool inverse)
{
    FftwInPlace f (state.range (0), inverse);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (f.data, f.fresh.data(), f.fresh.size() * sizeof (float));
        state.ResumeTiming();
        fftwf_execute (f.plan);
        benchmark::DoNotOptimize (f.data);
        benchmark::ClobberMemory();
    }
}

void BM_RealFftForwardInPlace_fftw (benchmark::State& state) { runFftwInPlace (state, false); }
void BM_RealFftInverseInPlace_fftw (benchmark::State& state) { runFftwInPlace (state, true); }

// Prints the usual console output, then ours against FFTW's per direction and size.
constexpr std::int64_t kLargestSize = std::int64_t { 1 } << 26;

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
            {
                times[run.benchmark_name()] = run.GetAdjustedRealTime() * nanosecondsPer (run.time_unit);
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime() * nanosecondsPer (run.time_unit);
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Real time; the CPU-time ratio beside it is the steadier figure on a loaded machine.
        std::printf ("\n%-16s %10s %14s %14s %8s %9s %18s %8s\n", "dir", "N", "ours ns", "fftw ns", "ratio", "cpu ratio",
                     "fftw copy+c2r ns", "ratio");
        for (const char* dir : { "Forward", "Inverse", "ForwardInPlace", "InverseInPlace" })
            for (std::int64_t n = 64; n <= kLargestSize; n *= 2)
            {
                const std::string size = "/" + std::to_string (n);
                const std::string ours = find (std::string ("BM_RealFft") + dir + size);
                const std::string theirs = find (std::string ("BM_RealFft") + dir + "_fftw" + size);
                if (ours.empty() || theirs.empty())
                    continue;
                const std::string destroying = find (std::string ("BM_RealFft") + dir + "_fftwDestroyingInput" + size);
                std::printf ("%-16s %10lld %14.1f %14.1f %8.2f %9.2f", dir, static_cast<long long> (n), times[ours],
                             times[theirs], times[ours] / times[theirs], cpuTimes[ours] / cpuTimes[theirs]);
                if (! destroying.empty())
                    std::printf (" %18.1f %8.2f", times[destroying], times[ours] / times[destroying]);
                std::printf ("\n");
            }

        printLevelTable();

        for (bool cpu : { false, true })
        {
            const char* clock = cpu ? "cpu" : "real";
            std::printf ("\nours, ns / (N log2 N), %s time:\n", clock);
            for (const char* dir : { "Forward", "Inverse" })
            {
                const double t14 = perNLogN (dir, 14, cpu), t19 = perNLogN (dir, 19, cpu);
                const double t20 = perNLogN (dir, 20, cpu), t22 = perNLogN (dir, 22, cpu);
                if (t14 > 0 && t22 > 0)
                    std::printf ("%-8s order 14 %.3f, order 22 %.3f: 22 over 14 %.2f\n", dir, t14, t22, t22 / t14);
                if (t19 > 0 && t20 > 0)
                    std::printf ("%-8s order 19 %.3f, order 20 %.3f: 20 over 19 %.2f (time 20 over 19: %.2f)\n", dir, t19, t20,
                                 t20 / t19, timeOf (dir, 20, cpu) / timeOf (dir, 19, cpu));
            }
            std::printf ("ours, out of place over in place, %s time:\n", clock);
            for (const char* dir : { "Forward", "Inverse" })
                for (int order = 24; order <= 26; ++order)
                {
                    const double out = timeOf (dir, order, cpu);
                    const double in = timeOf ((std::string (dir) + "InPlace").c_str(), order, cpu);
                    if (out > 0 && in > 0)
                        std::printf ("%-8s order %d: %.1f / %.1f ns = %.2f\n", dir, order, out, in, out / in);
                }
        }
    }

private:
    // The SSE levels beside the AVX level and FFTW, orders 6 to 17 (real time; CPU-time ratios
    // in brackets), then the step from order 16 to 17 per level.
    void printLevelTable() const
    {
        std::printf ("\n%-8s %7s %10s %10s %10s %10s %15s %15s %15s %15s\n", "dir", "N", "sse4 ns", "sse2 ns", "avx ns",
                     "fftw ns", "sse4/fftw", "sse2/fftw", "sse4/avx", "sse2/avx");
        for (const char* dir : { "Forward", "Inverse", "ForwardInPlace", "InverseInPlace" })
            for (int order = 6; order <= 26; ++order)
            {
                const std::string base = dir;
                const double sse4 = timeOf ((base + "_sse4").c_str(), order), sse2 = timeOf ((base + "_sse2").c_str(), order);
                const double avx = timeOf (base.c_str(), order), fftw = timeOf ((base + "_fftw").c_str(), order);
                if (sse4 <= 0 && sse2 <= 0)
                    continue;
                auto ratio = [&] (const char* a, const char* b, double ta, double tb) {
                    char text[32] = "-";
                    if (ta > 0 && tb > 0)
                        std::snprintf (text, sizeof text, "%.2f (%.2f)", ta / tb,
                                       timeOf ((base + a).c_str(), order, true) / timeOf ((base + b).c_str(), order, true));
                    return std::string (text);
                };
                std::printf ("%-8s %7lld %10.1f %10.1f %10.1f %10.1f %15s %15s %15s %15s\n", dir,
                             static_cast<long long> (std::int64_t { 1 } << order), sse4, sse2, avx, fftw,
                             ratio ("_sse4", "_fftw", sse4, fftw).c_str(), ratio ("_sse2", "_fftw", sse2, fftw).c_str(),
                             ratio ("_sse4", "", sse4, avx).c_str(), ratio ("_sse2", "", sse2, avx).c_str());
            }
        std::printf ("\nstep from order 16 to 17 (time 17 over 16; per N log2 N in brackets):\n");
        for (const char* dir : { "Forward", "Inverse" })
            for (const char* level : { "_sse2", "_sse4", "", "_fftw" })
            {
                const std::string name = std::string (dir) + level;
                const double t16 = timeOf (name.c_str(), 16), t17 = timeOf (name.c_str(), 17);
                if (t16 > 0 && t17 > 0)
                    std::printf ("%-8s %-6s %.2f (%.2f)\n", dir, *level ? level + 1 : "avx", t17 / t16,
                                 perNLogN (name.c_str(), 17) / perNLogN (name.c_str(), 16));
            }
        // The SSE levels' switches to the large-order method, and its cost per N log2 N at
        // order 22 against the in-cache order 14.
        std::printf ("\nSSE levels: time across each method switch (per N log2 N in brackets), 22 over 14:\n");
        for (const char* dir : { "Forward", "Inverse" })
            for (const char* level : { "_sse4", "_sse2" })
            {
                const std::string name = std::string (dir) + level;
                const bool sse4 = std::string (level) == "_sse4";
                for (int order = sse4 ? 18 : 16; order <= (sse4 ? 18 : 17); ++order)
                {
                    const double a = timeOf (name.c_str(), order), b = timeOf (name.c_str(), order + 1);
                    if (a > 0 && b > 0)
                        std::printf ("%-8s %-5s %d to %d: %.2f (%.2f)\n", dir, level + 1, order, order + 1, b / a,
                                     perNLogN (name.c_str(), order + 1) / perNLogN (name.c_str(), order));
                }
                const double t14 = perNLogN (name.c_str(), 14), t22 = perNLogN (name.c_str(), 22);
                if (t14 > 0 && t22 > 0)
                    std::printf ("%-8s %-5s order 14 %.3f, order 22 %.3f ns: %.2f\n", dir, level + 1, t14, t22, t22 / t14);
            }
    }

    // The recorded name of a benchmark (runs with a fixed iteration count carry a suffix).
    std::string find (const std::string& name) const
    {
        if (times.count (name) != 0)
            return name;
        for (const auto& entry : times)
            if (entry.first.rfind (name + "/", 0) == 0)
                return entry.first;
        return {};
    }

    double timeOf (const char* dir, int order, bool cpu = false) const
    {
        const std::string name = find (std::string ("BM_RealFft") + dir + "/" + std::to_string (std::int64_t { 1 } << order));
        return name.empty() ? 0.0 : (cpu ? cpuTimes : times).at (name);
    }

    double perNLogN (const char* dir, int order, bool cpu = false) const
    {
        return timeOf (dir, order, cpu) / (static_cast<double> (std::int64_t { 1 } << order) * order);
    }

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

    std::map<std::string, double> times, cpuTimes;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Ours and FFTW's side by side for each size, so that a change in machine load between
    // them is as small as it can be.
    const bool hasSse4 = __builtin_cpu_supports ("sse4.1"), hasSse3 = __builtin_cpu_supports ("sse3");
    for (std::int64_t n = 64; n <= 131072; n *= 2)
    {
        if (hasSse4)
        {
            benchmark::RegisterBenchmark ("BM_RealFftForward_sse4", realFftForward, kSse4)->Arg (n);
            benchmark::RegisterBenchmark ("BM_RealFftInverse_sse4", realFftInverse, kSse4)->Arg (n);
        }
        if (hasSse3)
        {
            benchmark::RegisterBenchmark ("BM_RealFftForward_sse2", realFftForward, kSse2)->Arg (n);
            benchmark::RegisterBenchmark ("BM_RealFftInverse_sse2", realFftInverse, kSse2)->Arg (n);
        }
        benchmark::RegisterBenchmark ("BM_RealFftForward", BM_RealFftForward)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftForward_fftw", BM_RealFftForward_fftw)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse", BM_RealFftInverse)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse_fftw", BM_RealFftInverse_fftw)->Arg (n);
        benchmark::RegisterBenchmark ("BM_RealFftInverse_fftwDestroyingInput", BM_RealFftInverse_fftwDestroyingInput)->Arg (n);
    }
    // The large sizes: out of place and in place; orders 25 and 26 run once.
    for (int order = 18; order <= 26; ++order)
    {
        const std::int64_t n = std::int64_t { 1 } << order;
        const struct
        {
            const char* name;
            void (*fn) (benchmark::State&);
        } runs[] = {
            { "BM_RealFftForward", BM_RealFftForward },
            { "BM_RealFftForward_fftw", BM_RealFftForward_fftw },
            { "BM_RealFftForwardInPlace", BM_RealFftForwardInPlace },
            { "BM_RealFftForwardInPlace_fftw", BM_RealFftForwardInPlace_fftw },
            { "BM_RealFftInverse", BM_RealFftInverse },
            { "BM_RealFftInverse_fftw", BM_RealFftInverse_fftw },
            { "BM_RealFftInverseInPlace", BM_RealFftInverseInPlace },
            { "BM_RealFftInverseInPlace_fftw", BM_RealFftInverseInPlace_fftw },
        };
        for (const auto& run : runs)
        {
            auto* b = benchmark::RegisterBenchmark (run.name, run.fn)->Arg (n)->Unit (benchmark::kMillisecond);
            if (order >= 25)
                b->Iterations (1);
        }
    }
    // The SSE levels' large orders (their large-order method from 19 at SSE4.2, from 18 at
    // SSE2/SSE3), out of place and in place; orders 25 and 26 once.
    for (int order = 18; order <= 26; ++order)
    {
        const std::int64_t n = std::int64_t { 1 } << order;
        for (const Level* level : { &kSse4, &kSse2 })
        {
            if ((level == &kSse4 && ! hasSse4) || (level == &kSse2 && ! hasSse3))
                continue;
            const std::string suffix = level->suffix;
            benchmark::internal::Benchmark* runs[] = {
                benchmark::RegisterBenchmark (("BM_RealFftForward" + suffix).c_str(), realFftForward, *level),
                benchmark::RegisterBenchmark (("BM_RealFftInverse" + suffix).c_str(), realFftInverse, *level),
                benchmark::RegisterBenchmark (("BM_RealFftForwardInPlace" + suffix).c_str(), realFftInPlace, *level, false),
                benchmark::RegisterBenchmark (("BM_RealFftInverseInPlace" + suffix).c_str(), realFftInPlace, *level, true),
            };
            for (auto* b : runs)
            {
                b->Arg (n)->Unit (benchmark::kMillisecond);
                if (order >= 25)
                    b->Iterations (1);
            }
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
