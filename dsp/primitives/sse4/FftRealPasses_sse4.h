// The real passes of the sse4 level that turn a complex FFT of h = N/2 points into a real FFT
// of N points and back, one-level tables below order 21, two-level tables from it. One-level layout: pairs of entries with the higher bin first (bins 2, 1, 4, 3, ...).
// Bins 1 to h - 1 are touched; bin 0 (DC and Nyquist) is the caller's. h: 16 to 2^28, a
// power of two. The direction argument is not read.
#pragma once

#include <cstdint>

// In place: the h-point spectrum Z of z[n] = (x[2n], x[2n + 1]) to the packed real spectrum.
void fftRealPostProcess_sse4 (float* data, std::int32_t h, std::int32_t direction, const float* postTable);

// Packed real spectrum to the h-point sequence whose unscaled inverse is N z. src may be dst.
void fftRealPreProcess_sse4 (const float* src, float* dst, std::int32_t h, std::int32_t direction, const float* preTable);
