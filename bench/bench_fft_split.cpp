// Complex FFT kernels on separate real and imaginary arrays, per level, forward and inverse,
// n = 64 to 262144 with the data in cache: the split kernels (Split), the level's interleaved
// kernel followed by a de-interleave into two arrays (InterleavedThenSplit), and single-precision
// FFTW's split-format complex DFT through the guru interface planned with FFTW_MEASURE
// (FftwSplit). Then the SSE4.2 two-level sequence (two decimated calls and one combine) for
// n = 8c, c = 64 to 131072, against FFTW's interleaved complex DFT of 8c (FftwComplex) and,
// up to 131072 points, the SSE4.2 interleaved radix kernel (Radix_sse4).
//
// Only one level: --benchmark_filter='_sse4/'
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRadixKernels_avx.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse2/FftSplitKernels_sse2.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftSplitKernels_sse4.h"
#include "dsp/primitives/sse4/FftTwoLevelKernels_sse4.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// Owns one buffer from vecAlignedAlloc with 64 spare bytes and fills its first floats values from
// a uniform distribution on [-1, 1) with a fixed seed, so buffers of equal size hold identical
// data on every run. Copying is deleted because the destructor frees p.
struct Aligned
{
    float* p;
    explicit Aligned (std::size_t floats) : p (static_cast<float*> (vecAlignedAlloc (static_cast<std::int32_t> (4 * floats + 64))))
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (std::size_t i = 0; i < floats; ++i)
            p[i] = dist (rng);
    }
    ~Aligned() { vecAlignedFree (p); }
    Aligned (const Aligned&) = delete;
    Aligned& operator= (const Aligned&) = delete;
};

// Smallest m with 2^m >= n; for the power-of-two sizes registered below it is exactly log2 n, e.g.
// 4096 gives 12.
int orderOf (std::int64_t n)
{
    int m = 0;
    while ((std::int64_t { 1 } << m) < n)
        ++m;
    return m;
}

using SineBuilder = float* (*) (std::int32_t, float*);
using TwiddleBuilder = float* (*) (std::int32_t, const float*, std::int32_t, float*);
using SplitKernel = void (*) (const float*, const float*, float*, float*, std::int32_t, const float*, const std::int32_t*, float*);
using InterleavedKernel = void (*) (const float*, float*, std::size_t, const float*, const std::int32_t*, float*);

// One instruction-set level: runs gates registration on the CPU, the kernel pairs are indexed by
// the inverse flag (0 forward, 1 inverse), and the two largest orders set the top of each kernel's
// registered range, e.g. 18 gives 262144 points.
struct Level
{
    const char* name;
    bool (*runs)();
    SineBuilder sine;
    TwiddleBuilder twiddles;
    SplitKernel split[2];
    InterleavedKernel interleaved[2];
    int largestSplitM, largestInterleavedM;
};

bool hasAvx() { return __builtin_cpu_supports ("avx"); }
bool hasSse41() { return __builtin_cpu_supports ("sse4.1"); }
// The sse2 level is gated on SSE3 support.
bool hasSse3() { return __builtin_cpu_supports ("sse3"); }

const Level kLevels[] = {
    { "avx", hasAvx, fftBuildSineTable_avx, fftBuildRadixTwiddles_avx,
      { fftComplexRadixForwardSplit_avx, fftComplexRadixInverseSplit_avx },
      { fftComplexRadixForward_avx, fftComplexRadixInverse_avx }, 18, 18 },
    { "sse4", hasSse41, fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4,
      { fftComplexRadixForwardSplit_sse4, fftComplexRadixInverseSplit_sse4 },
      { fftComplexRadixForward_sse4, fftComplexRadixInverse_sse4 }, 17, 17 },
    { "sse2", hasSse3, fftBuildSineTable_sse2, fftBuildRadixTwiddles_sse2,
      { fftComplexRadixForwardSplit_sse2, fftComplexRadixInverseSplit_sse2 },
      { fftComplexRadixForward_sse2, fftComplexRadixInverse_sse2 }, 18, 16 },
};

