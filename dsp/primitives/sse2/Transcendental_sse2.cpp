/*
 * Builds the sse2 transcendental kernels from the shared body. The exp/ln and complex lanes live
 * directly in cantorel_sse2, and only the common helpers are private to this unit.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/sse2/TranscendentalKernels_sse2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2
{
#include "dsp/primitives/detail/ExpLnLanes.inl"
#include "dsp/primitives/detail/ComplexLanes.inl"

namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse2

#include "dsp/primitives/detail/TranscendentalSse.inl"
