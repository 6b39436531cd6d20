// Radix kernels and whole-array bit reversal of the SSE4.2 level. The level's plan puts the
// radix-4 passes first and fills the rest with radix-8 passes; pass 1 reads four adjacent
// points per offset from 1024 points on, and the permuted kernels prefetch.
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse4
{
namespace
{
// Compile-time settings of this level, declared before the included radix and bit-reverse code so
// that this code can name Level. The split and two-level kernel files repeat the same values.
struct Level
{
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse4 (m, radices); }
    static constexpr std::size_t kFourPointsFrom = 1024;
    static constexpr bool kOddBaseFromTable = false;
    static constexpr bool kDirect16 = false;
    static constexpr bool kPrefetch = true;
};
#include "dsp/primitives/detail/FftRadixSse.inl"
#include "dsp/primitives/detail/FftBitReverseSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

using namespace cantorel_fft_sse4;

// Covers the m - 2 bits of the plan with radix-4 passes (2 bits each) and radix-8 passes (3 bits
// each). For m = 10, left goes 8, 6, 3, 0, which gives {4, 8, 8} and returns 3. If m is below 3,
// nothing is written and 0 is returned. radices must have room for the returned count.
std::int32_t fftRadixPlan_sse4 (std::int32_t m, std::int32_t* radices)
{
    std::int32_t count = 0;
    std::int32_t left = m - 2;
    while (left > 0)
    {
        // A radix-4 pass is chosen only while left is not a multiple of 3. Once it is, each later
        // subtraction of 3 keeps it one, so there are at most two radix-4 passes and they all come
        // first.
        const std::int32_t radix = left % 3 != 0 ? 4 : 8;
        radices[count++] = radix;
        left -= radix == 4 ? 2 : 3;
    }
    return count;
}

void fftComplexRadixForward_sse4 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work)
{
    // The template flag false selects the forward sign. The inverse below differs only in passing
    // true.
    radixNatural<false> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixInverse_sse4 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work)
{
    radixNatural<true> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixForwardPermuted_sse4 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave)
{
    radixPermuted<false> (data, n, twiddles, work, interleave);
}

void fftComplexRadixInversePermuted_sse4 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave)
{
    radixPermuted<true> (data, n, twiddles, work, interleave);
}

void fftBitReversePermuteInPlace_sse4 (float* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    bitReverseInPlace (data, n, bitReverseTable);
}

void fftBitReversePermuteCopy_sse4 (const float* src, float* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    bitReverseCopy (src, dst, n, bitReverseTable);
}
