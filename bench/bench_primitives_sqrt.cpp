// Square-root kernels for further data types (the level-independent names; the SSE2/SSE3 names
// are the same bodies) against plain scalar loops at 256, 4096, 65536 and 4M elements: for
// doubles std::sqrt per element and the compiler's auto-vectorised loop (SSE2, no errno); for
// complex data the C library's csqrtf / csqrt (through std::complex); for the scaled integer
// kernels an integer square root per element (the double root, rounded, scaled and saturated).
#include "dsp/primitives/sse/SqrtFloatKernels.h"
#include "dsp/primitives/sse/SqrtScaledKernels.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// Same role as in the other benches: a standalone call with no vectorisation, one element per
// step.
#define SCALAR __attribute__ ((noinline, optimize ("no-tree-vectorize")))
// no-math-errno lets std::sqrt compile to the hardware instruction with no errno branch, and
// tree-vectorize then lets GCC turn the loop into SIMD. This is the compiler's own baseline.
#define AUTOVEC __attribute__ ((noinline, optimize ("no-math-errno", "tree-vectorize")))

using I16 = std::int16_t;
using I32 = std::int32_t;
using I64 = std::int64_t;
using U16 = std::uint16_t;

// Scale exponent shared by kernels and references. The scalar side multiplies by 2^−kSf = 4, so x
// = 100 gives √100·4 = 40.
constexpr int kSf = -2;

// ---- Scalar loops ------------------------------------------------------------------------

SCALAR void doubleScalar (const double* s, double* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt (s[i]);
}
// __restrict promises that s and d do not overlap, which the auto-vectoriser needs before it emits
// vector code.
AUTOVEC void doubleAuto (const double* __restrict s, double* __restrict d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt (s[i]);
}
// std::sqrt on std::complex yields the principal root through the C library's complex square root.
template <typename T> SCALAR void complexScalar (const std::complex<T>* s, std::complex<T>* d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = std::sqrt (s[i]);
}

// Negative inputs are clamped to 0 before the root, and the scaled root is capped at hi and then
// rounded. Example: x = −50 gives 0, and x = 2.6e8 gives √x ≈ 16124.5, times 4 is 64498, which is
// capped at 32767.
template <typename S> inline I32 scalarRoot (S x, double scale, double hi)
{
    return static_cast<I32> (std::nearbyint (std::min (std::sqrt (static_cast<double> (std::max<S> (x, 0))) * scale, hi)));
}
// The cast to D is in range because hi never exceeds the maximum of D at any call site.
template <typename S, typename D> SCALAR void integerScalar (const S* s, D* d, int n, double scale, double hi)
{
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<D> (scalarRoot (s[i], scale, hi));
}
// The scaled principal root is clamped per component to the int16 range, then rounded. Example:
// (−4, 0) has root (0, 2), and scale 4 gives (0, 8).
SCALAR void complexInt16Scalar (const I16* s, I16* d, int n, double scale)
{
    for (int i = 0; i < n; ++i)
    {
        const std::complex<double> r = std::sqrt (std::complex<double> (s[2 * i], s[2 * i + 1])) * scale;
        d[2 * i] = static_cast<I16> (std::nearbyint (std::min (std::max (r.real(), -32768.0), 32767.0)));
        d[2 * i + 1] = static_cast<I16> (std::nearbyint (std::min (std::max (r.imag(), -32768.0), 32767.0)));
    }
}

// ---- Data --------------------------------------------------------------------------------

template <typename T> std::vector<T> randomVector (std::size_t n, double lo, double hi)
{
    // The fixed seed 7 gives each row of a given size and range the same numbers, so kernel rows
    // and reference rows time identical inputs.
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> dist (lo, hi);
    std::vector<T> v (n);
    for (T& x : v)
        x = static_cast<T> (dist (rng));
    return v;
}

void sizes (benchmark::internal::Benchmark* b)
{
    // 4 << 20 is 4,194,304 elements, the largest size.
    for (std::int64_t n : { 256, 4096, 65536, 4 << 20 })
        b->Arg (n);
}

