/*
 * Binds the AVX level's backend entry points to the avx real-FFT primitives. Each one passes its
 * arguments straight through and returns the primitive's status.
 */
#include "dsp/analysis/CtvrfFFTAVX.h"

#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"

int CtvrfFFTAVXBackend::initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    return fftRealInitSpec_avx (spec, order, flag, hint);
}

int CtvrfFFTAVXBackend::forward (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealForward_avx (src, dst, spec, work);
}

int CtvrfFFTAVXBackend::forwardPadded (const float* src, float* dst, const FftRealSpec* spec, void* work,
                                       int nonzeroLength)
{
    // Because this entry exists, HasPaddedForward is true for this backend, so CtvrfFFTLevel's
    // forward calls it with windowLength instead of the full forward.
    return fftRealForwardPadded_avx (src, dst, spec, work, nonzeroLength);
}

int CtvrfFFTAVXBackend::inverse (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealInverse_avx (src, dst, spec, work);
}

// Compiles CtvrfFFTLevel's members for this backend here, matching the header's extern
// declaration.
template class CtvrfFFTLevel<CtvrfFFTAVXBackend>;
