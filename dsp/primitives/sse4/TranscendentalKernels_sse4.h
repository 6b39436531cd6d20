// Bare kernels behind the exponential, logarithm, complex magnitude and phase of the sse4
// level: no argument checks.
#pragma once

#include <cstdint>

// dst[i] = e^src[i]; n <= 0 writes nothing. Leaves the five exception flags clear.
void vecExpKernel_sse4 (const float* src, float* dst, std::int32_t n);
// ln in place over one chunk (the entry passes at most 256); scratch: 16-byte aligned, 8 bytes
// per element. Returns 0, kPrimLnFlagZero or kPrimLnFlagNegative for the first problem element.
std::int64_t vecLnKernel_sse4 (float* data, std::int64_t n, void* scratch);
// n >= 1; dst may be src.
void vecMagnitudeComplexKernel_sse4 (const float* src, float* dst, std::int32_t n);
// n >= 0; dst may be src. Leaves the invalid and underflow flags clear.
void vecPhaseComplexKernel_sse4 (const float* src, float* dst, std::int32_t n);
