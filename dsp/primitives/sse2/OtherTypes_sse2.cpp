/*
 * Instantiates the shared SSE kernels for other data types under _sse2 names. The exp/ln, complex,
 * ln and magnitude lane helpers are placed in cantorel_sse2 ahead of the body.
 */
#include "dsp/primitives/PrimitiveStatus.h"
#include "dsp/primitives/sse2/OtherTypesKernels_sse2.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Both macros are defined before the body is included, so the shared body gets this level's
// namespace and suffix.
#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2
{
#include "dsp/primitives/detail/ExpLnLanes.inl"
#include "dsp/primitives/detail/ComplexLanes.inl"
#include "dsp/primitives/detail/LnOtherTypesLanes.inl"
#include "dsp/primitives/detail/MagnitudeOtherTypesLanes.inl"
} // namespace cantorel_sse2

#include "dsp/primitives/detail/OtherTypesSse.inl"
