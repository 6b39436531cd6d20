// Bare kernels behind the element-wise entries of the sse2 level: no argument checks, counts
// of at least 1 (the zero fill takes a byte count).
#pragma once

#include <cstdint>

void* vecZeroKernel_sse2 (void* dst, std::int64_t nbytes);
void vecThresholdLessKernel_sse2 (const float* src, float* dst, std::int32_t n, const float* pLevel, const float* pValue);
void vecThresholdGreaterKernel_sse2 (const float* src, float* dst, std::int32_t n, const float* pLevel, const float* pValue);
void vecAbsKernel_sse2 (const float* src, float* dst, std::int32_t n);

// Checks its pointers and count again; 6 when a divisor was zero.
std::int32_t vecDivideKernel_sse2 (const float* divisor, const float* dividend, float* dst, std::int32_t n);
// Non-zero when a divisor was zero.
std::int32_t vecDivideCore_sse2 (const float* divisor, const float* dividend, float* dst, std::int32_t n);

// Non-zero when an element was below zero.
std::int32_t vecSqrtKernel_sse2 (float* srcDst, std::int32_t n);
std::int32_t vecSqrtCore_sse2 (const float* src, float* dst, std::int32_t n);
