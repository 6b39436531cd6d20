// The entry points of one SSE level over the mover body every level shares. The including
// file defines CANTOREL_MOVERS_NAMESPACE and CANTOREL_MOVERS_NAME(name), its level's names.
namespace CANTOREL_MOVERS_NAMESPACE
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
} // namespace CANTOREL_MOVERS_NAMESPACE

using namespace CANTOREL_MOVERS_NAMESPACE;

void CANTOREL_MOVERS_NAME (fftBitReverseSwapInPlace32) (void* data, std::size_t n, const std::int32_t* swapList)
{
    swap32 (data, n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapInPlace32Alt) (void* data, std::size_t n, const std::int32_t* swapList)
{
    swap32 (data, n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapInPlace64) (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    swapInPlaceByElement<8> (static_cast<unsigned char*> (data), n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapInPlace64Wide) (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    auto* d = static_cast<unsigned char*> (data);
    if (alignedTo (d, 16))
        swapInPlaceByPair<Pairs8<true, true>> (d, n, swapList);
    else
        swapInPlaceByPair<Pairs8<false, true>> (d, n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapInPlace128) (void* data, std::size_t n, const std::int32_t* swapList)
{
    if (n < 4)
        return;
    swapInPlaceByElement<16> (static_cast<unsigned char*> (data), n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapCopy32) (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    swapCopy<4> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReverseSwapCopy64) (const void* src, void* dst, std::size_t n, const std::int32_t* swapList)
{
    swapCopy<8> (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst), n, swapList);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteInPlace32) (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<4, Block4> (data, n, bitReverseTable);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteCopy32) (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<4, Block4> (src, dst, n, bitReverseTable, kScatterLimit4);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteInPlace64) (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<8, Block8> (data, n, bitReverseTable);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteCopy64) (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<8, Block8> (src, dst, n, bitReverseTable, kScatterLimitWide);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteInPlace128) (void* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockInPlaceAnyAlignment<16, Block16> (data, n, bitReverseTable);
}

void CANTOREL_MOVERS_NAME (fftBitReversePermuteCopy128) (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    blockCopyAnyAlignment<16, Block16> (src, dst, n, bitReverseTable, kScatterLimitWide);
}
