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

// ---- SSE levels ---------------------------------------------------------------------------
// The same contracts at the SSE4.2 level (_sse4: SSE4.1 instructions at most) and the
// SSE2/SSE3 level (_sse2: SSE3 at most); the _sse entries serve both. A zero divisor with a
// zero or NaN dividend gives the NaN 0x7FC00000 there.

PrimStatus vecAdd_sse (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecSubtract_sse (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecMultiply_sse (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecAddProduct_sse (const float* src1, const float* src2, float* srcDst, std::int32_t len);
PrimStatus vecAddConstant_sse (float c, float* srcDst, std::int32_t len);

PrimStatus vecMultiplyConstant_sse4 (float c, float* srcDst, std::int32_t len);
PrimStatus vecAbs_sse4 (float* srcDst, std::int32_t len);
PrimStatus vecThresholdGreater_sse4 (float* srcDst, std::int32_t len, float level, float value);
PrimStatus vecThresholdLess_sse4 (float* srcDst, std::int32_t len, float level, float value);
PrimStatus vecMaxElementwise_sse4 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecDivide_sse4 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecSqrt_sse4 (float* srcDst, std::int32_t len);

PrimStatus vecMultiplyConstant_sse2 (float c, float* srcDst, std::int32_t len);
PrimStatus vecAbs_sse2 (float* srcDst, std::int32_t len);
PrimStatus vecThresholdGreater_sse2 (float* srcDst, std::int32_t len, float level, float value);
PrimStatus vecThresholdLess_sse2 (float* srcDst, std::int32_t len, float level, float value);
PrimStatus vecMaxElementwise_sse2 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecDivide_sse2 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecSqrt_sse2 (float* srcDst, std::int32_t len);

PrimStatus vecExp_sse4 (float* srcDst, std::int32_t len);
PrimStatus vecLn_sse4 (float* srcDst, std::int32_t len);
PrimStatus vecExp_sse2 (float* srcDst, std::int32_t len);
PrimStatus vecLn_sse2 (float* srcDst, std::int32_t len);
