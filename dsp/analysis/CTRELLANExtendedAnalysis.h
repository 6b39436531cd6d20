// The pitch analysis' mark finder: the streaming finder plus the re-analysis of a region of
// the recording towards a given pitch.
#pragma once

#include "dsp/analysis/CPSOLAAnalysis.h"

namespace cantorel
{

class CTRELLANExtendedAnalysis : public CPSOLAAnalysis
{
public:
    static int create (CTRELLANExtendedAnalysis** out, CPitchMarksIf* marks, float sampleRate, int channels,
                       int blockLength, bool useTracker, int bufferLength = 0);
    ~CTRELLANExtendedAnalysis() override = default;

    // Re-finds the marks of the region that starts at mark firstMark (n samples of the
    // recording from there, per-channel arrays) with the period of targetPitch, and splices
    // them into the store. 5000003 for a bad mark index or region, 1000001 for memory.
    int reanalyseRange (const float* const* arrays, int n, int firstMark, float targetPitch);

private:
    CTRELLANExtendedAnalysis (CPitchMarksIf* marks, float sampleRate, int channels)
        : CPSOLAAnalysis (marks, sampleRate, channels) {}
};

} // namespace cantorel
