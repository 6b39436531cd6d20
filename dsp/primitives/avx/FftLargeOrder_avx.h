// Large-order complex FFT of the AVX level: 2^m interleaved complex values, m = 19 to 28, for
// the real orders 20 to 29. A tiled bit reversal, then transforms of the 2^R contiguous rows,
// then the row-bit stages on blocks of 64 columns gathered into the work area. Plan constants
// and tables come from the record (fftBuildLargeOrderTables_avx). Bare methods: no checks.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstdint>

// src to dst in natural order (dst may equal src; src is read only otherwise), unnormalised,
// then times the record's scale when it scales this direction (each value once). work: the
// record's workBytes at a multiple of 32.
void fftComplexLargeForward_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);
void fftComplexLargeInverse_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);

// One further level on data already in bit-reversed order: rows, then column blocks with the
// record's column table of this depth. With depth above 0 the result stays in split blocks
// of 8, as the level above reads its rows.
void fftComplexLargeForwardLevel_avx (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                      float* work);
void fftComplexLargeInverseLevel_avx (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                      float* work);

// The bit-reversal phase alone: dst[i] = src[rev_m(i)]. For tests and the methods above.
void fftLargeBitReverse_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);
