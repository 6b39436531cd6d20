/*
 * Builds this level's large-argument sine and cosine from the shared body under _sse2 names.
 */
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/detail/SinCosLargeArgConstants.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

#include "dsp/primitives/detail/SinCosLargeArgSse.inl"
