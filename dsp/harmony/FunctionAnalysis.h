// Harmonic-function analysis of a melody for the chord-rule harmonization: phrase
// segmentation with accents, repetition of the opening motif, scale degrees, the rules that
// fix the function before accents and at the end, and a second-order search that fills in
// the functions between fixed notes.
#pragma once

#include "dsp/harmony/MelodyAnalysis.h"

#include <cstdint>
#include <vector>

namespace QuorvaneV2
{

struct ScaleDegrees
{
    std::vector<std::int32_t> degree;      // 0 tonic ... 6 seventh; -1 without one
    std::vector<std::int32_t> alteration;  // 0 in the scale, +1 raised, -1 lowered
};

// Repeat flags of the opening motif (all 0 for fewer than eight notes).
std::vector<std::int32_t> openingMotifRepeats (const MelodyAnalysis& analysis, int root, int scale);

// segmentStart and segmentAccent of the analysis.
void segmentMelody (MelodyAnalysis& analysis, int root, int scale);

// Degrees relative to the output key. A note without pitch ends the computation: it and
// every later note keep degree -1.
ScaleDegrees scaleDegrees (const std::vector<std::int32_t>& pitch, int root, int scale);

// The rule stage: functionGroup at the first note, before every accent and at the last note.
void applyFunctionRules (MelodyAnalysis& analysis, const ScaleDegrees& degrees, int scale);

// Fills the groups of the anchors between two fixed notes (and after the last one).
void searchFunctions (MelodyAnalysis& analysis, const ScaleDegrees& degrees, int root, int scale);

// Segmentation, degrees, rules and search, as a mode-7 harmonization runs them. Notes
// without a usable degree end with group 0.
void analyseFunctions (MelodyAnalysis& analysis, int root, int scale);

} // namespace QuorvaneV2
