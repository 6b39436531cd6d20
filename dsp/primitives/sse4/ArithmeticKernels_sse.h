// Bare kernels that both SSE levels share, and the zero fill's cache table: no argument
// checks, counts of at least 1.
#pragma once

#include "dsp/primitives/CpuFeatures.h"

#include <cstdint>

void vecAddConstantKernel_sse (float c, float* srcDst, std::int32_t n);
void vecMultiplyConstantKernel_sse (float c, float* srcDst, std::int32_t n);
void vecAddKernel_sse (const float* src, float* srcDst, std::int32_t n);
void vecSubtractKernel_sse (const float* src, float* srcDst, std::int32_t n);
void vecMultiplyKernel_sse (const float* src, float* srcDst, std::int32_t n);

// Fills larger than this many bytes consider non-temporal stores.
constexpr std::int64_t kPrimStreamingThreshold = 524288;

// Leaf-2 descriptors of second- and third-level caches, largest first, zero-terminated
// (43 entries), for cpuCacheSizeFromLeaf2.
extern const CpuCacheDescriptor kPrimCacheDescriptorTable[44];
