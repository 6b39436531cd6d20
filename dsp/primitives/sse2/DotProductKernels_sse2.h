// Dot products of the sse2 level for element types other than float: no entry point uses them;
// no argument checks, counts of at least 1. Complex operands are multiplied without
// conjugation; a complex result is written as (real, imaginary); destinations need no
// alignment. The scaled kernels multiply the double sum by *pFactor, round to nearest (whatever
// the caller's rounding mode, which they leave as it was) and saturate to int32.
#pragma once

#include <cstdint>

void vecDotProductFloatAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult);
void vecDotProductFloatComplexAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult);
void vecDotProductComplexAsDoubleKernel_sse2 (const float* src1, const float* src2, std::int64_t n, double* pResult);
void vecDotProductFloatComplexKernel_sse2 (const float* src1, const float* src2, std::int64_t n, float* pResult);
void vecDotProductComplexKernel_sse2 (const float* src1, const float* src2, std::int64_t n, float* pResult);
void vecDotProductDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult);
void vecDotProductDoubleComplexDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult);
void vecDotProductComplexDoubleKernel_sse2 (const double* src1, const double* src2, std::int64_t n, double* pResult);
void vecDotProductInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor);
void vecDotProductInt32ComplexInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult,
                                                      const double* pFactor);
void vecDotProductComplexInt32ScaledKernel_sse2 (const std::int32_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor);
void vecDotProductInt16Int32ScaledKernel_sse2 (const std::int16_t* src1, const std::int32_t* src2, std::int64_t n, std::int32_t* pResult, const double* pFactor);
// Exact for any count.
void vecDotProductInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult);
void vecDotProductInt16ToInt64AltKernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult);
void vecDotProductInt16ComplexInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult);
void vecDotProductComplexInt16ToInt64Kernel_sse2 (const std::int16_t* src1, const std::int16_t* src2, std::int64_t n, std::int64_t* pResult);
