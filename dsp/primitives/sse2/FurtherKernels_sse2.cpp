// The further element-wise and reduction kernels of the sse2 level; the bodies are shared with
// the other SSE level.
#include "dsp/primitives/sse2/FurtherKernels_sse2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse2_further
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2_further
{
namespace
{
#include "dsp/primitives/detail/ComplexLanes.inl"
} // namespace
} // namespace cantorel_sse2_further

#include "dsp/primitives/detail/FurtherKernelsSse.inl"
