// Test seam of the real FFT's memory: every block the FFT code allocates (records,
// initialisation buffers, work areas) goes through these two functions, so that a test can
// make an allocation fail and count what is freed. Not for product code.
#pragma once

#include <cstdint>

struct FftMemoryHooks
{
    void* (*allocate) (void* context, std::int32_t bytes);
    void (*release) (void* context, void* block);
    void* context;
};

// Installs the hooks (the struct must outlive its use); null brings back vecAlignedAlloc and
// vecAlignedFree.
void fftSetMemoryHooksForTesting (const FftMemoryHooks* hooks);

// What the FFT code calls instead of vecAlignedAlloc and vecAlignedFree.
void* fftAllocateBlock (std::int32_t bytes);
void fftReleaseBlock (void* block);
