// Large-order complex FFT of the sse4 level.
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse4
{
namespace
{
struct Level
{
    static std::int32_t rowBits (std::int32_t m) { return fftLargeRowBits_sse4 (m); }
    static constexpr std::int32_t kLargestRowOrder = 17;          // longer rows recurse
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 18;
    static constexpr std::int32_t kWholeArrayCopyFirstFrom = 99;   // out of place: copy, then in place
    static constexpr std::int32_t kFirstCopiedOrder = 23;          // tiles: copy, then in place
    static constexpr std::size_t kCopyPieceBytes = std::size_t { 64 } << 20;
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse4;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse4;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse4;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse4;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse4;
    static constexpr auto copy = vecCopyStreaming_sse4;
};
#include "dsp/primitives/detail/FftLargeOrderSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

void fftComplexLargeForward_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::transform<false> (*spec, src, dst, m, work);
}

void fftComplexLargeInverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::transform<true> (*spec, src, dst, m, work);
}

void fftLargeBitReverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::bitReverse (*spec, src, dst, m, work);
}

void fftBitReverseTile_sse4 (float* tile, const std::int32_t* swapList)
{
    cantorel_fft_sse4::bitReverseTile (tile, swapList);
}
