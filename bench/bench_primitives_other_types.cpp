// Logarithms and complex magnitudes of other element types at every level (avx, sse4, sse2),
// 256 to 4M elements, against glibc's log and logf, a scalar logf·M loop for the scaled
// integer logarithms, hypot and hypotf, and scalar integer magnitude loops. The AVX level has
// no float out-of-place logarithm and no float, double or 32-bit magnitude: those rows are
// skipped there. Reported, not asserted.
#include "dsp/primitives/avx/OtherTypesKernels_avx.h"
#include "dsp/primitives/sse2/OtherTypesKernels_sse2.h"
#include "dsp/primitives/sse4/OtherTypesKernels_sse4.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// SCALAR keeps each reference loop a separate, non-inlined call and stops GCC from vectorising it,
// so the glibc and scalar rows run one element per step.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))

SCALAR void lnLibm (const double* x, double* y, int n)
{
    for (int i = 0; i < n; ++i)
        y[i] = ::log (x[i]);
}

SCALAR void lnfLibm (const float* x, float* y, int n)
{
    for (int i = 0; i < n; ++i)
        y[i] = ::logf (x[i]);
}

// Returns lrintf(logf(x)·m) for positive x and INT32_MIN for zero or negative x. Example: x = 1000
// and m = 1000 give ln 1000 ≈ 6.9078, then 6907.76, which rounds to 6908.
SCALAR void lnScaledLibm (const std::int32_t* x, std::int32_t* y, int n, float m)
{
    for (int i = 0; i < n; ++i)
        y[i] = x[i] > 0 ? static_cast<std::int32_t> (::lrintf (::logf (static_cast<float> (x[i])) * m)) : INT32_MIN;
}

// The result is clamped from above at 32767 by fmin, and non-positive input gives INT16_MIN. The
// caller passes m = 1024 = 2^10, while the kernels get −10. Example: x = 32000, the largest value
// in Data, gives ln ≈ 10.37 and about 10622, so the clamp is not reached with this data.
SCALAR void lnScaled16Libm (const std::int16_t* x, std::int16_t* y, int n, float m)
{
    for (int i = 0; i < n; ++i)
        y[i] = x[i] > 0 ? static_cast<std::int16_t> (std::fmin (32767.0f, ::lrintf (::logf (x[i]) * m))) : INT16_MIN;
}

// Reads interleaved re, im pairs, so x holds 2n doubles for n outputs.
SCALAR void hypotLibm (const double* x, double* y, int n)
{
    for (int i = 0; i < n; ++i)
        y[i] = ::hypot (x[2 * i], x[2 * i + 1]);
}

// Split layout: real and imaginary parts come from two separate arrays of n floats each.
SCALAR void hypotfLibm (const float* re, const float* im, float* y, int n)
{
    for (int i = 0; i < n; ++i)
        y[i] = ::hypotf (re[i], im[i]);
}

SCALAR void magnitude16Scalar (const std::int16_t* x, std::int16_t* y, int n, int s)
{
    for (int i = 0; i < n; ++i)
    {
        // The sum of squares is formed in int32. With Data's components in 1..32000 it peaks at
        // 2·32000² = 2,048,000,000, which is below 2^31.
        const std::int32_t re = x[2 * i], im = x[2 * i + 1];
        // ldexp(1, −s) is 2^−s, so s = 1 halves the magnitude. Example: (3, 4) gives 5·0.5 = 2.5,
        // and nearbyint in the default rounding mode gives 2.
        const double v = std::sqrt (static_cast<double> (re * re + im * im)) * std::ldexp (1.0, -s);
        y[i] = static_cast<std::int16_t> (std::fmin (32767.0, std::nearbyint (v)));
    }
}

SCALAR void magnitude32Scalar (const std::int32_t* x, std::int32_t* y, int n, int s)
{
    for (int i = 0; i < n; ++i)
    {
        // The components are converted to double before squaring, so products of values up to
        // 2·10^9 stay out of integer arithmetic. fmin then caps the result at INT32_MAX before the
        // cast.
        const double re = x[2 * i], im = x[2 * i + 1];
        y[i] = static_cast<std::int32_t> (std::fmin (2147483647.0, std::nearbyint (std::sqrt (re * re + im * im) * std::ldexp (1.0, -s))));
    }
}

// Level 0 needs AVX and level 1 needs SSE4.1. Level 2, labelled sse2, is gated on SSE3, and level
// 3 is the scalar reference, which always runs.
bool levelRuns (int level)
{
    return level == 0 ? __builtin_cpu_supports ("avx") : level == 1 ? __builtin_cpu_supports ("sse4.1") : level == 2 ? __builtin_cpu_supports ("sse3") : true;
}

