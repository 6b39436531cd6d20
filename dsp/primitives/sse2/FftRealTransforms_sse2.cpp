// Real FFT entry points of the sse2 level: orders 7 to 16 run the natural-order radix kernels, order 17 an explicit bit reversal and the permuted kernel,
// orders 18 to 29 the large-order method.
#include "dsp/primitives/sse2/FftRealTransforms_sse2.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"
#include "dsp/primitives/sse4/FftCodelets_sse.h"
#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealPasses_sse2.h"

#include <cstddef>
#include <cstdint>

namespace cantorel_fft_sse2
{
namespace
{
// sse2 parameters for the shared real-transform body included below. They give the order limits of
// the natural-order and radix paths, plus this level's complex, permutation, scaling, post and pre
// kernels.
struct Level
{
    // Up to order 16 the natural-order kernels run, and kLargestRadixOrder extends the radix path
    // to 17.
    static constexpr std::int32_t kLargestNaturalOrder = 16;
    // Small-transform codelets come from the table declared in the sse4 codelet header.
    static const FftCodelet* codelets() { return fftCodeletTable_sse2; }
    static constexpr std::int32_t kLargestRadixOrder = 17;
    static constexpr auto largeForward = fftComplexLargeForward_sse2;
    static constexpr auto largeInverse = fftComplexLargeInverse_sse2;
    static constexpr auto radixForward = fftComplexRadixForward_sse2;
    static constexpr auto radixInverse = fftComplexRadixInverse_sse2;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse2;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse2;
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse2;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse2;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse2;
    // Real post and pre passes, each choosing its aligned or unaligned variant from the pointers
    // at run time.
    static constexpr auto post = fftRealPostProcess_sse2;
    static constexpr auto pre = fftRealPreProcess_sse2;
};
#include "dsp/primitives/detail/FftRealTransformsSse.inl"
} // namespace
} // namespace cantorel_fft_sse2

// Forward real transform through the shared body, returning its status.
PrimStatus fftRealForward_sse2 (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return cantorel_fft_sse2::forward (src, dst, spec, work);
}

// Inverse counterpart, with the same arguments and status.
PrimStatus fftRealInverse_sse2 (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return cantorel_fft_sse2::inverse (src, dst, spec, work);
}
