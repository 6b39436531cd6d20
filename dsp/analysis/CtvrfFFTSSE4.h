// The SSE4.2 level's real FFT object: an adapter over the signal primitives' SSE4.2 real FFT.
#pragma once

#include "dsp/analysis/CtvrfFFTLevel.h"

#include <cstdint>

// The entry points of the sse4 real FFT that the object calls.
struct CtvrfFFTSSE4Backend
{
    static int initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint);
    static int forward (const float* src, float* dst, const FftRealSpec* spec, void* work);
    static int inverse (const float* src, float* dst, const FftRealSpec* spec, void* work);
};

extern template class CtvrfFFTLevel<CtvrfFFTSSE4Backend>;
using CtvrfFFTSSE4 = CtvrfFFTLevel<CtvrfFFTSSE4Backend>;
