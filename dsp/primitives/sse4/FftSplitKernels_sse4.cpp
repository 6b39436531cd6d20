// Radix kernels of the SSE4.2 level on separate real and imaginary arrays.
#include "dsp/primitives/sse4/FftSplitKernels_sse4.h"

#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"

#include <immintrin.h>

namespace cantorel_fft_split_sse4
{
namespace
{
// The same plan and pass-1 details as this level's interleaved kernels.
struct Level
{
    // Uses the same plan as the interleaved kernels, so for m = 10 both run radix-4, radix-8,
    // radix-8 passes after the first pass.
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse4 (m, radices); }
    static constexpr std::size_t kFourPointsFrom = 1024;
    static constexpr bool kOddBaseFromTable = false;
    static constexpr bool kDirect16 = false;
    static constexpr bool kPrefetch = true;
};
#include "dsp/primitives/detail/FftRadixSse.inl"
#include "dsp/primitives/detail/FftRadixSplitSse.inl"
} // namespace
} // namespace cantorel_fft_split_sse4

using namespace cantorel_fft_split_sse4;

// n arrives signed and is cast to size_t without a check. It must already be 8 or a power of two
// from 16 to 131072.
void fftComplexRadixForwardSplit_sse4 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work)
{
    // The template flag false selects the forward sign. The inverse passes true and nothing else
    // differs.
    radixNaturalSplit<false> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles, bitReverseTable, work);
}

void fftComplexRadixInverseSplit_sse4 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work)
{
    radixNaturalSplit<true> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles, bitReverseTable, work);
}

// Unlike the interleaved permuted kernels, this takes no interleave choice and no bit-reverse
// table. The 64-bit n is narrowed with static_cast.
void fftComplexRadixForwardSplitPermuted_sse4 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work)
{
    radixPermutedSplit<false> (re, im, static_cast<std::size_t> (n), twiddles, work);
}

void fftComplexRadixInverseSplitPermuted_sse4 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work)
{
    radixPermutedSplit<true> (re, im, static_cast<std::size_t> (n), twiddles, work);
}
