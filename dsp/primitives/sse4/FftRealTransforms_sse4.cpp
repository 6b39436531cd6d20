// Real FFT entry points of the sse4 level: orders 7 to 18 run the natural-order radix kernels,
// orders 19 to 29 the large-order method.
#include "dsp/primitives/sse4/FftRealTransforms_sse4.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"
#include "dsp/primitives/sse4/FftCodelets_sse.h"
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealPasses_sse4.h"

#include <cstddef>
#include <cstdint>

namespace cantorel_fft_sse4
{
namespace
{
// Binds this level's kernels and limits for the included transform code. Every function member
// names an _sse4 function, so the shared code calls only this level's kernels.
struct Level
{
    static constexpr std::int32_t kLargestNaturalOrder = 18;
    static const FftCodelet* codelets() { return fftCodeletTable_sse4; }
    // The same value, 18, as kLargestRadixOrder in the set-up file's Level, since this level's
    // transforms read only records built by that set-up.
    static constexpr std::int32_t kLargestRadixOrder = 18;
    static constexpr auto largeForward = fftComplexLargeForward_sse4;
    static constexpr auto largeInverse = fftComplexLargeInverse_sse4;
    static constexpr auto radixForward = fftComplexRadixForward_sse4;
    static constexpr auto radixInverse = fftComplexRadixInverse_sse4;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse4;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse4;
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse4;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse4;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse4;
    // post and pre are the in-place and copying real passes. pre may take src equal to dst.
    static constexpr auto post = fftRealPostProcess_sse4;
    static constexpr auto pre = fftRealPreProcess_sse4;
};
#include "dsp/primitives/detail/FftRealTransformsSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

PrimStatus fftRealForward_sse4 (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    // spec must be a record from this level's set-up. The status is returned unchanged from the
    // shared forward.
    return cantorel_fft_sse4::forward (src, dst, spec, work);
}

PrimStatus fftRealInverse_sse4 (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    // Mirrors the forward entry point, using the shared inverse.
    return cantorel_fft_sse4::inverse (src, dst, spec, work);
}
