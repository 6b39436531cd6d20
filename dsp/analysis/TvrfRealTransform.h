// The portable real FFT: a radix-2 complex transform of N/2 points over the interleaved
// samples, with the split into the real spectrum before (inverse) or after (forward) it.
// Sign convention X[k] = sum x[n] e^(-2 pi i n k / N); spectra in the packed layout.
#pragma once

namespace tvrfrealfft
{
// Table sizes for an N-point transform (N a power of two, at least 4).
inline int trigFloats (int n) noexcept { return n; }      // cos then sin of 2 pi k / N, k < N/2
inline int bitReverseInts (int n) noexcept { return n / 2; }

void buildTables (int n, float* trig, int* bitReverse) noexcept;

// In place on N floats: real signal to packed spectrum.
void forward (float* data, int n, const float* trig, const int* bitReverse) noexcept;

// In place on N floats: packed spectrum to N times the real signal.
void inverse (float* data, int n, const float* trig, const int* bitReverse) noexcept;
} // namespace tvrfrealfft
