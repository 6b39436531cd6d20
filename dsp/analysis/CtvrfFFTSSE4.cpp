/*
 * Binds the SSE4 level's backend to the sse4 real-FFT primitives, passing each call straight
 * through. With no forwardPadded entry, the level's forward uses the full forward.
 */
#include "dsp/analysis/CtvrfFFTSSE4.h"

#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "dsp/primitives/sse4/FftRealTransforms_sse4.h"

int CtvrfFFTSSE4Backend::initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    return fftRealInitSpec_sse4 (spec, order, flag, hint);
}

int CtvrfFFTSSE4Backend::forward (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealForward_sse4 (src, dst, spec, work);
}

int CtvrfFFTSSE4Backend::inverse (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealInverse_sse4 (src, dst, spec, work);
}

// Compiles CtvrfFFTLevel's members for this backend, pairing with the header's extern declaration.
template class CtvrfFFTLevel<CtvrfFFTSSE4Backend>;