// The radix tables of complex order m (twiddles from the level's builder) and of reverse order
// reverseM.
struct Tables
{
    Aligned sine, tw, rev;
    // For m + 1 up to 10 the twiddles come from the static sine table of order 10; beyond that a
    // sine table of order m + 1 is built first, e.g. m = 12 builds order 13 into 8192 / 4 + 8 =
    // 2056 floats. The reverse table lives in a float buffer of 2^(reverseM - 2) + 8 elements read
    // back as int32, so reverseM must be at least 2.
    Tables (const Level& level, int m, int reverseM)
        : sine ((std::size_t { 1 } << (m + 1)) / 4 + 8), tw ((std::size_t { 2 } << m) + 8),
          rev ((std::size_t { 1 } << (reverseM - 2)) + 8)
    {
        const float* s = kFftStaticSineTable;
        int a = 10;
        if (m + 1 > 10)
        {
            level.sine (m + 1, sine.p);
            s = sine.p;
            a = m + 1;
        }
        level.twiddles (m, s, a, tw.p);
        fftBuildBitReverseTable (reverseM, reinterpret_cast<std::int32_t*> (rev.p));
    }
    const std::int32_t* reverse() const { return reinterpret_cast<const std::int32_t*> (rev.p); }
};

void split (benchmark::State& state, const Level* level, int inverse)
{
    const std::size_t n = static_cast<std::size_t> (state.range (0));
    // Twiddles and reverse table share the order of n here; only twoLevel gives them different
    // orders.
    const Tables t (*level, orderOf (state.range (0)), orderOf (state.range (0)));
    // The kernel takes the inputs as const, so each iteration transforms the same data; work gets
    // 2n floats.
    Aligned re (n), im (n), dre (n), dim (n), work (2 * n);
    for (auto _ : state)
    {
        level->split[inverse] (re.p, im.p, dre.p, dim.p, static_cast<std::int32_t> (n), t.tw.p, t.reverse(), work.p);
        // Marking the output and clobbering memory keeps the kernel's stores from being dropped as
        // unused.
        benchmark::DoNotOptimize (dre.p);
        benchmark::ClobberMemory();
    }
}

void interleavedThenSplit (benchmark::State& state, const Level* level, int inverse)
{
    const std::size_t n = static_cast<std::size_t> (state.range (0));
    const Tables t (*level, orderOf (state.range (0)), orderOf (state.range (0)));
    Aligned x (2 * n), y (2 * n), dre (n), dim (n), work (2 * n);
    for (auto _ : state)
    {
        // x and y hold n interleaved complex values (2n floats); the kernel writes y, and the
        // de-interleave below is timed with it.
        level->interleaved[inverse] (x.p, y.p, n, t.tw.p, t.reverse(), work.p);
        for (std::size_t i = 0; i < n; ++i)
        {
            // Even floats are real and odd ones imaginary, e.g. i = 3 takes y[6] and y[7].
            dre.p[i] = y.p[2 * i];
            dim.p[i] = y.p[2 * i + 1];
        }
        benchmark::DoNotOptimize (dre.p);
        benchmark::ClobberMemory();
    }
}

