// Many dot products of one pair of arrays at successive lags, in one call: for j in
// 0 .. lags-1, dst[j] = sum of src1[j*step1 + i] * src2[j*step2 + i] over i < len - j*shrink.
// Each one is summed exactly as the same level's vecDotProduct sums that pair of pointers
// and that length, so dst[j] is bitwise what the single call gives; only the calls, checks
// and dispatch between them are saved. Pointers are tested first (-8), then the lengths
// (-6: lags below 1, or a length below 1 for any j); nothing is written on an error.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecDotProductLags_avx (const float* src1, const float* src2, std::int32_t len, std::int32_t lags,
                                  std::int32_t step1, std::int32_t step2, std::int32_t shrink, float* dst);
PrimStatus vecDotProductLags_sse4 (const float* src1, const float* src2, std::int32_t len, std::int32_t lags,
                                   std::int32_t step1, std::int32_t step2, std::int32_t shrink, float* dst);
PrimStatus vecDotProductLags_sse2 (const float* src1, const float* src2, std::int32_t len, std::int32_t lags,
                                   std::int32_t step1, std::int32_t step2, std::int32_t shrink, float* dst);

// Whether every length len - j*shrink for j < lags is at least 1 (the lengths run linearly
// in j, so the two ends decide); worked in 64 bits so that no product overflows. Static: each
// level compiles its own copy with its own flags, and the linker must not share one.
static inline bool dotLagLengthsValid (std::int32_t len, std::int32_t lags, std::int32_t shrink) noexcept
{
    if (lags < 1)
        return false;
    const std::int64_t last = static_cast<std::int64_t> (len) - static_cast<std::int64_t> (lags - 1) * shrink;
    return len >= 1 && last >= 1 && last <= INT32_MAX;
}
