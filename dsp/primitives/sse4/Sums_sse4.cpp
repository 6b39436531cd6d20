// Sums of other element types at the sse4 level; the bodies are shared with the other SSE level.
#include "dsp/primitives/sse4/StatisticsKernels_sse4.h"
#include "dsp/primitives/sse4/SumKernels_sse4.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse4_sums
#define PRIM_LEVEL(name) name##_sse4

#include "dsp/primitives/detail/SumsSse.inl"
