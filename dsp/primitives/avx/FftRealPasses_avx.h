// The linear passes that turn a complex FFT of M = N/2 points into a real FFT of N points and
// back. Both work on 8 bins from the front and their 8 mirror bins from the back per step, so
// that one table entry serves bins k and M - k.
#pragma once

#include <cstdint>

// In place on the M-point spectrum Z of z[n] = (x[2n], x[2n+1]): bins 1 to M - 1 become bins
// 1 to M - 1 of the packed real spectrum. data[0] and data[1] (X[0], X[N/2]) are not touched.
// M is a power of two from 16 to 2^18; from 2^18 on the table is in its two-level form.
void fftRealPostProcess_avx (float* data, std::int32_t M, const float* postTable);

// Bins 1 to M - 1 of twice the M-point spectrum of z[n] = (x[2n], x[2n+1]), from the packed
// real spectrum at src. dst[0] and dst[1] are left to the caller. src may equal dst.
void fftRealPreProcess_avx (const float* src, float* dst, std::int32_t M, const float* preTable);
