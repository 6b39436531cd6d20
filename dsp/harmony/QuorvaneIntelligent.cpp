// The intelligent four-, three- and two-voice search of the per-style engine.
#include "dsp/harmony/Quorvane.h"

namespace QuorvaneClassic
{

// Not built yet: reports a wrong state so that the chord engine leaves its rows alone.
int CQuorvane::voiceIntelligent (int /*melodyPitch*/, ClassicVoicing* voicing, const ClassicChord& /*chord*/)
{
    if (voicing == nullptr)
        return kResultInvalidArgument;
    return kResultWrongState;
}

} // namespace QuorvaneClassic
