// Large-order complex FFT of the sse4 level: 2^m interleaved complex values, m = 18 to 28, for
// the real orders 19 to 29. A bit reversal (whole-array kernels or 64 x 64 tiles), transforms of
// the 2^V contiguous rows, then radix-8 and radix-4 column stages on groups of columns copied
// into the work area. Plan and tables come from the record (FftRealSetup_sse4). Bare methods: no checks.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstddef>
#include <cstdint>

// src to dst in natural order (dst may equal src; src is read only otherwise), unnormalised,
// then times the record's scale when it scales this direction (each value once). work: the
// record's workBytes at a multiple of 32.
void fftComplexLargeForward_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);
void fftComplexLargeInverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);

// The bit-reversal phase alone: dst[i] = src[rev_m(i)].
void fftLargeBitReverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work);

// The same method on 2^m values already in bit-reversed order, in place, with the column table
// of the given depth (1 for the rows of a recursing order); the result stays in split blocks.
void fftComplexLargeForwardCore_sse4 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work);
void fftComplexLargeInverseCore_sse4 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work);

// In place on a tile of count (4096) interleaved complex values: value i goes to rev_12(i).
// swapList: fftBuildSwapPairs (12). 16-, 8- or 4-byte moves by the tile's alignment.
void fftBitReverseTile_sse4 (float* tile, std::size_t count, const std::int32_t* swapList);

// rows x cols complex values (cols a multiple of 8), rows stride values apart, to and from a
// contiguous 16-byte-aligned buffer. interleave 1 turns each two split blocks of the buffer into
// eight interleaved values; 0 copies unchanged.
void fftLoadTile_sse4 (const float* src, float* buffer, std::size_t stride, std::size_t rows, std::size_t cols);
void fftStoreTile_sse4 (float* dst, const float* buffer, std::size_t stride, std::size_t rows, std::size_t cols,
                        std::int32_t interleave);

// The same tiles from separate arrays of real and imaginary parts (value (r, c) at
// r stride + c, stride in floats) into the split-block layout and back: per row and group of
// eight columns, the real parts of columns 8g to 8g + 3, their imaginary parts, then those of
// 8g + 4 to 8g + 7. cols is rounded up to whole groups of eight: every row of re and im must
// have room up to there. With re and im both 16-byte aligned the stride must be a multiple
// of 4. Called by no entry point.
void fftLoadTileSplit_sse4 (const float* re, const float* im, float* buffer, std::size_t stride, std::int32_t rows,
                            std::int32_t cols);
void fftStoreTileSplit_sse4 (float* re, float* im, const float* buffer, std::size_t stride, std::int32_t rows,
                             std::int32_t cols);

// One column stage in place on g groups of R h positions in split blocks, reading the stage's
// stretch of a column table. Radix 4 with g = 1 is the last stage, whose table is half stored.
void fftColumnPassRadix8Forward_sse4 (const float* in, float* buffer, std::int32_t h, std::int32_t g, const float* table);
void fftColumnPassRadix8Inverse_sse4 (const float* in, float* buffer, std::int32_t h, std::int32_t g, const float* table);
void fftColumnPassRadix4Forward_sse4 (const float* in, float* buffer, std::int32_t h, std::int32_t g, const float* table);
void fftColumnPassRadix4Inverse_sse4 (const float* in, float* buffer, std::int32_t h, std::int32_t g, const float* table);
