// The chord choice for a melody without chords.
#include "dsp/harmony/Quorvane.h"

namespace QuorvaneClassic
{

// Not built yet: every note gets "no chord".
int CQuorvane::chooseChords (const std::int32_t* pitches, ClassicChord* chords, int count)
{
    if (count <= 0)
        return kResultOk;
    if (pitches == nullptr || chords == nullptr)
        return kResultInvalidArgument;
    for (int i = 0; i < count; ++i)
        chords[i] = ClassicChord {};
    return kResultOk;
}

} // namespace QuorvaneClassic
