// Shared by the FFT tests: the processor levels as rows of set-up and transform entry points,
// records, work areas and FFTW double-precision references (packed real spectra and complex
// DFTs), with the error measures their bounds are stated in.
#pragma once

#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse2/FftRealTransforms_sse2.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftRealTransforms_sse4.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/GuardedBuffer.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace fftrealtest
{
using testsupport::GuardedBuffer;

struct SpecDeleter
{
    void operator() (FftRealSpec* spec) const { fftRealFreeSpec (spec); }
};
using SpecPtr = std::unique_ptr<FftRealSpec, SpecDeleter>;

inline SpecPtr makeSpec (int order, int flag)
{
    FftRealSpec* spec = nullptr;
    EXPECT_EQ (fftRealInitSpec_avx (&spec, order, flag, 1), kPrimOk) << "order " << order;
    return SpecPtr (spec);
}

inline std::vector<float> randomSignal (std::size_t count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (count);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// The packed spectrum of x in double precision, from FFTW's r2c.
inline std::vector<double> referenceForward (const std::vector<float>& x)
{
    const int n = static_cast<int> (x.size());
    std::vector<double> in (x.begin(), x.end());
    std::vector<fftw_complex> out (static_cast<std::size_t> (n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d (n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<double> packed (x.size());
    packed[0] = out[0][0];
    if (n >= 2)
        packed[1] = out[static_cast<std::size_t> (n / 2)][0];
    for (int k = 1; k < n / 2; ++k)
    {
        packed[2 * static_cast<std::size_t> (k)] = out[static_cast<std::size_t> (k)][0];
        packed[2 * static_cast<std::size_t> (k) + 1] = out[static_cast<std::size_t> (k)][1];
    }
    return packed;
}

// N times the signal whose packed spectrum is given, from FFTW's c2r.
inline std::vector<double> referenceInverse (const std::vector<float>& packed)
{
    const int n = static_cast<int> (packed.size());
    std::vector<fftw_complex> in (static_cast<std::size_t> (n / 2 + 1));
    in[0][0] = packed[0];
    in[0][1] = 0;
    if (n >= 2)
    {
        in[static_cast<std::size_t> (n / 2)][0] = packed[1];
        in[static_cast<std::size_t> (n / 2)][1] = 0;
    }
    for (int k = 1; k < n / 2; ++k)
    {
        in[static_cast<std::size_t> (k)][0] = packed[2 * static_cast<std::size_t> (k)];
        in[static_cast<std::size_t> (k)][1] = packed[2 * static_cast<std::size_t> (k) + 1];
    }
    std::vector<double> out (packed.size());
    fftw_plan plan = fftw_plan_dft_c2r_1d (n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    return out;
}

struct Error
{
    double relativeRms;
    double maxRelative; // largest error over the largest reference magnitude
};

inline Error compare (const float* got, const std::vector<double>& want)
{
    double err = 0, ref = 0, maxErr = 0, maxRef = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        const double d = got[i] - want[i];
        err += d * d;
        ref += want[i] * want[i];
        maxErr = std::max (maxErr, std::abs (d));
        maxRef = std::max (maxRef, std::abs (want[i]));
    }
    return { std::sqrt (err / ref), maxErr / maxRef };
}

// A workspace of the size fftRealGetWorkSize reports, at a given byte offset from 32.
struct Work
{
    std::unique_ptr<GuardedBuffer> buffer;
    void* data = nullptr;

    Work (const FftRealSpec* spec, std::size_t offsetBytes = 0)
    {
        std::int32_t bytes = 0;
        EXPECT_EQ (fftRealGetWorkSize (spec, &bytes), kPrimOk);
        if (bytes > 0)
        {
            buffer = std::make_unique<GuardedBuffer> (static_cast<std::size_t> (bytes), 1, offsetBytes);
            data = buffer->data();
        }
    }
    bool guardsIntact() const { return buffer == nullptr || buffer->guardsIntact(); }
};

inline bool sameBits (const float* a, const float* b, std::size_t count)
{
    return std::memcmp (a, b, count * sizeof (float)) == 0;
}

using Transform = PrimStatus (*) (const float*, float*, const FftRealSpec*, void*);
inline const Transform kTransforms[2] = { &fftRealForward_avx, &fftRealInverse_avx };

// One processor level's real FFT.
struct FftLevel
{
    const char* name;
    int largestOrder; // SSE levels: the largest order of the radix method (the large method runs above it); avx: 29
    PrimStatus (*getSizes) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*);
    PrimStatus (*initSpec) (FftRealSpec**, std::int32_t, std::int32_t, std::int32_t);
    PrimStatus (*initTables) (FftRealSpec**, std::int32_t, std::int32_t, std::int32_t, void*, void*);
    Transform forward, inverse;

    Transform transform (bool inverseDirection) const { return inverseDirection ? inverse : forward; }
};

inline const std::vector<FftLevel>& fftLevels()
{
    static const std::vector<FftLevel> levels {
        { "avx", 29, fftRealGetSizes_avx, fftRealInitSpec_avx, fftRealInitTables_avx, fftRealForward_avx, fftRealInverse_avx },
        { "sse4", 18, fftRealGetSizes_sse4, fftRealInitSpec_sse4, fftRealInitTables_sse4, fftRealForward_sse4,
          fftRealInverse_sse4 },
        { "sse2", 17, fftRealGetSizes_sse2, fftRealInitSpec_sse2, fftRealInitTables_sse2, fftRealForward_sse2,
          fftRealInverse_sse2 },
    };
    return levels;
}

inline const FftLevel& fftLevelNamed (const char* name)
{
    for (const FftLevel& l : fftLevels())
        if (std::string (l.name) == name)
            return l;
    std::abort();
}

// The levels this run covers (CANTOREL_PRIM_LEVELS, or every level this processor runs).
inline std::vector<const FftLevel*> fftLevelsToRun()
{
    std::vector<const FftLevel*> run;
    for (const primtest::PrimLevel* l : primtest::levelsToRun())
        run.push_back (&fftLevelNamed (l->name));
    return run;
}

// Whether the named SSE level runs here; a test of one level's kernels skips otherwise.
inline bool levelRuns (const char* name)
{
    for (const FftLevel* l : fftLevelsToRun())
        if (std::string (l->name) == name)
            return true;
    return false;
}

inline SpecPtr makeSpec (const FftLevel& level, int order, int flag)
{
    FftRealSpec* spec = nullptr;
    EXPECT_EQ (level.initSpec (&spec, order, flag, 1), kPrimOk) << level.name << " order " << order;
    return SpecPtr (spec);
}

// Unnormalised complex DFT of n interleaved points in double precision (e^(+i) for the inverse).
inline std::vector<std::complex<double>> referenceDft (const float* x, std::size_t n, bool inverse)
{
    std::vector<fftw_complex> in (n), out (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        in[i][0] = x[2 * i];
        in[i][1] = x[2 * i + 1];
    }
    fftw_plan plan = fftw_plan_dft_1d (static_cast<int> (n), in.data(), out.data(), inverse ? FFTW_BACKWARD : FFTW_FORWARD,
                                       FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    std::vector<std::complex<double>> result (n);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = { out[i][0], out[i][1] };
    return result;
}

// Relative RMS error of interleaved complex results.
inline double relativeRms (const float* got, const std::vector<std::complex<double>>& want)
{
    double err = 0, ref = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        err += std::norm (std::complex<double> (got[2 * i], got[2 * i + 1]) - want[i]);
        ref += std::norm (want[i]);
    }
    return std::sqrt (err / ref);
}

// A heap whose every allocation fails; it counts the attempts.
struct FailingHeap
{
    int allocations = 0;
    static void* allocate (void* context, std::int32_t)
    {
        ++static_cast<FailingHeap*> (context)->allocations;
        return nullptr;
    }
    static void release (void*, void* block) { vecAlignedFree (block); }
};

} // namespace fftrealtest
