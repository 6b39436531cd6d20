// Test seam of the SSE levels' block copies: whether a copy of this many bytes to a 16-byte
// aligned destination would take the non-temporal path (1) or go through the cache (0). It
// probes the processor as the copy does. Not for product code.
#pragma once

#include <cstdint>

int vecCopyStreamsForTesting_sse4 (std::int32_t bytes);
int vecCopyStreamsForTesting_sse2 (std::int32_t bytes);
