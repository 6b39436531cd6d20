// Bare kernels behind the reductions of the sse2 level: no argument checks, counts of at
// least 1 (2 for the standard deviation).
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

// hint 1: single-precision blocks carried in double; otherwise double throughout. The sum
// comes back rounded to single precision (widened again), so the mean divides a float sum.
double vecSumKernel_sse2 (const float* src, std::int32_t n, std::int32_t hint);
void vecSumFastKernel_sse2 (const float* src, std::int32_t n, double* pSum);
void vecSumDoubleKernel_sse2 (const float* src, std::int32_t n, double* pSum);
// The two single-precision partial sums (floats at even and at odd positions from the start)
// of up to 32768 floats; advances *pSrc past them. The aligned entry wants *pSrc 16-byte aligned.
void vecSumBlockCore_sse2 (const float** pSrc, std::int32_t count, float* part0, float* part1);
void vecSumBlockCoreAligned_sse2 (const float** pSrc, std::int32_t count, float* part0, float* part1);
float vecMeanKernel_sse2 (const float* src, std::int32_t n, std::int32_t hint);

void vecStdDevKernel_sse2 (const float* src, std::int32_t n, float* pStdDev, std::int32_t hint);
void vecStdDevFastKernel_sse2 (const float* src, std::int32_t n, float* pStdDev);
void vecStdDevAccurateKernel_sse2 (const float* src, std::int32_t n, float* pStdDev);

// src 16-byte aligned, n a multiple of 8 and at least 8; the result is bitwise one of the
// elements.
void vecMaxBlockKernel_sse2 (const float* src, std::int32_t n, float* pOut);
void vecMinBlockKernel_sse2 (const float* src, std::int32_t n, float* pOut);
// src 16-byte aligned; the first index whose bit pattern equals *pValue, which must occur.
std::int32_t vecFindValueIndex_sse2 (const float* src, const float* pValue);

void vecMaxValueKernel_sse2 (const float* src, std::int32_t n, float* pOut);
void vecMinValueKernel_sse2 (const float* src, std::int32_t n, float* pOut);

void vecMaxElementwiseKernel_sse2 (const float* src, float* srcDst, std::uint32_t n);
void vecDotProductKernel_sse2 (const float* src1, const float* src2, std::int32_t n, float* pResult);
// pairs complex products in place: srcDst = src x srcDst.
void vecMultiplyPackedSpectrumKernel_sse2 (const float* src, float* srcDst, std::uint32_t pairs);
