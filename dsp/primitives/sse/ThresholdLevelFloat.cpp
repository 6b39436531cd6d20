/*
 * Float threshold to the level, written to a separate array or in place. Each entry reads the
 * level through its pointer once and passes the loop to thr::levelFloat from the included lane
 * code.
 */
#include "dsp/primitives/sse/ThresholdLevelFloat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_sse_any_threshold
{
namespace
{
#include "dsp/primitives/detail/ThresholdLanes.inl"
} // namespace
} // namespace cantorel_sse_any_threshold

using namespace cantorel_sse_any_threshold;

void vecThresholdLevelFloat (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t selector)
{
    thr::levelFloat (*pLevel, src, dst, len, selector == 1);
}

void vecThresholdLevelFloatInPlace (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t selector)
{
    // The same array serves as both source and destination.
    thr::levelFloat (*pLevel, srcDst, srcDst, len, selector == 1);
}
