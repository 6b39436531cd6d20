// The toolkit's own AVX code (compiled with the AVX level's flags only).
#pragma once

namespace tvrfavx
{
// dst[i] = src[i] wrapped into [-pi, pi] by whole turns; values strictly inside stay as they
// are. The floor of a negative quotient is taken as its truncation minus one, so results
// exactly at the ends may lie 2 pi away from the portable level's.
int wrapPhase (float* dst, const float* src, int n);
} // namespace tvrfavx
