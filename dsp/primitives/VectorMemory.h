// Aligned blocks, zero fills and block copies.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstddef>
#include <cstdint>

// A block whose address is a multiple of 32, or null when bytes < 1 or the heap refuses.
// Free it only with vecAlignedFree.
void* vecAlignedAlloc (std::int32_t bytes);
void* vecAlignedAllocCore (std::int32_t bytes);

// Frees a block of vecAlignedAlloc; null is ignored.
void vecAlignedFree (void* block);
void vecAlignedFreeCore (void* block);

// Sets len floats to +0.0. -8 for null, -6 for len < 1. Regions above 2 MiB that are also
// larger than the largest cache are filled with non-temporal stores.
PrimStatus vecZero_avx (float* ptr, std::int32_t len);

// Bare fills: no checks; return ptr.
void* vecZeroPlain_avx (void* ptr, std::size_t bytes);
void* vecZeroStreaming_avx (void* ptr, std::size_t bytes);

// Copies bytes from src to dst (regions must not overlap). -8 for a null pointer, -6 for
// bytes < 1. Copies above 32,767 bytes use string moves.
PrimStatus vecCopy_avx (const void* src, void* dst, std::int32_t bytes);

// Bare copies: no checks, no overlap.
void vecCopyPlain_avx (const void* src, void* dst, std::size_t bytes);
void vecCopyLarge_avx (const void* src, void* dst, std::size_t bytes);

// Fill count elements with value.
void vecSetInt32Plain_avx (std::int32_t value, std::int32_t* ptr, std::size_t count);
void vecSetInt16Plain_avx (std::int16_t value, std::int16_t* ptr, std::size_t count);
void vecSetInt8Plain_avx (std::int8_t value, std::int8_t* ptr, std::size_t count);

// Sets len floats to +0.0 at the SSE levels. -8 for null, -6 for len < 1. Fills above 512 KiB
// that are at least as large as the largest cache that CPUID leaf 2 describes (asked anew on
// every such fill) use non-temporal stores.
PrimStatus vecZero_sse4 (float* ptr, std::int32_t len);

// Block copies of the SSE levels: 0; -8 for a null pointer, then -6 for bytes below 1. The
// blocks must not overlap; no alignment is needed. Large blocks (from 1 MiB at sse4, 512 KiB
// at sse2) that are at least half the processor's cache bypass it with non-temporal stores;
// the cache is probed on every such call. The Streaming forms check nothing and return dst.
PrimStatus vecCopy_sse4 (const void* src, void* dst, std::int32_t bytes);
void* vecCopyStreaming_sse4 (const void* src, void* dst, std::int32_t bytes);
PrimStatus vecCopy_sse2 (const void* src, void* dst, std::int32_t bytes);
void* vecCopyStreaming_sse2 (const void* src, void* dst, std::int32_t bytes);
PrimStatus vecZero_sse2 (float* ptr, std::int32_t len);
