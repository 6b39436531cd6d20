/*
 * Builds the sse2 statistics kernels and the lagged dot-product kernels from shared bodies. The
 * common SSE helpers sit in an unnamed namespace, so this unit keeps its own copy of them.
 */
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorDotProductLags.h"
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/sse2/StatisticsKernels_sse2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <utility>

// Gives the names defined by the shared bodies the _sse2 suffix.
#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse2

#include "dsp/primitives/detail/StatisticsSse.inl"
#include "dsp/primitives/detail/DotProductLagsSse.inl"
