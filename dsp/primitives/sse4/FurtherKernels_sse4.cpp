// The further element-wise and reduction kernels of the sse4 level; the bodies are shared with
// the other SSE level.
#include "dsp/primitives/sse4/FurtherKernels_sse4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse4_further
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4_further
{
namespace
{
#include "dsp/primitives/detail/ComplexLanes.inl"
} // namespace
} // namespace cantorel_sse4_further

#include "dsp/primitives/detail/FurtherKernelsSse.inl"
