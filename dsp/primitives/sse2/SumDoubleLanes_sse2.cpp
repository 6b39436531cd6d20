/*
 * Builds the sse2 double-lane sums from the shared body and this unit's private copy of the common
 * helpers.
 */
#include "dsp/primitives/VectorSumDoubleLanes.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define PRIM_LEVEL_NS cantorel_sse2
#define PRIM_LEVEL(name) name##_sse2

namespace cantorel_sse2
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"
} // namespace
} // namespace cantorel_sse2

#include "dsp/primitives/detail/SumDoubleLanesSse.inl"
