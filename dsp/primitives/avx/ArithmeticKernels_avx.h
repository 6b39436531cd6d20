// Bare kernels behind the AVX element-wise entries: no argument checks, len >= 1.
#pragma once

#include <cstdint>

void vecThresholdLessKernel_avx (const float* src, float* dst, std::int32_t len, const float* level, const float* value);
void vecMaxElementwiseKernel_avx (const float* src, float* srcDst, std::int32_t len);
void vecMinElementwiseKernel_avx (const float* src, float* srcDst, std::int32_t len);
void vecAddProductKernel_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len);
void vecAddProductCore_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len, std::int32_t prefetchBytes);

// Checks its pointers and length again; 6 when a divisor was zero.
std::int32_t vecDivideKernel_avx (const float* divisors, const float* dividends, float* dst, std::int32_t len);
// Non-zero when a divisor was zero.
std::int32_t vecDivideCore_avx (const float* divisors, const float* dividends, float* dst, std::int32_t len);

// Non-zero when an element was negative.
std::int32_t vecSqrtKernel_avx (float* srcDst, std::int32_t len);
std::int32_t vecSqrtCore_avx (const float* src, float* dst, std::int32_t len);

void vecExpKernel_avx (const float* src, float* dst, std::int32_t len);
// One chunk (len <= 256) in place, with a 16-byte aligned scratch of 64 bytes per 8 elements;
// returns 0 or the flag of the first zero (2) or negative (4) element.
std::int32_t vecLnKernel_avx (float* srcDst, std::int32_t len, void* scratch);