// ClobberMemory after each call forces the stores into d to count as observable, so the loop
// cannot be dropped.
template <typename F> void run (benchmark::State& state, F body)
{
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    // One item per element, or per complex value in complex rows, whatever the byte width.
    state.SetItemsProcessed (state.iterations() * state.range (0));
}

// ---- Doubles -----------------------------------------------------------------------------

void BM_SqrtDouble_Kernel (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto s = randomVector<double> (static_cast<std::size_t> (n), 1e-3, 1e6);
    std::vector<double> d (s.size());
    // The kernel's return value goes through DoNotOptimize, which keeps the call live.
    run (state, [&] { benchmark::DoNotOptimize (vecSqrtDouble (s.data(), d.data(), n)); });
}
void BM_SqrtDouble_Scalar (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto s = randomVector<double> (static_cast<std::size_t> (n), 1e-3, 1e6);
    std::vector<double> d (s.size());
    run (state, [&] { doubleScalar (s.data(), d.data(), n); });
}
void BM_SqrtDouble_AutoVectorised (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto s = randomVector<double> (static_cast<std::size_t> (n), 1e-3, 1e6);
    std::vector<double> d (s.size());
    run (state, [&] { doubleAuto (s.data(), d.data(), n); });
}

// ---- Complex float and double ------------------------------------------------------------

