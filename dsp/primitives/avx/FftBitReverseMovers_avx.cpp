// Bit-reversal movers of the AVX level, over the body the SSE levels share.
#include "dsp/primitives/avx/FftBitReverseMovers_avx.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace fft_movers_avx
{
namespace
{
#include "dsp/primitives/detail/FftBitReverseMovers.inl"
} // namespace
} // namespace fft_movers_avx

using namespace fft_movers_avx;

void fftBitReverseSwap4InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    // Sizes below 4 (1 or 2 elements) are already in bit-reversed order, so nothing moves.
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    // At an 8-byte boundary the pair mover is chosen for these 4-byte elements; at other addresses
    // each element moves on its own.
    if (alignedTo (d, 8))
        swapInPlaceByPair<Pairs4> (d, n, swapList);
    else
        swapInPlaceByElement<4> (d, n, swapList);
}

void fftBitReverseSwap4InPlaceB_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    // Gives the same result as the unsuffixed mover; it only forwards.
    fftBitReverseSwap4InPlace_avx (data, n, swapList);
}

void fftBitReverseSwap8InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    // For 8-byte elements a 16-byte boundary selects the pair mover with both flags set; other
    // addresses fall back to single elements.
    if (alignedTo (d, 16))
        swapInPlaceByPair<Pairs8<true, true>> (d, n, swapList);
    else
        swapInPlaceByElement<8> (d, n, swapList);
}

void fftBitReverseSwap8InPlaceNarrow_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    // The narrow variant moves single elements whatever the alignment.
    swapInPlaceByElement<8> (static_cast<unsigned char*> (data), n, swapList);
}

void fftBitReverseSwap8InPlaceWide_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    // The wide variant always uses the pair mover; alignment only chooses which flag pair it is
    // built with.
    if (alignedTo (d, 16))
        swapInPlaceByPair<Pairs8<true, true>> (d, n, swapList);
    else
        swapInPlaceByPair<Pairs8<false, false>> (d, n, swapList);
}

void fftBitReverseSwap16InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    // 16-byte elements always move one at a time.
    swapInPlaceByElement<16> (static_cast<unsigned char*> (data), n, swapList);
}

void fftBitReverseSwap4Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    // Unlike the in-place movers, no small-n return comes before the copy.
    swapCopy<4> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void fftBitReverseSwap8Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    swapCopy<8> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void fftBitReverseBlock4InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    // Nothing here checks n, so the n >= 8 that the block movers need falls on the caller.
    blockInPlaceAnyAlignment<4, Block4> (data, n, bitReverseTable);
}

void fftBitReverseBlock8InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<8, Block8> (data, n, bitReverseTable);
}

void fftBitReverseBlock8InPlaceB_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    fftBitReverseBlock8InPlace_avx (data, n, bitReverseTable);
}

void fftBitReverseBlock16InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<16, Block16> (data, n, bitReverseTable);
}

void fftBitReverseBlock4Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    // 4-byte elements use their own scatter limit, so 131072 of them still walk the source, while
    // 8- and 16-byte copies switch to walking the destination above 65536.
    blockCopyAnyAlignment<4, Block4> (src, dst, n, bitReverseTable, kScatterLimit4);
}

void fftBitReverseBlock8Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<8, Block8> (src, dst, n, bitReverseTable, kScatterLimitWide);
}

void fftBitReverseBlock8CopyB_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    // Forwards to the unsuffixed 8-byte block copy.
    fftBitReverseBlock8Copy_avx (src, dst, n, bitReverseTable);
}

void fftBitReverseBlock16Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<16, Block16> (src, dst, n, bitReverseTable, kScatterLimitWide);
}
