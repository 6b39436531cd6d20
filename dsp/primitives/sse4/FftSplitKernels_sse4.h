// Complex FFT radix kernels of the sse4 level on separate real and imaginary arrays: the same
// transforms, tables and passes as this level's interleaved radix kernels
// (FftRadixKernels_sse4.h), so the same bits on the same values. Bare kernels: no checks, no
// status. Nothing in the library calls them yet.
#pragma once

#include <cstddef>
#include <cstdint>

// Natural order in and out, n = 8 or 16 to 131072. The source arrays are only read; the destination
// arrays may be the source arrays. No alignment needed for the four arrays. work: 8n bytes,
// 16-byte aligned, always used (except n = 8); its contents do not matter.
void fftComplexRadixForwardSplit_sse4 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work);
void fftComplexRadixInverseSplit_sse4 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work);

// In place on bit-reversed input, natural order out, n = 64 to 131072; reads no index table.
void fftComplexRadixForwardSplitPermuted_sse4 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work);
void fftComplexRadixInverseSplitPermuted_sse4 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work);
