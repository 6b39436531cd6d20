// Large-order complex FFT of the sse4 level: 2^m interleaved complex values, m = 18 to 28, for
// the real orders 19 to 29. A bit reversal (whole-array kernels or 64 x 64 tiles), transforms of
// the 2^R contiguous rows, then the row-bit stages on groups of eight columns gathered into
// the work area. Plan and tables come from the record (FftRealSetup_sse4). Bare methods: no checks.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstdint>

// src to dst in natural order (dst may equal src; src is read only otherwise), unnormalised,
// then times the record's scale when it scales this direction (each value once). work: the
// record's workBytes at a multiple of 32.
void fftComplexLargeForward_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);
void fftComplexLargeInverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);

// The bit-reversal phase alone: dst[i] = src[rev_m(i)].
void fftLargeBitReverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);

// In place on a tile of 4096 interleaved complex values: value i goes to rev_12(i). swapList:
// fftBuildSwapPairs (12).
void fftBitReverseTile_sse4 (float* tile, const std::int32_t* swapList);
