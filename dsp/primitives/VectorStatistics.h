// Reductions over single-precision arrays, AVX level. Pointers are tested first (-8), then
// the length (-6); results are written through pointers and nothing is written on an error.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

// hint kPrimHintFast sums in single-precision blocks of 8,192 elements carried in double;
// any other hint sums in double throughout.
PrimStatus vecMean_avx (const float* src, std::int32_t len, float* mean, std::int32_t hint);

// Sample standard deviation (divisor len - 1) by the one-pass formula in double:
// D = n*Q - S*S, sqrt (D / ((n - 1) * n)), and exactly 0 when D comes out at or below 0.
// len below 2 gives -6.
PrimStatus vecStdDev_avx (const float* src, std::int32_t len, float* stdDev, std::int32_t hint);

// The largest (smallest) element and the index of its first occurrence; index may be null,
// then only the value is written. A NaN after src[0] is never taken; a NaN at src[0] is
// reported with index 0.
PrimStatus vecMaxIndex_avx (const float* src, std::int32_t len, float* maxValue, std::int32_t* index);
PrimStatus vecMinIndex_avx (const float* src, std::int32_t len, float* minValue, std::int32_t* index);

// Value-only searches.
PrimStatus vecMaxValue_avx (const float* src, std::int32_t len, float* value);
PrimStatus vecMinValue_avx (const float* src, std::int32_t len, float* value);

// Sum of src1[i] * src2[i] in single precision, each product rounded before it is added.
PrimStatus vecDotProduct_avx (const float* src1, const float* src2, std::int32_t len, float* result);

// ---- SSE levels ---------------------------------------------------------------------------
// The same contracts at the SSE4.2 level (_sse4) and the SSE2/SSE3 level (_sse2). Fast sums
// (hint 1) run in single-precision blocks of 32,768 elements (1,024 for the standard
// deviation) carried in double. Dot products of arrays that are not both 16-byte aligned may
// differ between the two levels in the last bits: they sum in another order.

PrimStatus vecMean_sse4 (const float* src, std::int32_t len, float* mean, std::int32_t hint);
PrimStatus vecStdDev_sse4 (const float* src, std::int32_t len, float* stdDev, std::int32_t hint);
PrimStatus vecMaxIndex_sse4 (const float* src, std::int32_t len, float* maxValue, std::int32_t* index);
PrimStatus vecMinIndex_sse4 (const float* src, std::int32_t len, float* minValue, std::int32_t* index);
PrimStatus vecMaxValue_sse4 (const float* src, std::int32_t len, float* value);
PrimStatus vecMinValue_sse4 (const float* src, std::int32_t len, float* value);
PrimStatus vecDotProduct_sse4 (const float* src1, const float* src2, std::int32_t len, float* result);

PrimStatus vecMean_sse2 (const float* src, std::int32_t len, float* mean, std::int32_t hint);
PrimStatus vecStdDev_sse2 (const float* src, std::int32_t len, float* stdDev, std::int32_t hint);
PrimStatus vecMaxIndex_sse2 (const float* src, std::int32_t len, float* maxValue, std::int32_t* index);
PrimStatus vecMinIndex_sse2 (const float* src, std::int32_t len, float* minValue, std::int32_t* index);
PrimStatus vecMaxValue_sse2 (const float* src, std::int32_t len, float* value);
PrimStatus vecMinValue_sse2 (const float* src, std::int32_t len, float* value);
PrimStatus vecDotProduct_sse2 (const float* src1, const float* src2, std::int32_t len, float* result);
