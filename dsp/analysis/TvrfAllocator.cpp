// Aligned blocks with a small header in front that remembers the run time's block and the
// size, so that a block can be resized and freed without the caller keeping either.
#include "dsp/analysis/TvrfLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Sits in the bytes just before each block. base is what malloc returned, so it is what free
// needs; bytes is the requested size, which a reallocation copies from.
struct BlockHeader
{
    void* base;
    std::int64_t bytes;
};

// Smaller requested alignments are raised to this, so asking for alignment 4 still gives a 16-byte
// aligned block.
constexpr std::size_t kMinAlignment = 16;

// Accepts only positive powers of two: 32 & 31 is 0 and passes, but 24 & 23 is 16, so 24 is
// refused.
bool validAlignment (int alignment) noexcept
{
    return alignment > 0 && (alignment & (alignment - 1)) == 0;
}

BlockHeader readHeader (const void* block) noexcept
{
    BlockHeader h;
    std::memcpy (&h, static_cast<const unsigned char*> (block) - sizeof (BlockHeader), sizeof h);
    return h;
}
} // namespace

void* tvrfAllocate (int bytes, int alignment)
{
    if (bytes < 1 || ! validAlignment (alignment))
        return nullptr;
    const std::size_t align = std::max (static_cast<std::size_t> (alignment), kMinAlignment);
    // The extra align bytes cover the round-up. With align 32 and a 16-byte header, malloc at
    // 0x1008 gives first 0x1018, which rounds to 0x1020, and the header then sits at 0x1010.
    const std::size_t total = static_cast<std::size_t> (bytes) + align + sizeof (BlockHeader);
    void* base = std::malloc (total);
    if (base == nullptr)
        return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t> (base) + sizeof (BlockHeader);
    const auto aligned = (first + align - 1) & ~static_cast<std::uintptr_t> (align - 1);
    auto* block = reinterpret_cast<unsigned char*> (aligned);
    const BlockHeader h { base, bytes };
    std::memcpy (block - sizeof (BlockHeader), &h, sizeof h);
    return block;
}

void* tvrfReallocate (void* block, int bytes, int alignment)
{
    if (block == nullptr)
        return tvrfAllocate (bytes, alignment);
    // A new block is always taken and the smaller of the two sizes is copied into it. If that
    // allocation fails, null is returned and the old block stays valid and unfreed.
    void* fresh = tvrfAllocate (bytes, alignment);
    if (fresh == nullptr)
        return nullptr;
    const auto old = readHeader (block);
    std::memcpy (fresh, block, static_cast<std::size_t> (std::min<std::int64_t> (old.bytes, bytes)));
    std::free (old.base);
    return fresh;
}

void tvrfFree (void* block)
{
    if (block != nullptr)
        std::free (readHeader (block).base);
}
