// Where a note's handle views put their handles, in pixels from the note's left edge on a note
// w pixels wide: shared by the drawing and by the hover map, which must agree to the pixel.
#pragma once

#include <juce_core/juce_core.h>

namespace pitchhandles
{
// The start side's end and the end side's start, kept 3 pixels from both edges (on a note
// narrower than 6 pixels the later limit wins).
inline float startSideEnd (float seconds, double pps, float w)
{
    return juce::jmin (juce::jmax ((float) (seconds * pps), 3.0f), w - 3.0f);
}

inline float endSideStart (float seconds, double pps, float w)
{
    return juce::jmax (juce::jmin ((float) (seconds * pps), w - 3.0f), 3.0f);
}

// The vibrato view's rate handle for a vibrato period of 0 (right) to 1 (left) on a note of
// the given duration, kept 3 pixels from the right edge.
inline float vibratoRateX (float period, double duration, double pps, float w)
{
    return juce::jmin (w - 3.0f, (float) (pps * (0.9 * duration - 0.8 * duration * period)));
}
} // namespace pitchhandles
