// Conversions between the chord engine's chord descriptors and the per-style engine's chords.
#pragma once

#include "dsp/harmony/ClassicTypes.h"
#include "dsp/harmony/HarmonyTypes.h"

namespace QuorvaneV2
{

// The per-style engine's view of a descriptor. Root is reduced to a pitch class; a chord
// without a root (negative Root) becomes "no chord".
QuorvaneClassic::ClassicChord toClassicChord (const ChordDescriptor& chord);

// Writes a per-style suggestion into a descriptor: root, types, the name (with sharps) and
// Inversion -1.
void applyClassicChord (ChordDescriptor& chord, const QuorvaneClassic::ClassicChord& suggestion);

} // namespace QuorvaneV2
