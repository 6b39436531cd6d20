// The intelligent four-, three- and two-voice search of the per-style engine.
#include "dsp/harmony/IntelligentSearch.h"
#include "dsp/harmony/Quorvane.h"

namespace QuorvaneClassic
{

int CQuorvane::voiceIntelligent (int melodyPitch, ClassicVoicing* voicing, const ClassicChord& chord)
{
    if (voicing == nullptr)
        return kResultInvalidArgument;
    const int a = quantizeMelody (melodyPitch);

    if (chord.isNoChord())
    {
        // Keep the harmony of the previous note around the new melody; the memory stays.
        const int below = harmonyVoices - voicesAbove;
        ClassicVoicing v { { a, -1, -1, -1 } };
        size_t k = 1;
        for (int pos = 0; pos < 4; ++pos)
            if (pos != below)
                v[k++] = previousVoicing[static_cast<size_t> (pos)];
        *voicing = v;
        return kResultOk;
    }

    // An all-zero cube still gives a voicing; it is counted, not reported.
    if (CIntelligentSearch (*this).run (a, chord, *voicing) == kResultEmptyInput)
        ++allZeroCubes;
    return kResultOk;
}

} // namespace QuorvaneClassic
