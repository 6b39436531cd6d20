// Element-wise operations on single-precision arrays, AVX level. Pointers are tested first
// (-8), then the length (-6, below 1); warnings come after every element was written.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecAdd_avx (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecSubtract_avx (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecMultiply_avx (const float* src, float* srcDst, std::int32_t len);

// c = +0 or -0 leaves the array untouched.
PrimStatus vecAddConstant_avx (float c, float* srcDst, std::int32_t len);
// c = 1 leaves the array untouched; c = +0 or -0 makes every element +0 (NaN and infinity too).
PrimStatus vecMultiplyConstant_avx (float c, float* srcDst, std::int32_t len);

PrimStatus vecAbs_avx (float* srcDst, std::int32_t len);

// value where srcDst > level; equal, smaller and NaN elements stay.
PrimStatus vecThresholdGreater_avx (float* srcDst, std::int32_t len, float level, float value);
// value where srcDst < level or NaN.
PrimStatus vecThresholdLess_avx (float* srcDst, std::int32_t len, float level, float value);

// src where src > srcDst (a NaN in src is ignored, a NaN in srcDst stays).
PrimStatus vecMaxElementwise_avx (const float* src, float* srcDst, std::int32_t len);

// srcDst += src1 * src2, the product rounded before the sum.
PrimStatus vecAddProduct_avx (const float* src1, const float* src2, float* srcDst, std::int32_t len);

// srcDst /= src. A zero divisor gives infinity with the dividend's sign, or the NaN 0x7FBFFFFF
// for a zero or NaN dividend, and the warning 6.
PrimStatus vecDivide_avx (const float* src, float* srcDst, std::int32_t len);

// Square root in place; negative elements become NaN with the warning 3. The caller's
// invalid and zero-divide flags and control bits survive the call.
PrimStatus vecSqrt_avx (float* srcDst, std::int32_t len);

// e^x in place; leaves the invalid, denormal, zero-divide, overflow and underflow flags clear.
PrimStatus vecExp_avx (float* srcDst, std::int32_t len);

// Natural logarithm in place: +0 gives -infinity, anything with the sign bit NaN; 7 or 8 by
// the kind of the first such element.
PrimStatus vecLn_avx (float* srcDst, std::int32_t len);
