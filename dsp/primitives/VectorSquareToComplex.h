// The squares of len real values as len complex values with zero imaginary parts:
// dst[2i] = src[i] * src[i], dst[2i + 1] = +0. Each square is the single float product.
// Pointers are tested first (-8), then the length (-6, below 1); nothing is written on an
// error. dst (2 * len floats) must not overlap src.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

PrimStatus vecSquareToComplex_avx (const float* src, float* dst, std::int32_t len);
PrimStatus vecSquareToComplex_sse4 (const float* src, float* dst, std::int32_t len);
PrimStatus vecSquareToComplex_sse2 (const float* src, float* dst, std::int32_t len);
