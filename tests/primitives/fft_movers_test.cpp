// Bit-reversal movers: every member puts n = 2^k elements into bit-reversed order, at every
// start offset that selects a different move width, without touching anything around them.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/avx/FftBitReverseMovers_avx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using InPlaceMover = void (*) (void*, std::size_t, const std::int32_t*);
using CopyMover = void (*) (const void*, void*, std::size_t, const std::int32_t*);

enum class Scheme
{
    swapPairs,
    blocks,
};

struct Member
{
    const char* name;
    std::size_t element;
    Scheme scheme;
    InPlaceMover inPlace;
    CopyMover copy;
};

const Member kMembers[] = {
    { "Swap4InPlace", 4, Scheme::swapPairs, fftBitReverseSwap4InPlace_avx, nullptr },
    { "Swap4InPlaceB", 4, Scheme::swapPairs, fftBitReverseSwap4InPlaceB_avx, nullptr },
    { "Swap8InPlace", 8, Scheme::swapPairs, fftBitReverseSwap8InPlace_avx, nullptr },
    { "Swap8InPlaceNarrow", 8, Scheme::swapPairs, fftBitReverseSwap8InPlaceNarrow_avx, nullptr },
    { "Swap8InPlaceWide", 8, Scheme::swapPairs, fftBitReverseSwap8InPlaceWide_avx, nullptr },
    { "Swap16InPlace", 16, Scheme::swapPairs, fftBitReverseSwap16InPlace_avx, nullptr },
    { "Swap4Copy", 4, Scheme::swapPairs, nullptr, fftBitReverseSwap4Copy_avx },
    { "Swap8Copy", 8, Scheme::swapPairs, nullptr, fftBitReverseSwap8Copy_avx },
    { "Block4InPlace", 4, Scheme::blocks, fftBitReverseBlock4InPlace_avx, nullptr },
    { "Block8InPlace", 8, Scheme::blocks, fftBitReverseBlock8InPlace_avx, nullptr },
    { "Block8InPlaceB", 8, Scheme::blocks, fftBitReverseBlock8InPlaceB_avx, nullptr },
    { "Block16InPlace", 16, Scheme::blocks, fftBitReverseBlock16InPlace_avx, nullptr },
    { "Block4Copy", 4, Scheme::blocks, nullptr, fftBitReverseBlock4Copy_avx },
    { "Block8Copy", 8, Scheme::blocks, nullptr, fftBitReverseBlock8Copy_avx },
    { "Block8CopyB", 8, Scheme::blocks, nullptr, fftBitReverseBlock8CopyB_avx },
    { "Block16Copy", 16, Scheme::blocks, nullptr, fftBitReverseBlock16Copy_avx },
};

std::size_t reverseBits (std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((j >> b) & 1u) << (bits - 1 - b);
    return r;
}

int log2Of (std::size_t n)
{
    int k = 0;
    while ((std::size_t { 1 } << k) < n)
        ++k;
    return k;
}

// The table a member reads, built for k = log2 n (with room for the small k that read none).
std::vector<std::int32_t> tableFor (Scheme scheme, int k)
{
    std::vector<std::int32_t> table ((std::size_t { 1 } << (k > 2 ? k - 2 : 0)) + 16, -1);
    if (k >= 2)
    {
        if (scheme == Scheme::swapPairs)
            fftBuildSwapPairs (k, table.data());
        else
            fftBuildBitReverseTable (k, table.data());
    }
    return table;
}

// An array of n elements at a byte offset from a 64-byte boundary, between canary bytes.
class Region
{
public:
    Region (std::size_t n, std::size_t element, std::size_t offset) : bytes (n * element)
    {
        storage.assign (bytes + offset + 3 * kGuard, kCanary);
        auto base = reinterpret_cast<std::uintptr_t> (storage.data()) + kGuard;
        base = (base + 63) & ~std::uintptr_t { 63 };
        data = reinterpret_cast<unsigned char*> (base + offset);
    }
    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < storage.size(); ++i)
        {
            const unsigned char* p = storage.data() + i;
            if ((p < data || p >= data + bytes) && *p != kCanary)
                return false;
        }
        return true;
    }

    unsigned char* data = nullptr;

private:
    static constexpr std::size_t kGuard = 128;
    static constexpr unsigned char kCanary = 0xA5;
    std::size_t bytes;
    std::vector<unsigned char> storage;
};

// Element j holds j in every 4-byte word, plus the word index, so that a mover which splits an
// element or swaps its halves is caught too.
void fillElements (unsigned char* p, std::size_t n, std::size_t element)
{
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t w = 0; w < element / 4; ++w)
        {
            const std::uint32_t v = static_cast<std::uint32_t> (j * 16 + w + 1);
            std::memcpy (p + j * element + 4 * w, &v, 4);
        }
}

