// Column stages of the large-order complex FFT of the AVX level, and the copies that move a
// block of columns between the data and the work area. Bare kernels: no checks, no status.
//
// A column block holds its rows one after the other, every 8 values of a row as a split block
// (8 real parts, then 8 imaginary parts). A stage combines, in each of its groups of
// radix * l values, the inputs k + p*l (p = 0 to radix - 1) of every position k < l; position p
// holds sub-transform rev(p). Every group reads the same twiddle segment.
#pragma once

#include <cstddef>
#include <cstdint>

// Radix-8 stage; the segment holds, per 8 positions, for factors 1 to 7: 8 cos, then 8 -sin.
void fftColumnPassRadix8Forward_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles);
void fftColumnPassRadix8Inverse_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles);

// Radix-4 stage. With several groups the segment holds, per 8 positions, factors 1 to 3. With
// one group (the last stage of a level) it holds factors 1 and 2 of the first l/2 positions
// only; the second half's factors and factor 3 are formed from them.
void fftColumnPassRadix4Forward_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles);
void fftColumnPassRadix4Inverse_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles);

// rows x cols complex values, row r at src + r * stride values, packed into dst row after row.
// cols a multiple of 16. Returns rows.
std::size_t fftGatherBlock_avx (const float* src, float* dst, std::size_t stride, std::size_t rows, std::size_t cols);

// The reverse copy; with interleave non-zero every split block of 8 becomes 8 interleaved
// values on the way. cols a multiple of 8. Returns rows.
std::size_t fftScatterBlock_avx (float* dst, const float* src, std::size_t stride, std::size_t rows, std::size_t cols,
                                 std::int32_t interleave);
