// The pitch-mark finder's interface: it streams a signal in and appends one mark per pitch
// period to a mark store.
#pragma once

#include "dsp/analysis/TvrfAllocated.h"

class CPitchMarksIf;

class CPSOLAAnalysisIf : public TvrfAllocated
{
public:
    virtual ~CPSOLAAnalysisIf() = default;

    // Back to the initial lengths; empties the store and appends the first mark at 0.
    virtual int reset() = 0;
    // Appends n frames (the sum of all channels) when arrays is given, at most getFreeRoom;
    // then finds every mark the buffered signal allows. Never fails: 0.
    virtual int process (const float* const* arrays, int n) = 0;
    // Moves the last mark on by the hop and appends a mark there without measurements.
    virtual int skipHop() = 0;
    // End of input: the last mark goes to the end of the signal.
    virtual int finish() = 0;
    virtual int getFreeRoom() const = 0;

protected:
    CPSOLAAnalysisIf() = default;
    CPSOLAAnalysisIf (const CPSOLAAnalysisIf&) = delete;
    CPSOLAAnalysisIf& operator= (const CPSOLAAnalysisIf&) = delete;
};

class CPSOLAAnalysisEnhIf : public CPSOLAAnalysisIf
{
};
