// Bit-reversal movers of the sse4 level for elements of 4, 8 and 16 bytes (a float; a complex
// float or a double; a complex double): n = 2^m elements, element k goes to rev_m(k). Bare
// movers, called by no entry point: no checks, no status. Arrays need 4-byte alignment only;
// wider alignment selects wider moves, with the same result. Copies need arrays that do not
// overlap and leave the source unchanged.
//
// Swap movers read the swap list of fftBuildSwapPairs (m) and take any n; the copies handle
// n < 8 without it. Permute movers read the bit-reverse table of fftBuildBitReverseTable (m)
// and take n = 8 or n >= 16; the copies read their source in order up to 131072 elements of 4
// bytes or 65536 of 8 or 16, and write their destination in order above.
#pragma once

#include <cstddef>
#include <cstdint>

void fftBitReverseSwapInPlace32_sse4 (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwapInPlace32Alt_sse4 (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwapInPlace64_sse4 (void* data, std::size_t n, const std::int32_t* swapList);
// Two elements per 16-byte access, regrouped in registers.
void fftBitReverseSwapInPlace64Wide_sse4 (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwapInPlace128_sse4 (void* data, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwapCopy32_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* swapList);
void fftBitReverseSwapCopy64_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* swapList);

void fftBitReversePermuteInPlace32_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteCopy32_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteInPlace64_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteCopy64_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteInPlace128_sse4 (void* data, std::size_t n, const std::int32_t* bitReverseTable);
void fftBitReversePermuteCopy128_sse4 (const void* src, void* dst, std::size_t n, const std::int32_t* bitReverseTable);
