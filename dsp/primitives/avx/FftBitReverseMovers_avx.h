// Bit-reversal movers of the AVX level: put n = 2^k elements of 4, 8 or 16 bytes into
// bit-reversed order (element j goes to rev_k(j)). Bare movers: no checks, no status. Arrays
// need 4-byte alignment only; wider alignment selects wider moves. Out-of-place movers need
// arrays that do not overlap and leave the source unchanged.
//
// Swap-pair movers read the swap list of fftBuildSwapPairs (k); block movers read the
// bit-reverse table of fftBuildBitReverseTable (k) and need n >= 8. The B entry points behave
// exactly as their twins.
#pragma once

#include <cstddef>
#include <cstdint>

void fftBitReverseSwap4InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap4InPlaceB_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap8InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap8InPlaceNarrow_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap8InPlaceWide_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap16InPlace_avx (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap4Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwap8Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* swapList);

void fftBitReverseBlock4InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock8InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock8InPlaceB_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock16InPlace_avx (void* data, std::size_t n, const std::int32_t* bitReverseTable);
// Up to the scatter limit (131072 elements of 4 bytes, 65536 of 8 or 16) the source is walked
// block by block; above it the destination is.
void fftBitReverseBlock4Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock8Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock8CopyB_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReverseBlock16Copy_avx (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
