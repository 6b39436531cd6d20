// Helpers for the bit-reversal mover tests of every level: the tables a mover reads, guarded
// arrays at chosen offsets, element patterns that show a torn or misplaced element, and the
// plain permutation as the oracle.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace movertest
{
enum class Scheme
{
    swapPairs,
    blocks,
};

inline std::size_t reverseBits (std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((j >> b) & 1u) << (bits - 1 - b);
    return r;
}

inline int log2Of (std::size_t n)
{
    int k = 0;
    while ((std::size_t { 1 } << k) < n)
        ++k;
    return k;
}

// The table a member reads, built for k = log2 n (with room for the small k that read none).
inline std::vector<std::int32_t> tableFor (Scheme scheme, int k)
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
inline void fillElements (unsigned char* p, std::size_t n, std::size_t element)
{
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t w = 0; w < element / 4; ++w)
        {
            const std::uint32_t v = static_cast<std::uint32_t> (j * 16 + w + 1);
            std::memcpy (p + j * element + 4 * w, &v, 4);
        }
}

// Empty when result[rev(j)] = original element j for every j, else the first mismatch.
inline std::string checkReversed (const unsigned char* result, std::size_t n, std::size_t element)
{
    std::vector<unsigned char> original (n * element);
    fillElements (original.data(), n, element);
    const int k = log2Of (n);
    for (std::size_t j = 0; j < n; ++j)
        if (std::memcmp (result + reverseBits (j, k) * element, original.data() + j * element, element) != 0)
            return "element " + std::to_string (j);
    return {};
}

} // namespace movertest
