// The AVX level's real FFT object: an adapter over the signal primitives' AVX real FFT.
#pragma once

#include "dsp/analysis/CtvrfFFTLevel.h"

#include <cstdint>

// The entry points of the avx real FFT that the object calls.
struct CtvrfFFTAVXBackend
{
    static int initSpec (FftRealSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint);
    static int forward (const float* src, float* dst, const FftRealSpec* spec, void* work);
    // src holds zeros from nonzeroLength on.
    static int forwardPadded (const float* src, float* dst, const FftRealSpec* spec, void* work, int nonzeroLength);
    static int inverse (const float* src, float* dst, const FftRealSpec* spec, void* work);
};

extern template class CtvrfFFTLevel<CtvrfFFTAVXBackend>;
using CtvrfFFTAVX = CtvrfFFTLevel<CtvrfFFTAVXBackend>;
