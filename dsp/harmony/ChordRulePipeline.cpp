#include "dsp/harmony/ChordRulePipeline.h"

#include "dsp/harmony/QuorvaneV2.h"

namespace QuorvaneV2
{

void CChordRulePipeline::setRootNote (int) {}
void CChordRulePipeline::setOutputScale (int) {}
void CChordRulePipeline::setMelodyRow (int, int) {}
void CChordRulePipeline::setRulesText (const std::string&) {}

// Not built yet: reports a wrong state and leaves the engine's rows alone.
int CChordRulePipeline::harmonize (CQuorvaneV2&)
{
    return kResultWrongState;
}

int CChordRulePipeline::voiceNoteWithChord (CQuorvaneV2& engine, const ChordDescriptor&, int noteIndex)
{
    if (noteIndex < 0 || noteIndex >= engine.getNumChords() || noteIndex >= engine.getMelody().count())
        return kResultInvalidArgument;
    return kResultWrongState;
}

} // namespace QuorvaneV2
