// Large-order complex FFT of the sse2 level.
#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse2
{
namespace
{
struct Level
{
    static std::int32_t rowBits (std::int32_t m) { return fftLargeRowBits_sse2 (m); }
    static constexpr std::int32_t kLargestRowOrder = 16;          // longer rows recurse
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 19;
    static constexpr std::int32_t kWholeArrayCopyFirstFrom = 18;   // out of place: copy, then in place
    static constexpr std::int32_t kFirstCopiedOrder = 20;          // tiles: copy, then in place
    static constexpr std::size_t kCopyPieceBytes = std::size_t { 8 } << 20;
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse2;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse2;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse2;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse2;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse2;
    static constexpr auto copy = vecCopyStreaming_sse2;
};
#include "dsp/primitives/detail/FftLargeOrderSse.inl"
} // namespace
} // namespace cantorel_fft_sse2

void fftComplexLargeForward_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::transform<false> (*spec, src, dst, m, work);
}

void fftComplexLargeInverse_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::transform<true> (*spec, src, dst, m, work);
}

void fftLargeBitReverse_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::bitReverse (*spec, src, dst, m, work);
}

void fftBitReverseTile_sse2 (float* tile, const std::int32_t* swapList)
{
    cantorel_fft_sse2::bitReverseTile (tile, swapList);
}
