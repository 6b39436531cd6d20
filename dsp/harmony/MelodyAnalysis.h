// Per-note data the chord engine keeps about its melody: timing, note weights and the
// long-note flags, and the fields the harmonic-function analysis fills.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <cstdint>
#include <vector>

namespace QuorvaneV2
{

struct MelodyAnalysis
{
    std::vector<float> onset;
    std::vector<float> end;
    std::vector<float> interOnset;  // next onset - onset; the last note's duration
    std::vector<std::int32_t> pitch;
    std::vector<float> weight;      // interOnset, or the duration when it is less than half
    std::vector<std::int32_t> longNote;
    std::vector<std::int32_t> segmentStart;
    std::vector<std::int32_t> segmentAccent;
    std::vector<std::int32_t> functionGroup;

    float span = 0.0f;            // end of the last note - onset of the first
    float meanInterOnset = 0.0f;  // span / note count
    float medianWeight = 0.0f;

    int size() const { return static_cast<int> (pitch.size()); }

    // Rebuilds every array for the melody. An empty melody leaves empty arrays and zero
    // span, mean and median. Throws std::bad_alloc when memory runs out.
    void rebuild (const HarmonyNoteList& melody);
};

} // namespace QuorvaneV2
