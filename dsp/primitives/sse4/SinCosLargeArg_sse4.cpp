/*
 * Instantiates the shared large-argument sine and cosine body for the sse4 level.
 */
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/detail/SinCosLargeArgConstants.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#define PRIM_LEVEL_NS cantorel_sse4
#define PRIM_LEVEL(name) name##_sse4

#include "dsp/primitives/detail/SinCosLargeArgSse.inl"
