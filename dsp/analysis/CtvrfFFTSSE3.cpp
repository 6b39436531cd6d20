/*
 * Binds the SSE3 level's backend to the sse2 real-FFT primitives, passing each call straight
 * through. With no forwardPadded entry, the level's forward falls back to the full forward.
 */
#include "dsp/analysis/CtvrfFFTSSE3.h"

#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse2/FftRealTransforms_sse2.h"

int CtvrfFFTSSE3Backend::initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    return fftRealInitSpec_sse2 (spec, order, flag, hint);
}

int CtvrfFFTSSE3Backend::forward (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealForward_sse2 (src, dst, spec, work);
}

int CtvrfFFTSSE3Backend::inverse (const float* src, float* dst, const FftRealSpec* spec, void* work)
{
    return fftRealInverse_sse2 (src, dst, spec, work);
}

// Compiles CtvrfFFTLevel's members for this backend, pairing with the header's extern declaration.
template class CtvrfFFTLevel<CtvrfFFTSSE3Backend>;
