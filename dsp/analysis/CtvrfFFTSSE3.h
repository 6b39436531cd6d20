// The SSE3 level's real FFT object: an adapter over the SSE2/SSE3 real FFT. It behaves as
// CtvrfFFTSSE2 does, but is a class of its own: each level's destroyer takes only its own objects.
#pragma once

#include "dsp/analysis/CtvrfFFTLevel.h"

#include <cstdint>

// The entry points of the sse2 real FFT that the object calls.
struct CtvrfFFTSSE3Backend
{
    static int initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint);
    static int forward (const float* src, float* dst, const FftRealSpec* spec, void* work);
    static int inverse (const float* src, float* dst, const FftRealSpec* spec, void* work);
};

extern template class CtvrfFFTLevel<CtvrfFFTSSE3Backend>;
using CtvrfFFTSSE3 = CtvrfFFTLevel<CtvrfFFTSSE3Backend>;