const char* levelName (int level) { return level == 0 ? "avx" : level == 1 ? "sse4" : level == 2 ? "sse2" : "scalar"; }

// Positive inputs over a wide range, touched once before timing.
struct Data
{
    // Inputs hold 2n values, so interleaved complex rows see n pairs and split rows use the first
    // n as real parts and the next n as imaginary parts. Outputs hold n values. Scratch is 32 + 8n
    // + 16 bytes, which leaves slack for the 16-byte alignment done in work().
    explicit Data (std::size_t n) : d (2 * n), f (2 * n), i32 (2 * n), i16 (2 * n), od (n), of (n), o32 (n), o16 (n), scratch (32 + 8 * n + 16)
    {
        for (std::size_t k = 0; k < 2 * n; ++k)
        {
            // Values run from 0.37 to 0.37 + 9972·13.1 = 130,633.57 and repeat every 9973
            // elements. All are positive, so the logarithms stay finite.
            d[k] = 0.37 + static_cast<double> (k % 9973) * 13.1;
            f[k] = static_cast<float> (d[k]);
            // The multiplicative hash is reduced modulo 2·10^9, plus 1, which gives 1..2·10^9. No
            // value reaches the x ≤ 0 branch of the scaled logarithm.
            i32[k] = static_cast<std::int32_t> (1 + (k * 2654435761u) % 2000000000u);
            i16[k] = static_cast<std::int16_t> (1 + (k * 40503u) % 32000u);
        }
        // The zero fill writes every output page here, outside the timed loop.
        std::memset (od.data(), 0, od.size() * sizeof (double));
        std::memset (of.data(), 0, of.size() * sizeof (float));
        std::memset (o32.data(), 0, o32.size() * sizeof (std::int32_t));
        std::memset (o16.data(), 0, o16.size() * sizeof (std::int16_t));
    }
    // Rounds the scratch pointer up to the next 16-byte boundary. An address ending in 9 skips
    // (16−9)%16 = 7 bytes, and an aligned one skips (16−0)%16 = 0. At most 15 bytes are lost from
    // the 48-byte slack.
    void* work() { return scratch.data() + (16 - reinterpret_cast<std::uintptr_t> (scratch.data()) % 16) % 16; }
    std::vector<double> d;
    std::vector<float> f;
    std::vector<std::int32_t> i32;
    std::vector<std::int16_t> i16;
    std::vector<double> od;
    std::vector<float> of;
    std::vector<std::int32_t> o32;
    std::vector<std::int16_t> o16;
    std::vector<unsigned char> scratch;
};

// Each benchmark supplies a body that returns false when its level has no kernel. run uses that to
// skip rows before timing.
template <typename Body>
void run (benchmark::State& state, Body body)
{
    const auto n = static_cast<std::size_t> (state.range (0));
    const int level = static_cast<int> (state.range (1));
    if (! levelRuns (level))
    {
        state.SkipWithError ("level does not run here");
        return;
    }
    Data data (n);
    const int ni = static_cast<int> (n);
    // This untimed first call both probes whether the kernel exists and warms the caches and
    // output pages for the timed loop.
    if (! body (level, data, ni))
    {
        state.SkipWithError ("no such kernel at this level");
        return;
    }
    for (auto _ : state)
    {
        body (level, data, ni);
        benchmark::ClobberMemory();
    }
    // Items are elements (complex pairs for the magnitude rows), so the reported rate compares
    // levels per element.
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations()) * ni);
    state.SetLabel (levelName (level));
}

void LnDouble (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        if (level == 0)
            vecLnDouble_avx (x.d.data(), x.od.data(), n);
        else if (level == 1)
            vecLnDoubleKernel_sse4 (x.d.data(), x.od.data(), n);
        else if (level == 2)
            vecLnDoubleKernel_sse2 (x.d.data(), x.od.data(), n);
        else
            lnLibm (x.d.data(), x.od.data(), n);
        return true;
    });
}

void LnFloatOutOfPlace (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        // The AVX level has no float out-of-place logarithm, so returning false makes run skip the
        // row.
        if (level == 0)
            return false;
        if (level == 1)
            vecLnOutOfPlaceKernel_sse4 (x.f.data(), x.of.data(), n, x.work());
        else if (level == 2)
            vecLnOutOfPlaceKernel_sse2 (x.f.data(), x.of.data(), n, x.work());
        else
            lnfLibm (x.f.data(), x.of.data(), n);
        return true;
    });
}