// FFTW's split format: the inverse is the forward with the real and imaginary arrays exchanged.
void fftwSplit (benchmark::State& state, int inverse)
{
    const int n = static_cast<int> (state.range (0));
    Aligned re (n), im (n), dre (n), dim (n);
    // One dimension of n points with unit input and output stride; rank 0 for the batch means a
    // single transform.
    fftwf_iodim dim1 { n, 1, 1 };
    // Planning with FFTW_MEASURE overwrites the arrays it plans on, so the inputs are filled
    // afterwards from a separate buffer.
    fftwf_plan plan = inverse ? fftwf_plan_guru_split_dft (1, &dim1, 0, nullptr, im.p, re.p, dim.p, dre.p, FFTW_MEASURE)
                              : fftwf_plan_guru_split_dft (1, &dim1, 0, nullptr, re.p, im.p, dre.p, dim.p, FFTW_MEASURE);
    Aligned fresh (n);
    for (int i = 0; i < n; ++i)
        re.p[i] = im.p[i] = fresh.p[i];
    for (auto _ : state)
    {
        fftwf_execute (plan);
        benchmark::DoNotOptimize (dre.p);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan (plan);
}

void twoLevel (benchmark::State& state, int inverse)
{
    // The range value is the full length 8c, so c = N / 8; e.g. N = 4096 gives c = 512 and m = 9,
    // twiddles of order 12 and a reverse table of order 9.
    const std::size_t c = static_cast<std::size_t> (state.range (0)) / 8;
    const int m = orderOf (static_cast<std::int64_t> (c));
    const Tables t (kLevels[1], m + 3, m);
    // x and S hold 8c complex values as 16c floats.
    Aligned x (16 * c), S (16 * c), work (8 * c);
    auto decimated = inverse ? fftComplexDecimatedInverse_sse4 : fftComplexDecimatedForward_sse4;
    auto combine = inverse ? fftComplexCombineRadix8Inverse_sse4 : fftComplexCombineRadix8Forward_sse4;
    for (auto _ : state)
    {
        // The first call reads from x and writes S from its start, the second reads from 8 floats
        // into x and writes S from float 8c on, the two using the same work buffer in turn;
        // combine then works in place on S with twiddles from tw.p + 2c - 8, e.g. 1016 floats in
        // for c = 512.
        decimated (x.p, S.p, c, t.tw.p, t.reverse(), work.p);
        decimated (x.p + 8, S.p + 8 * c, c, t.tw.p, t.reverse(), work.p);
        combine (S.p, S.p, c, c, t.tw.p + 2 * c - 8);
        benchmark::DoNotOptimize (S.p);
        benchmark::ClobberMemory();
    }
}

void fftwComplex (benchmark::State& state, int inverse)
{
    const int n = static_cast<int> (state.range (0));
    // fftwf_alloc_complex returns arrays aligned for FFTW's SIMD code and needs fftwf_free, done
    // after the plan is destroyed.
    auto* in = fftwf_alloc_complex (static_cast<std::size_t> (n));
    auto* out = fftwf_alloc_complex (static_cast<std::size_t> (n));
    fftwf_plan plan = fftwf_plan_dft_1d (n, in, out, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_MEASURE);
    // The random values are copied in after planning because measuring overwrites in.
    Aligned fresh (2 * static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        in[i][0] = fresh.p[2 * i];
        in[i][1] = fresh.p[2 * i + 1];
    }
    for (auto _ : state)
    {
        fftwf_execute (plan);
        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan (plan);
    fftwf_free (in);
    fftwf_free (out);
}

void radixSse4 (benchmark::State& state, int inverse)
{
    const std::size_t n = static_cast<std::size_t> (state.range (0));
    // kLevels[1] is the sse4 entry; its interleaved kernel is registered up to 131072 = 2^17, its
    // largest interleaved order.
    const Tables t (kLevels[1], orderOf (state.range (0)), orderOf (state.range (0)));
    Aligned x (2 * n), y (2 * n), work (2 * n);
    for (auto _ : state)
    {
        kLevels[1].interleaved[inverse] (x.p, y.p, n, t.tw.p, t.reverse(), work.p);
        benchmark::DoNotOptimize (y.p);
        benchmark::ClobberMemory();
    }
}

// Runs during static initialization, before the main from BENCHMARK_MAIN parses flags, so every
// benchmark exists when the filter is applied; the int only gives the lambda a place to run.
const int kRegistered = [] {
    const char* dir[2] = { "Forward", "Inverse" };
    // All forward registrations come before all inverse ones, which sets the run order.
    for (int inverse = 0; inverse < 2; ++inverse)
    {
        for (const Level& level : kLevels)
        {
            // Levels the CPU cannot run are skipped entirely; the FFTW benchmarks are registered
            // regardless.
            if (! level.runs())
                continue;
            const std::string tail = std::string (dir[inverse]) + "_" + level.name;
            benchmark::RegisterBenchmark (("Split" + tail).c_str(), split, &level, inverse)
                ->RangeMultiplier (2)->Range (64, std::int64_t { 1 } << level.largestSplitM);
            benchmark::RegisterBenchmark (("InterleavedThenSplit" + tail).c_str(), interleavedThenSplit, &level, inverse)
                ->RangeMultiplier (2)->Range (64, std::int64_t { 1 } << level.largestInterleavedM);
        }
        benchmark::RegisterBenchmark ((std::string ("FftwSplit") + dir[inverse]).c_str(), fftwSplit, inverse)
            ->RangeMultiplier (2)->Range (64, 262144);
        // The two-level sequence and the radix benchmark call SSE4 kernels only, so they need
        // SSE4.1.
        if (hasSse41())
        {
            benchmark::RegisterBenchmark ((std::string ("TwoLevel") + dir[inverse] + "_sse4").c_str(), twoLevel, inverse)
                ->RangeMultiplier (2)->Range (512, 1 << 20);
            benchmark::RegisterBenchmark ((std::string ("Radix") + dir[inverse] + "_sse4").c_str(), radixSse4, inverse)
                ->RangeMultiplier (2)->Range (512, 131072);
        }
        benchmark::RegisterBenchmark ((std::string ("FftwComplex") + dir[inverse]).c_str(), fftwComplex, inverse)
            ->RangeMultiplier (2)->Range (512, 1 << 20);
    }
    return 0;
}();
} // namespace

BENCHMARK_MAIN();