template <typename T> void complexKernel (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    // 2n scalars form n interleaved complex values, and the range ±1e3 covers negative real parts.
    const auto s = randomVector<T> (2 * static_cast<std::size_t> (n), -1e3, 1e3);
    std::vector<T> d (s.size());
    run (state, [&] {
        // if constexpr picks the float or double kernel at compile time, so one template serves
        // both rows.
        if constexpr (std::is_same_v<T, float>)
            vecSqrtComplexFloat (s.data(), d.data(), n);
        else
            vecSqrtComplexDouble (s.data(), d.data(), n);
    });
}
template <typename T> void complexLibrary (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    // Same seed, length and range as complexKernel, repacked into std::complex, so both rows see
    // the same values.
    const auto raw = randomVector<T> (2 * static_cast<std::size_t> (n), -1e3, 1e3);
    std::vector<std::complex<T>> s (static_cast<std::size_t> (n)), d (s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = { raw[2 * i], raw[2 * i + 1] };
    run (state, [&] { complexScalar (s.data(), d.data(), n); });
}
void BM_SqrtComplexFloat_Kernel (benchmark::State& state) { complexKernel<float> (state); }
void BM_SqrtComplexFloat_Csqrtf (benchmark::State& state) { complexLibrary<float> (state); }
void BM_SqrtComplexDouble_Kernel (benchmark::State& state) { complexKernel<double> (state); }
void BM_SqrtComplexDouble_Csqrt (benchmark::State& state) { complexLibrary<double> (state); }

// ---- Scaled integers ---------------------------------------------------------------------

template <typename S, typename D, typename K> void integerKernel (benchmark::State& state, double lo, double hi, K kernel)
{
    const int n = static_cast<int> (state.range (0));
    const auto s = randomVector<S> (static_cast<std::size_t> (n), lo, hi);
    std::vector<D> d (s.size());
    run (state, [&] { kernel (s.data(), d.data(), n); });
}
template <typename S, typename D> void integerLoop (benchmark::State& state, double lo, double hi, double maxResult)
{
    const int n = static_cast<int> (state.range (0));
    const auto s = randomVector<S> (static_cast<std::size_t> (n), lo, hi);
    std::vector<D> d (s.size());
    // Scale 2^2 = 4, the factor the kernels receive as kSf.
    const double scale = std::ldexp (1.0, -kSf);
    run (state, [&] { integerScalar (s.data(), d.data(), n, scale, maxResult); });
}

void BM_SqrtScaledInt16_Kernel (benchmark::State& state)
{
    // The range starts at −100, so some inputs take the clamp-to-zero path.
    integerKernel<I16, I16> (state, -100, 32767, [] (const I16* s, I16* d, int n) { benchmark::DoNotOptimize (vecSqrtScaledInt16 (s, d, n, kSf)); });
}
void BM_SqrtScaledInt16_Scalar (benchmark::State& state) { integerLoop<I16, I16> (state, -100, 32767, 32767); }
void BM_SqrtScaledUint16_Kernel (benchmark::State& state)
{
    // The largest input, 65535, gives √65535·4 ≈ 1024, far below the 65535 cap.
    integerKernel<U16, U16> (state, 0, 65535, [] (const U16* s, U16* d, int n) { vecSqrtScaledUint16 (s, d, n, kSf); });
}
void BM_SqrtScaledUint16_Scalar (benchmark::State& state) { integerLoop<U16, U16> (state, 0, 65535, 65535); }
void BM_SqrtScaledInt32ToInt16_Kernel (benchmark::State& state)
{
    // The saturation threshold is √x·4 > 32767, that is x > 8191.75² ≈ 6.71e7, so roughly three
    // quarters of these inputs hit the int16 cap.
    integerKernel<I32, I16> (state, -1e3, 2.6e8, [] (const I32* s, I16* d, int n) { benchmark::DoNotOptimize (vecSqrtScaledInt32ToInt16 (s, d, n, kSf)); });
}
void BM_SqrtScaledInt32ToInt16_Scalar (benchmark::State& state) { integerLoop<I32, I16> (state, -1e3, 2.6e8, 32767); }
void BM_SqrtScaledInt64ToInt16_Kernel (benchmark::State& state)
{
    integerKernel<I64, I16> (state, -1e3, 2.6e8, [] (const I64* s, I16* d, int n) { benchmark::DoNotOptimize (vecSqrtScaledInt64ToInt16 (s, d, n, kSf)); });
}
void BM_SqrtScaledInt64ToInt16_Scalar (benchmark::State& state) { integerLoop<I64, I16> (state, -1e3, 2.6e8, 32767); }

template <typename K> void complexInt16Kernel (benchmark::State& state, K kernel)
{
    const int n = static_cast<int> (state.range (0));
    // The full int16 range for both components, so all four quadrants occur.
    const auto s = randomVector<I16> (2 * static_cast<std::size_t> (n), -32768, 32767);
    std::vector<I16> d (s.size());
    run (state, [&] { kernel (s.data(), d.data(), n); });
}
void BM_SqrtComplexInt16_Kernel (benchmark::State& state)
{
    complexInt16Kernel (state, [] (const I16* s, I16* d, int n) { vecSqrtComplexInt16 (s, d, n); });
}
void BM_SqrtScaledComplexInt16_Kernel (benchmark::State& state)
{
    complexInt16Kernel (state, [] (const I16* s, I16* d, int n) { vecSqrtScaledComplexInt16 (s, d, n, kSf); });
}
void BM_SqrtScaledComplexInt16ByDivision_Kernel (benchmark::State& state)
{
    complexInt16Kernel (state, [] (const I16* s, I16* d, int n) { vecSqrtScaledComplexInt16ByDivision (s, d, n, kSf); });
}
void BM_SqrtComplexInt16_Csqrt (benchmark::State& state)
{
    // The reference is the double complex root scaled by 2^−kSf = 4 and saturated per component,
    // for comparison with the scaled kernels.
    complexInt16Kernel (state, [] (const I16* s, I16* d, int n) { complexInt16Scalar (s, d, n, std::ldexp (1.0, -kSf)); });
}

} // namespace

// Each kernel row is registered next to its reference row over the same four sizes.
BENCHMARK (BM_SqrtDouble_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtDouble_Scalar)->Apply (sizes);
BENCHMARK (BM_SqrtDouble_AutoVectorised)->Apply (sizes);
BENCHMARK (BM_SqrtComplexFloat_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtComplexFloat_Csqrtf)->Apply (sizes);
BENCHMARK (BM_SqrtComplexDouble_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtComplexDouble_Csqrt)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt16_Scalar)->Apply (sizes);
BENCHMARK (BM_SqrtScaledUint16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledUint16_Scalar)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt32ToInt16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt32ToInt16_Scalar)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt64ToInt16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledInt64ToInt16_Scalar)->Apply (sizes);
BENCHMARK (BM_SqrtComplexInt16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledComplexInt16_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtScaledComplexInt16ByDivision_Kernel)->Apply (sizes);
BENCHMARK (BM_SqrtComplexInt16_Csqrt)->Apply (sizes);

BENCHMARK_MAIN();
