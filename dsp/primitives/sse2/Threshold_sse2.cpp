// The threshold kernels of the sse2 level; the bodies are shared with the other levels.
#include "dsp/primitives/sse2/ThresholdKernels_sse2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse2_threshold
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2_threshold
{
namespace
{
#include "dsp/primitives/detail/ThresholdLanes.inl"
} // namespace
} // namespace cantorel_sse2_threshold

#include "dsp/primitives/detail/ThresholdSse.inl"
