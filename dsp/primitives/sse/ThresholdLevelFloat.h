// Float threshold to the level that every level can run: 16-byte operations only, compiled
// with the SSE2/SSE3 flags. Bare loops: no argument checks, counts of at least 1.
#pragma once

#include <cstdint>

// selector 1: every x > level becomes level; any other selector: every x < level becomes
// level. A NaN element and an element equal to the level get the level's own bits.
void vecThresholdLevelFloat (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t selector);
void vecThresholdLevelFloatInPlace (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t selector);
