// Complex FFT radix kernels of the sse4 level: unnormalised transforms of n interleaved complex
// points (the inverse with e^(+i), without 1/n). Bare kernels: no checks, no status; they
// read the bit-reverse table (fftBuildBitReverseTable) and the radix twiddles that this
// level's set-up builds for n, and use only SSE and SSE2 instructions.
#pragma once

#include "dsp/primitives/FftRadixPlan.h"

#include <cstddef>
#include <cstdint>

// The twiddled passes of complex order m (m >= 4) into radices; returns their number.
std::int32_t fftRadixPlan_sse4 (std::int32_t m, std::int32_t* radices);

// Natural order in and out, n = 8 or 16 to 131072. src may equal dst; no alignment needed.
// work: 8n bytes, 16-byte aligned, used unless dst differs from src and is 16-byte aligned.
void fftComplexRadixForward_sse4 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work);
void fftComplexRadixInverse_sse4 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work);

// In place on bit-reversed input, n = 64 to 131072. interleave 1: interleaved output; 0: split
// blocks (the real parts of points 4b to 4b + 3, then their imaginary parts). work is used
// only when data is not 16-byte aligned.
void fftComplexRadixForwardPermuted_sse4 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave);
void fftComplexRadixInversePermuted_sse4 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave);

// Bit reversal of n complex points (n = 8 or a power of two from 16): point k goes to
// rev(k). The table is fftBuildBitReverseTable's for n. No alignment needed; the copy's arrays
// must not overlap, and it reads its source sequentially up to 65536 points, above that it
// writes its destination sequentially.
void fftBitReversePermuteInPlace_sse4 (float* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteCopy_sse4 (const float* src, float* dst, std::size_t n, const std::int32_t* bitReverseTable);
