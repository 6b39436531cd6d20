// Sums of other element types at the sse2 level; the bodies are shared with the other SSE level.
#include "dsp/primitives/sse2/StatisticsKernels_sse2.h"
#include "dsp/primitives/sse2/SumKernels_sse2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse2_sums
#define PRIM_LEVEL(name) name##_sse2

#include "dsp/primitives/detail/SumsSse.inl"
