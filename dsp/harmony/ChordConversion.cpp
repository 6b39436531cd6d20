/*
 * Converts between chord descriptors and the per-style engine's chords; four-note types differ by
 * 3 between the two codings, and triad types below 7 carry over.
 */
#include "dsp/harmony/ChordConversion.h"

#include "dsp/harmony/ChordsAndScales.h"

namespace QuorvaneV2
{

using QuorvaneClassic::ClassicChord;

ClassicChord toClassicChord (const ChordDescriptor& chord)
{
    ClassicChord c;
    if (chord.Root < 0)
        return c;
    const int four = chord.FourVoicedType;
    c.root = mod12 (chord.Root);
    // Four notes for the four-note types in the named range or any type above the triad marker;
    // otherwise three.
    c.noteCount = ((four >= kFourMajorSeventh && four <= kFourMinorMajorSeventh) || four > kFourIsTriad) ? 4 : 3;
    c.triadCode = chord.TriadType < 7 ? chord.TriadType : QuorvaneClassic::kClassicOtherTriad;
    // Every code below 17, the triad marker included, shifts down by 3, the reverse of
    // applyClassicChord.
    c.fourNoteCode = four >= 17 ? QuorvaneClassic::kClassicOtherFourNote : four - 3;
    return c;
}

void applyClassicChord (ChordDescriptor& chord, const ClassicChord& suggestion)
{
    chord.Root = suggestion.root;
    int type;
    if (suggestion.fourNoteCode == QuorvaneClassic::kClassicNoFourNote)
    {
        chord.TriadType = suggestion.triadCode;
        chord.FourVoicedType = kFourIsTriad;
        type = chord.TriadType;
    }
    else
    {
        chord.FourVoicedType = suggestion.fourNoteCode + 3;
        chord.TriadType = kTriadIsFourNote;
        type = chord.FourVoicedType;
    }
    chord.ChordString = getChordName (chord.Root, type, kSharps);
    chord.Inversion = -1;
}

} // namespace QuorvaneV2
