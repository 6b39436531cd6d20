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
