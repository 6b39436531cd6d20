// The toolkit's own SSE code, which every processor level installs (compiled with the
// SSE2/SSE3 level's flags, so it runs on any of them).
#pragma once

namespace tvrfsse
{
// acc += a * b for packed spectra of n complex positions (n even, at least 2): DC and
// Nyquist as real products, bins 1 to n-1 as complex products, rounded as the portable
// level rounds them.
int addProductSpectrum (float* acc, const float* a, const float* b, int n);

// dst[i] = src[i] wrapped into [-pi, pi] by whole turns, as the AVX level does it (values
// strictly inside stay; the floor of a negative quotient is its truncation minus one).
int wrapPhase (float* dst, const float* src, int n);
} // namespace tvrfsse
