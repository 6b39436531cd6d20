// Complex FFT radix kernels of the AVX level: unnormalised transforms of n = 2^m interleaved
// complex points (m = 6 to 18) with radix-4 and radix-8 passes, twiddles read from the
// record's radix twiddle table. Bare kernels: no checks, no status, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Natural order in and out. dst may equal src. work: 8n bytes at a multiple of 32; unused when
// dst differs from src and is itself 32-byte aligned (dst is then the work area).
void fftComplexRadixForward_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                 const std::int32_t* bitReverseTable, float* work);
// The forward kernel on src whose points from nonzeroPoints on are zero: the same results (a
// -0 may come out +0), with the arithmetic on the zeros of the first passes left out.
void fftComplexRadixForwardPruned_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                       const std::int32_t* bitReverseTable, float* work, std::size_t nonzeroPoints);
void fftComplexRadixInverse_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                 const std::int32_t* bitReverseTable, float* work);

// In place on bit-reversed input, n = 4096 to 262144; natural order out. interleaveResult 1
// leaves interleaved points, any other value split blocks of 8 (8 real parts, then 8
// imaginary parts, per 8 points). work is used only when data is not 32-byte aligned.
void fftComplexRadixForwardPermuted_avx (float* data, std::size_t n, const float* twiddles, float* work,
                                         std::int32_t interleaveResult);
void fftComplexRadixInversePermuted_avx (float* data, std::size_t n, const float* twiddles, float* work,
                                         std::int32_t interleaveResult);

// Twins of the kernels above on separate real and imaginary arrays, with the same passes and
// the same bits. They always work in work (8n bytes at a multiple of 32) and touch nothing
// beyond it; the arrays need no alignment. Natural order: n = 64 to 262144, the source arrays
// are only read and the destination arrays may be them.
void fftComplexRadixForwardSplit_avx (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                      std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                      float* work);
void fftComplexRadixInverseSplit_avx (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                      std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                      float* work);
// In place on bit-reversed input, natural order out, n = 4096 to 262144.
void fftComplexRadixForwardPermutedSplit_avx (float* re, float* im, std::size_t n, const float* twiddles, float* work);
void fftComplexRadixInversePermutedSplit_avx (float* re, float* im, std::size_t n, const float* twiddles, float* work);