// Empty when result[rev(j)] = original element j for every j, else the first mismatch.
std::string checkReversed (const unsigned char* result, std::size_t n, std::size_t element)
{
    std::vector<unsigned char> original (n * element);
    fillElements (original.data(), n, element);
    const int k = log2Of (n);
    for (std::size_t j = 0; j < n; ++j)
        if (std::memcmp (result + reverseBits (j, k) * element, original.data() + j * element, element) != 0)
            return "element " + std::to_string (j);
    return {};
}

// Runs a member on n elements at the given offsets and checks permutation, source and guards.
void runMember (const Member& mv, std::size_t n, std::size_t srcOffset, std::size_t dstOffset)
{
    const auto table = tableFor (mv.scheme, log2Of (n));
    const std::string where = std::string (mv.name) + " n=" + std::to_string (n) + " offsets " +
                              std::to_string (srcOffset) + "," + std::to_string (dstOffset);
    Region src (n, mv.element, srcOffset);
    fillElements (src.data, n, mv.element);
    if (mv.inPlace != nullptr)
    {
        mv.inPlace (src.data, n, table.data());
        EXPECT_EQ (checkReversed (src.data, n, mv.element), "") << where;
        EXPECT_TRUE (src.guardsIntact()) << where;
        return;
    }
    Region dst (n, mv.element, dstOffset);
    mv.copy (src.data, dst.data, n, table.data());
    EXPECT_EQ (checkReversed (dst.data, n, mv.element), "") << where;
    std::vector<unsigned char> original (n * mv.element);
    fillElements (original.data(), n, mv.element);
    EXPECT_EQ (std::memcmp (src.data, original.data(), original.size()), 0) << where << ": source changed";
    EXPECT_TRUE (src.guardsIntact() && dst.guardsIntact()) << where;
}

TEST (FftBitReverseMovers, EveryMemberEverySizeEveryOffset)
{
    // n = 8 (the block movers exchange 1 <-> 4 and 3 <-> 6 only) and n = 16 (one block,
    // transposed in place) are among the sizes; the guards show nothing else is touched.
    for (const Member& mv : kMembers)
        for (std::size_t n = 8; n <= 1024; n *= 2)
            for (std::size_t offset : { 0, 4, 8, 16 })
            {
                runMember (mv, n, offset, offset);
                if (mv.copy != nullptr)
                    runMember (mv, n, offset, (offset + 4) % 20);
            }
}

TEST (FftBitReverseMovers, SwapMoversAtOneTwoAndFourElements)
{
    // In place: 1 and 2 elements stay, 4 exchange elements 1 and 2.
    for (const Member& mv : kMembers)
        if (mv.scheme == Scheme::swapPairs)
            for (std::size_t n : { 1, 2, 4 })
                for (std::size_t offset : { 0, 4, 8 })
                    runMember (mv, n, offset, offset);
}

TEST (FftBitReverseMovers, BlockCopiesBelowAndAboveTheScatterLimit)
{
    // Up to the limit the source is walked, above it the destination; the same permutation.
    for (const Member& mv : kMembers)
        if (mv.scheme == Scheme::blocks && mv.copy != nullptr)
        {
            const std::size_t limit = mv.element == 4 ? 131072 : 65536;
            for (std::size_t n : { limit, 2 * limit })
                for (std::size_t offset : { 0, 4 })
                    runMember (mv, n, offset, offset);
        }
}

TEST (FftBitReverseMovers, SecondEntryPointsEqualTheirTwins)
{
    struct Twins
    {
        InPlaceMover a, b;
        CopyMover ca, cb;
        std::size_t element;
        Scheme scheme;
    };
    const Twins twins[] = {
        { fftBitReverseSwap4InPlace_avx, fftBitReverseSwap4InPlaceB_avx, nullptr, nullptr, 4, Scheme::swapPairs },
        { fftBitReverseBlock8InPlace_avx, fftBitReverseBlock8InPlaceB_avx, nullptr, nullptr, 8, Scheme::blocks },
        { nullptr, nullptr, fftBitReverseBlock8Copy_avx, fftBitReverseBlock8CopyB_avx, 8, Scheme::blocks },
    };
    for (const Twins& t : twins)
        for (std::size_t n : { 8, 64, 4096 })
            for (std::size_t offset : { 0, 4 })
            {
                const auto table = tableFor (t.scheme, log2Of (n));
                Region x (n, t.element, offset), y (n, t.element, offset);
                std::vector<unsigned char> src (n * t.element);
                for (std::size_t i = 0; i < src.size(); ++i)
                    src[i] = static_cast<unsigned char> (i * 7 + 3);
                std::memcpy (x.data, src.data(), src.size());
                std::memcpy (y.data, src.data(), src.size());
                if (t.a != nullptr)
                {
                    t.a (x.data, n, table.data());
                    t.b (y.data, n, table.data());
                }
                else
                {
                    t.ca (src.data(), x.data, n, table.data());
                    t.cb (src.data(), y.data, n, table.data());
                }
                EXPECT_EQ (std::memcmp (x.data, y.data, src.size()), 0) << "n=" << n;
            }
}
} // namespace
