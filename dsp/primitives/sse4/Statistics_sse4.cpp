/*
 * Instantiates the shared statistics and lagged dot-product bodies for the sse4 level; the common
 * SSE helpers sit in an anonymous namespace inside cantorel_sse4, so this file keeps its own copy.
 */
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorDotProductLags.h"
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/sse4/StatisticsKernels_sse4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <utility>

#define PRIM_LEVEL_NS cantorel_sse4
#define PRIM_LEVEL(name) name##_sse4

namespace cantorel_sse4
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse4

#include "dsp/primitives/detail/StatisticsSse.inl"
#include "dsp/primitives/detail/DotProductLagsSse.inl"
