// The division kernels for further data types under the SSE2/SSE3 level's names. Each is the
// level-independent kernel of sse/DivideFloatKernels.h or sse/DivideScaledKernels.h (one body,
// the same results); see there for what they compute. Bare loops: no argument checks, counts
// of at least 1; the int results are the zero-divisor indicator.
#pragma once

#include <cstdint>

std::int32_t vecDivideConstantByVectorKernel_sse2 (const float* src, const float* pC, float* dst, std::int32_t n);
std::int32_t vecDivideComplexKernel_sse2 (const float* divisor, const float* dividend, float* dst, std::int32_t n);
std::int32_t vecDivideDoubleKernel_sse2 (const double* divisor, const double* dividend, double* dst, std::int32_t n);
std::int32_t vecDivideComplexDoubleKernel_sse2 (const double* divisor, const double* dividend, double* dst, std::int32_t n);

std::int32_t vecDivideInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecDivideComplexInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecDivideInt32ByInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int32_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecDivideInt32ScaledKernel_sse2 (const std::int32_t* divisor, const std::int32_t* dividend, std::int32_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecDivideUInt8ScaledKernel_sse2 (const std::uint8_t* divisor, const std::uint8_t* dividend, std::uint8_t* dst, std::int32_t n, std::int32_t s);

void vecDivideByConstantInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t n, std::int32_t s);
void vecDivideByConstantComplexInt16ScaledKernel_sse2 (const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t n, std::int32_t s);
void vecDivideByConstantUInt8ScaledKernel_sse2 (const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecDivideConstantByVectorUInt16Kernel_sse2 (const std::uint16_t* src, std::uint16_t c, std::uint16_t* dst, std::int32_t n);
