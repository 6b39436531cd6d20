/*
 * Forwards each request to the analyzer only once isDone() is true; before that, callers get null
 * pointers or a pitch of 0 and must handle them.
 */
#include "engine/CtvrJMelodyAnalysisSource.h"

CPitchMarksIf* CtvrJMelodyAnalysisSource::getPitchMarks()
{
    return analyzer.isDone() ? analyzer.getPitchMarks() : nullptr;
}

const AnalysisFrame* CtvrJMelodyAnalysisSource::getFrames()
{
    if (! analyzer.isDone())
        return nullptr;

    AnalysisFrame* frames = nullptr;
    analyzer.getFrames (&frames);
    return frames;
}

float CtvrJMelodyAnalysisSource::getPitchOfFrameRange (int a, int b)
{
    return analyzer.isDone() ? analyzer.getPitchOfFrameRange (a, b) : 0.0f;
}
