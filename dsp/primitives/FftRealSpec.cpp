/*
 * Holds the parts of the real-FFT record that do not depend on the level: allocation routed
 * through optional test hooks, and release and work-size queries that refuse any record whose kind
 * is not kFftSpecKind. It also holds the builders of the index tables that a set-up lays out one
 * after another in its block. Each builder returns the next 32-byte boundary after its output, so
 * a caller chains them by passing one builder's result as the next dst.
 */
#include "dsp/primitives/FftRealSpec.h"

#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"

#include <atomic>

namespace
{
// While this is null, vecAlignedAlloc and vecAlignedFree serve every block.
std::atomic<const FftMemoryHooks*> memoryHooks { nullptr };

std::uintptr_t roundUp32 (std::uintptr_t address)
{
    // Example: 0x1005 + 31 = 0x1024, masked down to 0x1020. An address that is already aligned
    // stays where it is.
    return (address + 31) & ~static_cast<std::uintptr_t> (31);
}

std::int32_t* alignedEnd (std::int32_t* end)
{
    return reinterpret_cast<std::int32_t*> (roundUp32 (reinterpret_cast<std::uintptr_t> (end)));
}

std::uint32_t reverseBits (std::uint32_t value, std::int32_t bits)
{
    // Gives the low bits of value in reverse order and drops any higher bits. Example: value 3
    // (011) with bits 3 gives 6 (110).
    std::uint32_t r = 0;
    for (std::int32_t b = 0; b < bits; ++b)
    {
        r = (r << 1) | (value & 1u);
        value >>= 1;
    }
    return r;
}
} // namespace

void fftSetMemoryHooksForTesting (const FftMemoryHooks* hooks)
{
    memoryHooks.store (hooks);
}

void* fftAllocateBlock (std::int32_t bytes)
{
    if (const auto* hooks = memoryHooks.load())
        return hooks->allocate (hooks->context, bytes);
    return vecAlignedAlloc (bytes);
}

void fftReleaseBlock (void* block)
{
    if (const auto* hooks = memoryHooks.load())
        hooks->release (hooks->context, block);
    else
        vecAlignedFree (block);
}

PrimStatus fftRealFreeSpec (FftRealSpec* spec)
{
    if (spec == nullptr)
        return kPrimErrNullPointer;
    // Any record whose kind is not kFftSpecKind is refused and left untouched; this includes a
    // record in caller memory that was already released.
    if (spec->kind != kFftSpecKind)
        return kPrimErrWrongSpec;

    // Cleared first, so that a record kept in the caller's memory is recognisably dead.
    spec->kind = 0;
    // The header starts the block, so releasing the record also releases its tables. A record in
    // caller memory is only marked dead.
    if (spec->ownedByLibrary == 1)
        fftReleaseBlock (spec);
    return kPrimOk;
}

PrimStatus fftRealGetWorkSize (const FftRealSpec* spec, std::int32_t* workBytes)
{
    if (workBytes == nullptr || spec == nullptr)
        return kPrimErrNullPointer;
    if (spec->kind != kFftSpecKind)
        return kPrimErrWrongSpec;

    *workBytes = spec->workBytes > 0 ? spec->workBytes + 32 : 0;
    return kPrimOk;
}

std::int32_t* fftBuildBitReverseTable (std::int32_t m, std::int32_t* dst)
{
    // Nothing is written for m below 2. Example, m = 4: count is 4 and the entries are 0, 4, 2, 6
    // (twice 0, 2, 1, 3), then the closing 0.
    if (m < 2)
        return dst;

    const std::int32_t count = 1 << (m - 2);
    dst[0] = 0;
    // The reversed counter steps like a binary counter that carries from the top bit down.
    std::int32_t reversed = 0;
    for (std::int32_t i = 1; i < count; ++i)
    {
        // Clearing the set top bits, then setting the first clear one, adds one to reversed as
        // counted from its top bit.
        std::int32_t d = count >> 1;
        while (reversed >= d && d > 0)
        {
            reversed -= d;
            d >>= 1;
        }
        reversed += d;
        dst[i] = 2 * reversed;
    }
    dst[count] = 0;
    return alignedEnd (dst + count + 1);
}

std::int32_t* fftBuildSwapPairs (std::int32_t w, std::int32_t* dst)
{
    // Example, w = 4: k = 1 pairs with 2, giving 4, 8; k = 2 is skipped as the second half of that
    // pair; k = 3 is a fixed point written as 12 at the back. The result is 4, 8, 0, 12, 0. The
    // pairs and fixed points fill count - 1 slots, which leaves exactly one slot for the
    // separating 0 at front.
    if (w < 2)
        return dst;

    const std::int32_t count = 1 << (w - 2);
    std::int32_t front = 0;
    std::int32_t back = count - 1;
    for (std::int32_t k = 1; k < count; ++k)
    {
        const auto r = static_cast<std::int32_t> (reverseBits (static_cast<std::uint32_t> (k), w - 2));
        if (k < r)
        {
            dst[front++] = 4 * k;
            dst[front++] = 4 * r;
        }
        else if (k == r)
        {
            dst[back--] = 4 * k;
        }
    }
    dst[front] = 0;
    // k = 0 is always a fixed point and is not listed; dst[count] closes the list after the fixed
    // points.
    dst[count] = 0;
    return alignedEnd (dst + count + 1);
}

std::int32_t* fftBuildPermutationTables (std::int32_t n, std::int32_t b, std::int32_t* dst)
{
    // Example, n = 6 and b = 2: four entries 0, 8, 4, 12 (that is 0, 2, 1, 3 shifted left by 2),
    // followed directly by the 4-bit swap list with no alignment between them.
    const std::int32_t highBits = n - 2 * b;
    const std::int32_t count = 1 << highBits;
    for (std::int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<std::int32_t> (reverseBits (static_cast<std::uint32_t> (i), highBits) << b);
    return fftBuildSwapPairs (2 * b, dst + count);
}
