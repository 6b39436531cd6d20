/*
 * Converts a mono signal from the input rate to the output rate and band-limits it: the resampler
 * writes into dst, then a 4000 Hz low-pass and a 30 Hz high-pass filter it in place, in that
 * order. create checks the arguments and runs build, which makes the resampler and both filters;
 * if build fails, the half-built object is deleted, and its destructor frees only the parts
 * already made. need and maxOutput size the caller's buffers around process.
 */
#include "dsp/analysis/CPTPreProcess.h"

#include "dsp/analysis/CEqIf.h"
#include "dsp/analysis/CResampleBase.h"

#include <cmath>

namespace
{
constexpr int kResampleQuality = 3;
}

int CPTPreProcess::create (CPTPreProcess** out, float inputRate, int decimation)
{
    if (out == nullptr)
        return tvrfErrBadArgument;
    *out = nullptr;
    // Averaging groups of samples (decimation above 1) is not used by the tracker.
    if (! (inputRate > 0.0f) || decimation != 1)
        return tvrfErrBadArgument;
    auto* made = new CPTPreProcess (inputRate, decimation);
    if (made == nullptr)
        return tvrfErrOutOfMemory;
    if (const int status = made->build())
    {
        delete made;
        return status;
    }
    *out = made;
    return tvrfOk;
}

int CPTPreProcess::destroy (CPTPreProcess** pre)
{
    if (pre == nullptr || *pre == nullptr)
        return tvrfErrBadArgument;
    delete *pre;
    *pre = nullptr;
    return tvrfOk;
}

CPTPreProcess::CPTPreProcess (float rate, int decimationFactor)
    : decimation (decimationFactor), inputRate (rate)
{
}

CPTPreProcess::~CPTPreProcess()
{
    if (resampler != nullptr)
        destroyResampler (&resampler);
    if (lowPass != nullptr)
        tTRELLAN::CEqIf::destroy (&lowPass);
    if (highPass != nullptr)
        tTRELLAN::CEqIf::destroy (&highPass);
}

int CPTPreProcess::build()
{
    if (const int status = createResampler (&resampler, kResampleQuality, kMaxInput, 1, CResampleBase::floatSamples))
        return status;
    if (const int status = tTRELLAN::CEqIf::create (&lowPass, outputRate, 1, tTRELLAN::CEqIf::lowPass))
        return status;
    if (const int status = tTRELLAN::CEqIf::create (&highPass, outputRate, 1, tTRELLAN::CEqIf::highPass))
        return status;
    lowPass->setParameters (4000.0f, 0.0f, 1.0f);
    highPass->setParameters (30.0f, 0.0f, 1.0f);
    return tvrfOk;
}

int CPTPreProcess::maxOutput (int n) const
{
    // An upper bound on process's output: for example, n = 100 with the output rate a quarter of
    // the input rate gives ceil (25) + 2 = 27.
    return static_cast<int> (std::ceil (static_cast<double> (n) * outputRate / inputRate)) + 2;
}

int CPTPreProcess::need (int count) const
{
    return resampler->neededInput (count, inputRate, outputRate);
}

int CPTPreProcess::process (const float* src, float* dst, int n)
{
    // Bad input writes nothing and reports 0 frames rather than an error code; the resampler was
    // built for at most kMaxInput samples per call.
    if (src == nullptr || dst == nullptr || n < 1 || n > kMaxInput)
        return 0;
    const int m = resampler->process (src, dst, inputRate, outputRate, 1, n);
    // The filters run only over the m samples just produced, so they keep their state across
    // calls.
    if (m > 0)
    {
        lowPass->processMono (dst, dst, m);
        highPass->processMono (dst, dst, m);
    }
    return m;
}

int CPTPreProcess::reset()
{
    // Same effect as a fresh resampler, without allocating.
    resampler->reset();
    lowPass->reset();
    highPass->reset();
    return tvrfOk;
}
