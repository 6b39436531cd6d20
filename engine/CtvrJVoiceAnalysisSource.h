// What a recorded voice and its notes read of the voice's melody analysis: the pitch marks,
// one analysis frame per mark, and the pitch estimate of a frame range. The analysis driver
// serves it in the plug-in; tests serve it from hand-made marks.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"
#include "dsp/analysis/CPitchMarksIf.h"

class CtvrJVoiceAnalysisSource
{
public:
    virtual ~CtvrJVoiceAnalysisSource() = default;

    // Null when there is no analysis.
    virtual CPitchMarksIf* getPitchMarks() = 0;
    // One frame per pitch mark; null when there is no analysis.
    virtual const AnalysisFrame* getFrames() = 0;
    // The pitch of the frames [a, b); 0 or less for "no pitch".
    virtual float getPitchOfFrameRange (int a, int b) = 0;
};
