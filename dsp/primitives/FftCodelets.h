// Codelet tables of the SSE-level real FFT: fully unrolled transforms of 1 to 32 points, real
// (packed spectrum) and complex (interleaved), unscaled and scaled, one table per direction.
#pragma once

#include <cstdint>

using FftCodeletFn = void (*) (const float* src, float* dst);
using FftScaledCodeletFn = void (*) (const float* src, float* dst, float scale);

// A slot holds the unscaled member or the scaled one, whichever its place in the table says.
struct FftCodelet
{
    FftCodeletFn plain;
    FftScaledCodeletFn scaled;
};

// Slots per direction; the inverse table follows the forward one. Within a direction, slot
// k (k = order 0 to 5): real; 6 + k: real scaled; 12 + k: complex; 18 + k: complex scaled.
constexpr int kFftCodeletSlots = 24;
constexpr int kFftCodeletRealScaled = 6;
constexpr int kFftCodeletComplex = 12;
constexpr int kFftCodeletComplexScaled = 18;

// The order-0 members every level's tables share: one point is its own transform, both ways.
void fftRealCodelet0 (const float* src, float* dst);
void fftComplexCodelet0 (const float* src, float* dst);
