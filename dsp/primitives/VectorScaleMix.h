// Scale one array and mix it into another, in one pass: for i < len,
//   scaled[i] = scaled[i] * scale;  srcDst[i] = weight * scaled[i] + srcDst[i] / divisor.
// Every product, quotient and sum is the single float operation the plain loop rounds, so
// the results are bit for bit those of a multiply-by-constant pass followed by that loop.
// Pointers are tested first (-8), then the length (-6, below 1); nothing is written on an
// error. The arrays must not overlap.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecScaleMix_avx (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len);
PrimStatus vecScaleMix_sse4 (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len);
PrimStatus vecScaleMix_sse2 (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len);
