/*
 * Builds the sse4 logarithm and magnitude kernels for other element types from shared bodies: the
 * lane helpers are included into cantorel_sse4, then the shared SSE body follows.
 */
#include "dsp/primitives/PrimitiveStatus.h"
#include "dsp/primitives/sse4/OtherTypesKernels_sse4.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse4
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4
{
#include "dsp/primitives/detail/ExpLnLanes.inl"
#include "dsp/primitives/detail/ComplexLanes.inl"
#include "dsp/primitives/detail/LnOtherTypesLanes.inl"
#include "dsp/primitives/detail/MagnitudeOtherTypesLanes.inl"
} // namespace cantorel_sse4

#include "dsp/primitives/detail/OtherTypesSse.inl"
