// Bit-reversal movers of the sse4 level, over the body every level shares.
#include "dsp/primitives/sse4/FftBitReverseMovers_sse4.h"

#include <cstring>
#include <immintrin.h>

namespace fft_movers_sse4
{
namespace
{
#include "dsp/primitives/detail/FftBitReverseMovers.inl"

// 4-byte elements as 8-byte pairs when the data allow, else one by one.
void swap32 (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    if (alignedTo (d, 8))
        swapInPlaceByPair<Pairs4> (d, n, swapList);
    else
        swapInPlaceByElement<4> (d, n, swapList);
}
} // namespace
} // namespace fft_movers_sse4

using namespace fft_movers_sse4;

void fftBitReverseSwapInPlace32_sse4 (void* data, std::size_t n, const std::int32_t* swapList)
{
    swap32 (data, n, swapList);
}

void fftBitReverseSwapInPlace32Alt_sse4 (void* data, std::size_t n, const std::int32_t* swapList)
{
    swap32 (data, n, swapList);
}

void fftBitReverseSwapInPlace64_sse4 (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    swapInPlaceByElement<8> (static_cast<unsigned char*> (data), n, swapList);
}

void fftBitReverseSwapInPlace64Wide_sse4 (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    if (alignedTo (d, 16))
        swapInPlaceByPair<Pairs8<true, true>> (d, n, swapList);
    else
        swapInPlaceByPair<Pairs8<false, true>> (d, n, swapList);
}

void fftBitReverseSwapInPlace128_sse4 (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    swapInPlaceByElement<16> (static_cast<unsigned char*> (data), n, swapList);
}

void fftBitReverseSwapCopy32_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    swapCopy<4> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void fftBitReverseSwapCopy64_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    swapCopy<8> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void fftBitReversePermuteInPlace32_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<4, Block4> (data, n, bitReverseTable);
}

void fftBitReversePermuteCopy32_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<4, Block4> (src, dst, n, bitReverseTable, kScatterLimit4);
}

void fftBitReversePermuteInPlace64_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<8, Block8> (data, n, bitReverseTable);
}

void fftBitReversePermuteCopy64_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<8, Block8> (src, dst, n, bitReverseTable, kScatterLimitWide);
}

void fftBitReversePermuteInPlace128_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<16, Block16> (data, n, bitReverseTable);
}

void fftBitReversePermuteCopy128_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<16, Block16> (src, dst, n, bitReverseTable, kScatterLimitWide);
}