void LnScaledInt32 (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        // The kernels take the multiplier through a pointer, while the scalar loop takes it by
        // value.
        const float m = 1000.0f;
        if (level == 0)
            vecLnScaledInt32_avx (x.i32.data(), x.o32.data(), n, &m, x.work());
        else if (level == 1)
            vecLnInt32ScaledKernel_sse4 (x.i32.data(), x.o32.data(), n, &m, x.work());
        else if (level == 2)
            vecLnInt32ScaledKernel_sse2 (x.i32.data(), x.o32.data(), n, &m, x.work());
        else
            lnScaledLibm (x.i32.data(), x.o32.data(), n, m);
        return true;
    });
}

void LnScaledInt16 (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        // The kernels receive the scale exponent −10, and the scalar reference receives the
        // matching factor 1024.
        if (level == 0)
            vecLnScaledInt16_avx (x.i16.data(), x.o16.data(), n, -10, x.work());
        else if (level == 1)
            vecLnInt16ScaledKernel_sse4 (x.i16.data(), x.o16.data(), n, -10, x.work());
        else if (level == 2)
            vecLnInt16ScaledKernel_sse2 (x.i16.data(), x.o16.data(), n, -10, x.work());
        else
            lnScaled16Libm (x.i16.data(), x.o16.data(), n, 1024.0f);
        return true;
    });
}

void MagnitudeInt16Scaled (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        if (level == 0)
            vecMagnitudeScaledComplexInt16_avx (x.i16.data(), x.o16.data(), n, 1);
        else if (level == 1)
            vecMagnitudeComplexInt16ScaledKernel_sse4 (x.i16.data(), x.o16.data(), n, 1);
        else if (level == 2)
            vecMagnitudeComplexInt16ScaledKernel_sse2 (x.i16.data(), x.o16.data(), n, 1);
        else
            magnitude16Scalar (x.i16.data(), x.o16.data(), n, 1);
        return true;
    });
}

void MagnitudeSplitFloat (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        if (level == 0)
            return false;
        if (level == 1)
            vecMagnitudeSplitKernel_sse4 (x.f.data(), x.f.data() + n, x.of.data(), n);
        else if (level == 2)
            vecMagnitudeSplitKernel_sse2 (x.f.data(), x.f.data() + n, x.of.data(), n);
        else
            hypotfLibm (x.f.data(), x.f.data() + n, x.of.data(), n);
        return true;
    });
}

void MagnitudeComplexDouble (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        if (level == 0)
            return false;
        if (level == 1)
            vecMagnitudeComplexDoubleKernel_sse4 (x.d.data(), x.od.data(), n);
        else if (level == 2)
            vecMagnitudeComplexDoubleKernel_sse2 (x.d.data(), x.od.data(), n);
        else
            hypotLibm (x.d.data(), x.od.data(), n);
        return true;
    });
}

void MagnitudeInt32Scaled (benchmark::State& state)
{
    run (state, [] (int level, Data& x, int n) {
        if (level == 0)
            return false;
        if (level == 1)
            vecMagnitudeComplexInt32ScaledKernel_sse4 (x.i32.data(), x.o32.data(), n, 1);
        else if (level == 2)
            vecMagnitudeComplexInt32ScaledKernel_sse2 (x.i32.data(), x.o32.data(), n, 1);
        else
            magnitude32Scalar (x.i32.data(), x.o32.data(), n, 1);
        return true;
    });
}

// Five sizes times four levels give 20 rows per benchmark. Level 3 is the glibc or scalar
// reference.
void sizesAndLevels (benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : { 256, 4096, 65536, 1 << 20, 1 << 22 })
        for (std::int64_t level = 0; level < 4; ++level)
            b->Args ({ n, level });
}

BENCHMARK (LnDouble)->Apply (sizesAndLevels);
BENCHMARK (LnFloatOutOfPlace)->Apply (sizesAndLevels);
BENCHMARK (LnScaledInt32)->Apply (sizesAndLevels);
BENCHMARK (LnScaledInt16)->Apply (sizesAndLevels);
BENCHMARK (MagnitudeInt16Scaled)->Apply (sizesAndLevels);
BENCHMARK (MagnitudeSplitFloat)->Apply (sizesAndLevels);
BENCHMARK (MagnitudeComplexDouble)->Apply (sizesAndLevels);
BENCHMARK (MagnitudeInt32Scaled)->Apply (sizesAndLevels);

} // namespace

BENCHMARK_MAIN();
