// Small-order FFT kernels of the AVX level: real kernels of orders 0 to 5 producing or
// consuming the packed spectrum directly, complex kernels of 1 to 64 points. Bare kernels that
// work in place or out of place at any alignment; the scaled ones multiply every output by scale.
#pragma once

#include <cstdint>

using FftSmallKernelFn = void (*) (const float* src, float* dst);
using FftSmallScaledKernelFn = void (*) (const float* src, float* dst, float scale);

// One entry: the unscaled kernel, or the scaled one, whichever the slot holds.
struct FftSmallKernel
{
    FftSmallKernelFn plain;
    FftSmallScaledKernelFn scaled;
};

// 52 entries: forward half 0..25, inverse half 26..51. In each half: 0..5 real orders 0..5,
// 6..11 the same scaled, 12..18 complex orders 0..6, 19..25 the same scaled.
constexpr int kFftSmallKernelCount = 52;
constexpr int kFftSmallHalf = 26;
constexpr int kFftSmallRealScaled = 6;
constexpr int kFftSmallComplex = 12;
constexpr int kFftSmallComplexScaled = 19;
extern const FftSmallKernel fftSmallKernels_avx[kFftSmallKernelCount];
