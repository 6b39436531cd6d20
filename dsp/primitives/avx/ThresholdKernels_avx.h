// Threshold kernels of the AVX level for element types and variants that no entry point uses:
// int16, int32, float and double (real), complex int16, float and double. Bare loops: no
// argument checks, no status, counts of at least 1, arrays aligned to their element (complex:
// part) size. int16 levels and values are the low 16 bits of their int argument.
#pragma once

#include <cstdint>

// Level, by selector: non-zero greater (min (x, level)), zero less.
void vecThresholdLevelInt16_avx (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelDouble_avx (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelDoubleInPlace_avx (const double* pLevel, double* srcDst, std::int32_t len, std::int32_t selector);

// Level, fixed direction.
void vecThresholdLevelLessInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t level);
void vecThresholdLevelLessInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdLevelGreaterInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t level);
void vecThresholdLevelGreaterInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);

// Value, one-sided.
void vecThresholdLessInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value);
void vecThresholdGreaterInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value);
void vecThresholdLessDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdLessDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);

// Two-sided: lower level, lower value, upper level, upper value.
void vecThresholdLessGreaterInPlace_avx (float* srcDst, std::int32_t len, const float* pLevelLess, const float* pValueLess, const float* pLevelGreater,
                                         const float* pValueGreater);
void vecThresholdLessGreater_avx (const float* src, float* dst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                  const float* pLevelGreater, const float* pValueGreater);
void vecThresholdLessGreaterDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                               const double* pLevelGreater, const double* pValueGreater);
void vecThresholdLessGreaterDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                        const double* pLevelGreater, const double* pValueGreater);
void vecThresholdLessGreaterInt16InPlace_avx (std::int16_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                              std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                       std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                              std::int32_t levelGreater, std::int32_t valueGreater);
void vecThresholdLessGreaterInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                       std::int32_t levelGreater, std::int32_t valueGreater);

// Magnitude: raise to at least level (sign kept; 0 becomes +level), clip to [-level, level].
void vecThresholdLessAbs_avx (const float* src, float* dst, std::int32_t len, const float* pLevel);
void vecThresholdLessAbsDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel);
void vecThresholdLessAbsInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterAbsInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdLessAbsInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);
void vecThresholdGreaterAbsInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level);

// Complex data (interleaved, len counts complex elements) scaled to the level along their own
// direction. selector: int16 and double non-zero greater; float only 1 greater.
void vecThresholdLevelComplexInt16_avx (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelComplexFloatInPlace_avx (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelComplexFloat_avx (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelComplexDouble_avx (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t selector);

// Complex data replaced by a value: less when m < level², greater when not m <= level².
void vecThresholdLessComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue);
void vecThresholdGreaterComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue);
void vecThresholdLessComplexFloat_avx (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue);
void vecThresholdGreaterComplexFloat_avx (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue);
void vecThresholdLessComplexDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterComplexDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdLessComplexDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
void vecThresholdGreaterComplexDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue);
