// Sums of the sse2 level for element types other than float, and the conversion of a double
// sum to a scaled, saturated int32. No entry point uses them; no argument checks, counts of at
// least 1. Complex sums are written as (real sum, imaginary sum); destinations need no
// alignment.
#pragma once

#include <cstdint>

void vecSumDoubleArrayKernel_sse2 (const double* src, std::int32_t n, double* pSum);
// Exact.
void vecSumInt16Kernel_sse2 (const std::int16_t* src, double* pSum, std::int32_t n);
void vecSumComplexInt16Kernel_sse2 (const std::int16_t* src, double* pSum, std::int64_t n);
// Single-precision partial sums over blocks of 32768 floats, carried in double.
void vecSumComplexFastKernel_sse2 (const float* src, std::int32_t n, double* pSum);
// Every element widened to double.
void vecSumComplexAccurateKernel_sse2 (const float* src, std::int64_t n, double* pSum);
void vecSumComplexDoubleKernel_sse2 (const double* src, std::int32_t n, double* pSum);

// value x 2^-s, clamped to the int32 range (a NaN gives -2147483648), converted in the current
// rounding mode.
std::int32_t vecSumScaleToInt32Core_sse2 (const double* pValue, std::int32_t s);
void vecSumScaleToComplexInt32Core_sse2 (const double* pValue, std::int32_t* pDst, std::int32_t s);
