/*
 * Instantiates the sse4 exponential, logarithm, complex magnitude and phase from the shared body;
 * the exp/ln and complex lane helpers go into cantorel_sse4 itself, the common SSE helpers into a
 * file-local namespace.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/sse4/TranscendentalKernels_sse4.h"

#include <algorithm>
#include <cfloat>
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

namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse4

#include "dsp/primitives/detail/TranscendentalSse.inl"
