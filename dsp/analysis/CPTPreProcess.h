// The pitch tracker's input stage: brings the signal to 11025 Hz and band-limits it to
// 30 Hz .. 4 kHz.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CResampleBase;
namespace tTRELLAN { class CEqIf; }

class CPTPreProcess : public TvrfAllocated
{
public:
    static constexpr float kOutputRate = 11025.0f;
    static constexpr int kMaxInput = 16384;

    // 5000003 for a rate not above 0 or a decimation other than 1; 1000001 for memory.
    static int create (CPTPreProcess** out, float inputRate, int decimation);
    static int destroy (CPTPreProcess** pre);
    virtual ~CPTPreProcess();

    // Converts n (at most kMaxInput) samples into dst, which must hold maxOutput(n)
    // samples; returns the samples written. dst may be src when it is large enough.
    int process (const float* src, float* dst, int n);
    // Upper bound of process's output for n input samples.
    int maxOutput (int n) const;
    // Input samples needed for count more output samples.
    int need (int count) const;
    // Re-creates the resampler and clears both filters.
    int reset();

private:
    CPTPreProcess (float inputRate, int decimation);
    int build();

    CResampleBase* resampler = nullptr;
    tTRELLAN::CEqIf* lowPass = nullptr;
    tTRELLAN::CEqIf* highPass = nullptr;
    int decimation;
    float inputRate;
    float outputRate = kOutputRate;
};
