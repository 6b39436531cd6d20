// Radix kernels of the SSE2/SSE3 level on separate real and imaginary arrays.
#include "dsp/primitives/sse2/FftSplitKernels_sse2.h"

#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"

#include <immintrin.h>

namespace cantorel_fft_split_sse2
{
namespace
{
// The same plan and pass-1 details as this level's interleaved kernels.
struct Level
{
    // Level is used only by the included .inl bodies, since nothing else in this file refers to
    // it. plan returns whatever fftRadixPlan_sse2 returns for m and fills radices through it.
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse2 (m, radices); }
    static constexpr std::size_t kFourPointsFrom = 0;
    static constexpr bool kOddBaseFromTable = true;
    static constexpr bool kDirect16 = true;
    static constexpr bool kPrefetch = false;
};
#include "dsp/primitives/detail/FftRadixSse.inl"
#include "dsp/primitives/detail/FftRadixSplitSse.inl"
} // namespace
} // namespace cantorel_fft_split_sse2

using namespace cantorel_fft_split_sse2;

// Reads the split input and writes the split output in natural order, with work as scratch. The
// template flag false selects the forward direction.
void fftComplexRadixForwardSplit_sse2 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work)
{
    // n is widened to size_t without a check, so a negative n would become a huge count; callers
    // must pass a positive n.
    radixNaturalSplit<false> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles, bitReverseTable, work);
}

// Same path as the forward form, with the flag true selecting the inverse direction.
void fftComplexRadixInverseSplit_sse2 (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                     std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                     float* work)
{
    radixNaturalSplit<true> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles, bitReverseTable, work);
}

// The permuted forms work in place on re and im and take no bit-reverse table, unlike the
// natural-order forms.
void fftComplexRadixForwardSplitPermuted_sse2 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work)
{
    radixPermutedSplit<false> (re, im, static_cast<std::size_t> (n), twiddles, work);
}

// Inverse of the permuted form above, with the same in-place arrays.
void fftComplexRadixInverseSplitPermuted_sse2 (float* re, float* im, std::uint64_t n, const float* twiddles, float* work)
{
    radixPermutedSplit<true> (re, im, static_cast<std::size_t> (n), twiddles, work);
}
