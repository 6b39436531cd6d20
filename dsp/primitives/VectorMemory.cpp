#include "dsp/primitives/VectorMemory.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The library reaches the heap through this table only; it is fixed at load.
struct HeapFunctions
{
    void* (*allocate) (std::size_t);
    void* (*allocateZeroed) (std::size_t, std::size_t);
    void* (*resize) (void*, std::size_t);
    void (*release) (void*);
};

const HeapFunctions heap { std::malloc, std::calloc, std::realloc, std::free };

// Room for the back pointer (8 bytes) plus up to 31 bytes of alignment gap and 1 byte of rest.
constexpr std::size_t kAllocSlack = 40;
constexpr std::uintptr_t kBlockAlign = 32;
} // namespace

void* vecAlignedAllocCore (std::int32_t bytes)
{
    if (bytes < 1)
        return nullptr;

    // In size_t: bytes + 40 must not wrap for sizes near the 32-bit limit.
    const std::size_t request = static_cast<std::size_t> (bytes) + kAllocSlack;
    void* raw = heap.allocate (request);
    if (raw == nullptr)
        return nullptr;

    const auto rawAddress = reinterpret_cast<std::uintptr_t> (raw);
    const auto blockAddress = (rawAddress + 39) & ~(kBlockAlign - 1);
    auto* block = reinterpret_cast<unsigned char*> (blockAddress);
    std::memcpy (block - sizeof (void*), &raw, sizeof (void*));
    return block;
}

void* vecAlignedAlloc (std::int32_t bytes)
{
    if (bytes < 1)
        return nullptr;
    return vecAlignedAllocCore (bytes);
}

void vecAlignedFreeCore (void* block)
{
    void* raw = nullptr;
    std::memcpy (&raw, static_cast<unsigned char*> (block) - sizeof (void*), sizeof (void*));
    heap.release (raw);
}

void vecAlignedFree (void* block)
{
    if (block == nullptr)
        return;
    vecAlignedFreeCore (block);
}
