// Radix kernels and whole-array bit reversal of the SSE2/SSE3 level. Its plan chooses radix 8
// on the first choice only for some orders and may end on radix-4 passes; pass 1 always reads
// two adjacent points per offset and takes the base of the odd offsets from the table; 16
// points go straight from the source to the destination without a working buffer.
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse2
{
namespace
{
struct Level
{
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse2 (m, radices); }
    static constexpr std::size_t kFourPointsFrom = 0;
    static constexpr bool kOddBaseFromTable = true;
    static constexpr bool kDirect16 = true;
    static constexpr bool kPrefetch = false;
};
#include "dsp/primitives/detail/FftRadixSse.inl"
#include "dsp/primitives/detail/FftBitReverseSse.inl"

bool eightFirst (std::int32_t m)
{
    return m == 7 || m == 10 || m == 11 || m == 13 || m == 14;
}
} // namespace
} // namespace cantorel_fft_sse2

using namespace cantorel_fft_sse2;

std::int32_t fftRadixPlan_sse2 (std::int32_t m, std::int32_t* radices)
{
    std::int32_t count = 0;
    std::int32_t left = m - 2;
    while (left > 0)
    {
        const bool eight = left == 3 || (count == 0 ? eightFirst (m) : left > 4);
        radices[count++] = eight ? 8 : 4;
        left -= eight ? 3 : 2;
    }
    return count;
}

void fftComplexRadixForward_sse2 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work)
{
    radixNatural<false> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixInverse_sse2 (const float* src, float* dst, std::size_t n, const float* twiddles,
                                  const std::int32_t* bitReverseTable, float* work)
{
    radixNatural<true> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixForwardPermuted_sse2 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave)
{
    radixPermuted<false> (data, n, twiddles, work, interleave);
}

void fftComplexRadixInversePermuted_sse2 (float* data, std::size_t n, const float* twiddles, float* work,
                                          std::int32_t interleave)
{
    radixPermuted<true> (data, n, twiddles, work, interleave);
}

void fftBitReversePermuteInPlace_sse2 (float* data, std::size_t n, const std::int32_t* bitReverseTable)
{
    bitReverseInPlace (data, n, bitReverseTable);
}

void fftBitReversePermuteCopy_sse2 (const float* src, float* dst, std::size_t n, const std::int32_t* bitReverseTable)
{
    bitReverseCopy (src, dst, n, bitReverseTable);
}
