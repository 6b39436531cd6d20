// The square-root kernels for further data types under the SSE2/SSE3 level's names. Each is the
// level-independent kernel of sse/SqrtFloatKernels.h or sse/SqrtScaledKernels.h (one body, the
// same results); see there for what they compute. Bare loops: no argument checks, counts of at
// least 1; the int results are the negative-input indicator.
#pragma once

#include <cstdint>

std::int32_t vecSqrtDoubleKernel_sse2 (const double* src, double* dst, std::int32_t n);
void vecSqrtComplexKernel_sse2 (const float* src, float* dst, std::int32_t n);
void vecSqrtComplexDoubleKernel_sse2 (const double* src, double* dst, std::int32_t n);

std::int32_t vecSqrtInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);
void vecSqrtUInt16ScaledKernel_sse2 (const std::uint16_t* src, std::uint16_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecSqrtInt32ToInt16ScaledKernel_sse2 (const std::int32_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);
std::int32_t vecSqrtInt64ToInt16ScaledKernel_sse2 (const std::int64_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);

void vecSqrtComplexInt16Kernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n);
void vecSqrtComplexInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);
void vecSqrtComplexInt16ScaledClampKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);
