// The chord choice for a melody without chords.
#include "dsp/harmony/ChordChooser.h"
#include "dsp/harmony/Quorvane.h"

namespace QuorvaneClassic
{

int CQuorvane::chooseChords (const std::int32_t* pitches, ClassicChord* chords, int count)
{
    if (count <= 0)
        return kResultOk;
    if (pitches == nullptr || chords == nullptr)
        return kResultInvalidArgument;
    CChordChooser (*this).choose (pitches, chords, count);
    return kResultOk;
}

} // namespace QuorvaneClassic
