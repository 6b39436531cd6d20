// Bare kernels behind the AVX complex-pair operations: no argument checks, len >= 1.
#pragma once

#include <cstdint>

void vecMagnitudeComplexKernel_avx (const float* src, float* dst, std::int32_t len);
void vecPhaseComplexKernel_avx (const float* src, float* dst, std::int32_t len);
// The phase from separate arrays of real and imaginary parts.
void vecPhaseSplitKernel_avx (const float* re, const float* im, float* dst, std::int32_t len);

// srcDst[k] = src[k] * srcDst[k] for count interleaved complex values, each product rounded
// before the addition.
void vecMultiplyPackedSpectrumKernel_avx (const float* src, float* srcDst, std::int32_t count);
// dst[k] = src1[k] * src2[k], the same arithmetic (src1 in the role of src).
void vecMultiplyComplexKernel_avx (const float* src1, const float* src2, float* dst, std::int32_t count);
// srcDst[k] = conj(src[k]) * srcDst[k], bit for bit the product above with src's imaginary
// parts negated first; src is left alone.
void vecMultiplyConjPackedSpectrumKernel_avx (const float* src, float* srcDst, std::int32_t count);
