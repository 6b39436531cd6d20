// The voice's view of its own melody analysis: the driver's marks, frames and frame-range pitch,
// lent only once the analysis is complete (while it runs, the arrays still move).
#pragma once

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "engine/CtvrJVoiceAnalysisSource.h"

class CtvrJMelodyAnalysisSource : public CtvrJVoiceAnalysisSource
{
public:
    explicit CtvrJMelodyAnalysisSource (CMelodyAnalyzer& analyzerToRead) : analyzer (analyzerToRead) {}

    CPitchMarksIf* getPitchMarks() override;
    const AnalysisFrame* getFrames() override;
    float getPitchOfFrameRange (int a, int b) override;

private:
    CMelodyAnalyzer& analyzer;
};
