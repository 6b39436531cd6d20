// The threshold kernels of the sse4 level; the bodies are shared with the other levels.
#include "dsp/primitives/sse4/ThresholdKernels_sse4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse4_threshold
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4_threshold
{
namespace
{
#include "dsp/primitives/detail/ThresholdLanes.inl"
} // namespace
} // namespace cantorel_sse4_threshold

#include "dsp/primitives/detail/ThresholdSse.inl"
