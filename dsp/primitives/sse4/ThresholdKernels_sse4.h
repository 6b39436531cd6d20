// Threshold kernels of the sse4 level for element types and variants that no entry point
// uses: int16, int32, double and the magnitude rules of float (real), complex int16, float and
// double. Bare loops: no argument checks, no status, counts of at least 1, arrays at any byte
// address. int16 levels and values are the low 16 bits of their int argument.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Real data, to the level. direction: non-zero greater (min (x, level)), zero less.
void vecThresholdToLevelInt16Kernel_sse4 (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t direction);
void vecThresholdToLevelDoubleKernel_sse4 (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t direction);
void vecThresholdToLevelDoubleInPlaceKernel_sse4 (const double* pLevel, double* srcDst, std::int32_t len, std::int32_t direction);
void vecThresholdLessToLevelInt32Kernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdLessToLevelInt32InPlaceKernel_sse4 (std::int32_t* srcDst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterToLevelInt32Kernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterToLevelInt32InPlaceKernel_sse4 (std::int32_t* srcDst, std::int32_t len, std::int32_t level);

// Magnitude clip to [-level, level] and raise to at least level (sign kept; 0 becomes +level).
void vecThresholdGreaterAbsInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterAbsInt32Kernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterAbsFloatKernel_sse4 (const float* src, float* dst, std::int32_t len, const float* pLevel);
void vecThresholdGreaterAbsDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel);
void vecThresholdLessAbsInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdLessAbsInt32Kernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdLessAbsFloatKernel_sse4 (const float* src, float* dst, std::int32_t len, const float* pLevel);
void vecThresholdLessAbsDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel);

// Real data, replacement values; two-sided: lower level, lower value, upper level, upper value.
void vecThresholdLessValueDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterValueDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdLessValueDoubleInPlaceKernel_sse4 (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterValueDoubleInPlaceKernel_sse4 (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdLessValueInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value);
void vecThresholdGreaterValueInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value);
void vecThresholdLessGreaterValueFloatKernel_sse4 (const float* src, float* dst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                                   const float* pLevelGreater, const float* pValueGreater);
void vecThresholdLessGreaterValueFloatInPlaceKernel_sse4 (float* srcDst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                                          const float* pLevelGreater, const float* pValueGreater);
void vecThresholdLessGreaterValueDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                                    const double* pLevelGreater, const double* pValueGreater);
void vecThresholdLessGreaterValueDoubleInPlaceKernel_sse4 (double* srcDst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                                           const double* pLevelGreater, const double* pValueGreater);
void vecThresholdLessGreaterValueInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t levelLess,
                                                   std::int32_t valueLess, std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterValueInt16InPlaceKernel_sse4 (std::int16_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                                          std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterValueInt32Kernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t levelLess,
                                                   std::int32_t valueLess, std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterValueInt32InPlaceKernel_sse4 (std::int32_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                                          std::int32_t levelGreater, std::int32_t valueGreater);

// Complex data (interleaved, len counts complex elements), scaled to the level along their own
// direction. direction: int16 and double non-zero greater; float only 1 greater.
void vecThresholdToLevelComplexInt16Kernel_sse4 (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t direction);
void vecThresholdToLevelComplexDoubleKernel_sse4 (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t direction);
void vecThresholdToLevelComplexFloatKernel_sse4 (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t direction);
void vecThresholdToLevelComplexFloatInPlaceKernel_sse4 (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t direction);

// Inner steps of the complex scale kernels. The int16 cores repair two elements (low 64 bits
// of pair, their squared magnitudes as unsigned in the low lanes of m) or one.
__m128i vecThresholdToLevelComplexInt16PairCore_sse4 (__m128i pair, __m128i m, double levelSquared, double bias);
std::uint32_t vecThresholdToLevelComplexInt16LaneCore_sse4 (std::uint32_t element, std::uint32_t m, double levelSquared, double bias);
// A block of four complex floats (lo: elements 0 and 1, hi: 2 and 3): the failing lanes as bits
// and their squared magnitudes; the lift of failing zero elements to (level, 0), returning the
// lanes left; the repair of the failing lanes.
int vecThresholdToLevelComplexFloatTestGreater_sse4 (__m128 lo, __m128 hi, __m128 levelSquared, __m128* m);
int vecThresholdToLevelComplexFloatTestLess_sse4 (__m128 lo, __m128 hi, __m128 levelSquared, __m128* m);
int vecThresholdToLevelComplexFloatZeroLanes_sse4 (__m128* lo, __m128* hi, __m128 m, int fail, float level);
void vecThresholdToLevelComplexFloatCore_sse4 (__m128* lo, __m128* hi, __m128 m, int fail, float level);

// Complex data replaced by a value: less when m < level², greater when not m <= level².
void vecThresholdLessValueComplexInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue);
void vecThresholdGreaterValueComplexInt16Kernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue);
void vecThresholdLessValueComplexFloatKernel_sse4 (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue);
void vecThresholdGreaterValueComplexFloatKernel_sse4 (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue);
void vecThresholdLessValueComplexDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterValueComplexDoubleKernel_sse4 (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdLessValueComplexDoubleInPlaceKernel_sse4 (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterValueComplexDoubleInPlaceKernel_sse4 (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
