// Element-wise and reduction kernels of the sse2 level for doubles, 16-bit and 32-bit integers
// and split complex data, which no entry point calls. Bare loops: no argument checks, counts
// of at least 1 unless said otherwise. The standard deviations divide by n (n - 1): they want
// n >= 2 (n = 1 gives 0/0, a NaN for the double kernel and 2147483647 for the int16 one).
#pragma once

#include <cstdint>

// dst[i] = src[i] with bit 63 cleared.
void vecAbsDoubleKernel_sse2 (const double* src, double* dst, std::int32_t n);
// Saturating absolute values: -32768 gives 32767, -2147483648 gives 2147483647.
void vecAbsInt16Kernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n);
void vecAbsInt32Kernel_sse2 (const std::int32_t* src, std::int32_t* dst, std::int32_t n);
// srcDst[i] = src[i] when src[i] < srcDst[i]; a NaN in either leaves srcDst[i].
void vecMinElementwiseKernel_sse2 (const float* src, float* srcDst, std::uint32_t n);
// dst = src1 x src2 per interleaved complex pair, each product rounded before the sum.
void vecMultiplyComplexKernel_sse2 (const float* src1, const float* src2, float* dst, std::uint32_t pairs);
// dst[i] = atan2 (im[i], re[i]), the arithmetic of vecPhaseComplexKernel_sse2; n >= 0.
void vecPhaseSplitKernel_sse2 (const float* re, const float* im, float* dst, std::int64_t n);

// src 16-byte aligned, n a multiple of 16 and at least 16; the extreme, sign-extended.
std::int32_t vecMinBlockInt16Kernel_sse2 (const std::int16_t* src, std::uint32_t n);
std::int32_t vecMaxBlockInt16Kernel_sse2 (const std::int16_t* src, std::uint32_t n);
// src 16-byte aligned; the first index holding value, which must occur. Reads whole steps of
// 16 elements, so the array must reach to the end of the step that holds the value.
std::int32_t vecFindValueIndexInt16_sse2 (const std::int16_t* src, std::int16_t value);

// The extreme and the first index whose 64-bit pattern equals it (-0.0 is not +0.0).
void vecMinIndexDoubleKernel_sse2 (const double* src, std::uint32_t n, double* pOut, std::int32_t* pIndex);
void vecMaxIndexDoubleKernel_sse2 (const double* src, std::uint32_t n, double* pOut, std::int32_t* pIndex);
void vecMaxValueDoubleKernel_sse2 (const double* src, std::int64_t n, double* pOut);
void vecMinValueDoubleKernel_sse2 (const double* src, std::int64_t n, double* pOut);
// The extreme, stored and returned.
std::int16_t vecMaxValueInt16Kernel_sse2 (const std::int16_t* src, std::int64_t n, std::int16_t* pOut);
std::int16_t vecMinValueInt16Kernel_sse2 (const std::int16_t* src, std::int64_t n, std::int16_t* pOut);

// Sample standard deviation, sums in double.
void vecStdDevDoubleKernel_sse2 (const double* src, std::int32_t n, double* pOut);
// Sample standard deviation from exact integer sums, times 2^-scale, converted in the current
// rounding mode and limited to 2147483647; stored and returned.
std::int32_t vecStdDevInt16ScaledKernel_sse2 (const std::int16_t* src, std::int32_t n, std::int32_t* pOut, std::int32_t scale);
