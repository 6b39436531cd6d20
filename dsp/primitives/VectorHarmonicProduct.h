// The product of a spectrum with its second and third harmonics, each lifted by an offset:
//   dst[m] = ((2 * s[m]) * ((s2 + offset) / 2)) * ((s3 + offset) / 3),  m < len,
// where s2 = s[2m] for m < len / 2 and 0 beyond, s3 = s[3m] for m < len / 3 and 0 beyond
// (integer divisions). Every operation is the single float operation of that expression,
// evaluated left to right, so each level gives the same bits. Only s[0 .. len-1] is read.
// Pointers are tested first (-8), then the length (-6, below 1). dst must not overlap s.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecHarmonicProduct_avx (const float* s, float offset, float* dst, std::int32_t len);
PrimStatus vecHarmonicProduct_sse4 (const float* s, float offset, float* dst, std::int32_t len);
PrimStatus vecHarmonicProduct_sse2 (const float* s, float offset, float* dst, std::int32_t len);

// One value of the product, as every level's scalar steps compute it. Static: each level
// compiles its own copy with its own flags.
static inline float harmonicProductOne (float s1, float s2, float s3, float offset) noexcept
{
    float p = 2.0f * s1;
    p *= (s2 + offset) / 2.0f;
    p *= (s3 + offset) / 3.0f;
    return p;
}
