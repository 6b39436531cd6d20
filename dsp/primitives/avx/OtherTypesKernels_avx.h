// Logarithms and 16-bit complex magnitudes of other element types at the AVX level: bare
// kernels, no argument checks; nothing in the library calls them yet. Logarithms return the
// chunk flag (0, kPrimLnFlagZero or kPrimLnFlagNegative for the first problem element).
#pragma once

#include <cstdint>

std::int32_t vecLnDouble_avx (const double* src, double* dst, std::int32_t len);
std::int32_t vecLnDoubleToFloat_avx (const double* src, float* dst, std::int32_t len);
// Results round(ln x·scale) clamped to ±2147483520 (16-bit ones then saturated); x <= 0 gives
// the type's minimum. Scratch: 16-byte aligned, 32 bytes plus 64 per block of eight in place,
// 32 per block otherwise; its first 32 bytes receive the multiplier and multiplier·ln 2.
std::int32_t vecLnScaledInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, const float* scale, void* scratch);
std::int32_t vecLnScaledInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, const float* scale, void* scratch);
std::int32_t vecLnScaledInt32ToInt16_avx (const std::int32_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf, void* scratch);
std::int32_t vecLnScaledInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf, void* scratch);
std::int32_t vecLnScaledInt16InPlace_avx (std::int16_t* srcDst, std::int32_t len, std::int32_t sf, void* scratch);
// *out = 2^-sf as a float.
void primScaleFactorMultiplier_avx (std::int32_t sf, float* out);

// √(re² + im²)·2^-sf rounded to nearest, ties to even, saturated at 32767; for every sf.
void vecMagnitudeScaledComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);
void vecMagnitudeScaledSplitInt16_avx (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t len,
                                       std::int32_t sf);
