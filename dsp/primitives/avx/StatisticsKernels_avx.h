// Bare kernels behind the AVX reductions: no argument checks, len >= 1 (2 for the standard
// deviation).
#pragma once

#include <cstdint>

// The sum rounded to single precision, by the fast kernel for hint 1 and the double one
// otherwise.
float vecSumKernel_avx (const float* src, std::int32_t len, std::int32_t hint);
double vecSumFastKernel_avx (const float* src, std::int32_t len);
double vecSumDoubleKernel_avx (const float* src, std::int32_t len);

float vecMeanKernel_avx (const float* src, std::int32_t len, std::int32_t hint);
void vecStdDevKernel_avx (const float* src, std::int32_t len, float* stdDev, std::int32_t hint);

// Searches for arrays of 34 elements or more; the index is exact for every int32 length.
void vecMaxIndexKernel_avx (const float* src, std::int32_t len, float* value, std::int32_t* index);
void vecMinIndexKernel_avx (const float* src, std::int32_t len, float* value, std::int32_t* index);

void vecMaxValueKernel_avx (const float* src, std::int32_t len, float* value);
void vecMinValueKernel_avx (const float* src, std::int32_t len, float* value);
void vecMaxValueDoubleKernel_avx (const double* src, std::int32_t len, double* result);
void vecMinValueDoubleKernel_avx (const double* src, std::int32_t len, double* result);
void vecMaxValueInt16Kernel_avx (const std::int16_t* src, std::int32_t len, std::int16_t* result);
void vecMinValueInt16Kernel_avx (const std::int16_t* src, std::int32_t len, std::int16_t* result);

void vecDotProductKernel_avx (const float* src1, const float* src2, std::int32_t len, float* result);
