// Logarithms and complex magnitudes of other element types at the sse4 level: bare kernels,
// no argument checks; nothing in the library calls them yet. Logarithms return the chunk
// flag (0, kPrimLnFlagZero or kPrimLnFlagNegative for the first problem element); a count of
// 0 or less writes no result, though the integer members still write the scratch's first 32
// bytes (four copies of the multiplier M, then four of M·ln 2).
#pragma once

#include <cstdint>

// Scratch: 16-byte aligned, 4 bytes per element (no overlap between src and dst).
std::int64_t vecLnOutOfPlaceKernel_sse4 (const float* src, float* dst, std::int64_t n, void* scratch);
std::int64_t vecLnDoubleKernel_sse4 (const double* src, double* dst, std::int64_t n);
std::int64_t vecLnDoubleToFloatKernel_sse4 (const double* src, float* dst, std::int64_t n);
// Results round(ln x·M) clamped to ±2147483520 (16-bit ones then saturated); x <= 0 gives the
// type's minimum. Scratch: 16-byte aligned, 32 bytes plus 4 per element (8 in place).
std::int64_t vecLnInt32ScaledKernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int64_t n, const float* m, void* scratch);
std::int64_t vecLnInt32ScaledInPlaceKernel_sse4 (std::int32_t* data, std::int64_t n, const float* m, void* scratch);
std::int64_t vecLnInt32ToInt16ScaledKernel_sse4 (const std::int32_t* src, std::int16_t* dst, std::int64_t n, std::int32_t s, void* scratch);
std::int64_t vecLnInt16ScaledKernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int64_t n, std::int32_t s, void* scratch);
std::int64_t vecLnInt16ScaledInPlaceKernel_sse4 (std::int16_t* data, std::int64_t n, std::int32_t s, void* scratch);
// The bit pattern of 2^-s (exact for -127 <= s <= 126).
void vecScaleFactorToFloat_sse4 (std::int32_t s, std::uint32_t* out);

// Magnitudes, n >= 1.
void vecMagnitudeSplitKernel_sse4 (const float* re, const float* im, float* dst, std::int32_t n);
void vecMagnitudeComplexDoubleKernel_sse4 (const double* src, double* dst, std::int32_t n);
void vecMagnitudeSplitDoubleKernel_sse4 (const double* re, const double* im, double* dst, std::int32_t n);
void vecMagnitudeComplexInt16ToFloatKernel_sse4 (const std::int16_t* src, float* dst, std::int32_t n);
// √(re² + im²)·2^-s rounded to nearest, ties to even, saturated at 32767; for every s.
void vecMagnitudeComplexInt16ScaledKernel_sse4 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s);
void vecMagnitudeSplitInt16ScaledKernel_sse4 (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t n, std::int32_t s);
// In double, rounded to nearest even whatever the caller's rounding control (restored after).
void vecMagnitudeComplexInt32ScaledKernel_sse4 (const std::int32_t* src, std::int32_t* dst, std::int32_t n, std::int32_t s);
