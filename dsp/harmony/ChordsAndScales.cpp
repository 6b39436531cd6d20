/*
 * Scale and chord arithmetic on pitch classes. Scale membership comes from a 12-entry mask per
 * scale row, and chord notes are built around MIDI 60 from triad and four-note type codes.
 * getChordNotes is the hub: the two fit tests, the pitch-class test, identification names and both
 * chord-list builders all go through it. The list builders fill the caller's array with
 * terminators first, then overwrite from the front. The scale-step table is derived at compile
 * time from the mask table and is read by scaleStepInterval.
 */
#include "dsp/harmony/ChordsAndScales.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QuorvaneV2
{

// constexpr so that the scale-step table below can be built from it at compile time.
constexpr std::int32_t scaleMaskTable[kNumScales][12] = {
    { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 },  // Major
    { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0 },  // Dorian
    { 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0 },  // Phrygian
    { 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 },  // Lydian
    { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0 },  // Mixolydian
    { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 },  // Aeolic Minor
    { 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0 },  // Lokrian
    { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1 },  // Harmonic Minor
    { 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1 },  // Gipsy I
    { 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1 },  // Gipsy II
    { 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 },  // Whole Tone
    { 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 },  // Pentatonic maj
    { 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0 },  // Pentatonic min
    { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },  // chromatic
};

const std::int32_t chordIntervalTable[kNumChordTypes][4] = {
    { 0, 4, 7, 0 },     { 0, 3, 7, 0 },     { 0, 3, 6, 0 },     { 0, 4, 8, 0 },
    { -1, -1, -1, -1 }, { -1, -1, -1, -1 }, { 0, 5, 7, 0 },     { 0, 4, 7, 0 },
    { 0, 4, 7, 0 },     { 0, 4, 7, 11 },    { 0, 3, 7, 10 },    { 0, 4, 7, 10 },
    { 0, 3, 6, 10 },    { 0, 3, 6, 9 },     { 0, 3, 7, 11 },    { -1, -1, -1, -1 },
    { -1, -1, -1, -1 },
};

namespace
{
// Row 0 holds sharps and row 1 flats, matching kSharps and kFlats. getChordName takes the upper
// row for major-type names and the lower row for minor, diminished and half-diminished ones.
const char* const noteNamesUpper[2][12] = {
    { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" },
    { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" },
};
const char* const noteNamesLower[2][12] = {
    { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" },
    { "c", "db", "d", "eb", "e", "f", "gb", "g", "ab", "a", "bb", "b" },
};

ChordDescriptor makeChord (int root, int triad, int four, int inversion)
{
    ChordDescriptor c;
    c.Root = root;
    c.TriadType = triad;
    c.FourVoicedType = four;
    c.Inversion = inversion;
    return c;
}
} // namespace

// Counts the set entries of a row, e.g. 7 for Major, 5 for either pentatonic row, 12 for
// chromatic.
int scaleSize (int scale)
{
    if (! isValidScale (scale))
        return 0;
    int n = 0;
    for (int pc = 0; pc < 12; ++pc)
        n += scaleMaskTable[scale][pc] != 0 ? 1 : 0;
    return n;
}

int isInScale (int scale, int root, int pitch)
{
    if (! isValidScale (scale))
        return 0;
    // Subtracting the root before mod12 lets pitch and root be any MIDI numbers. For example, root
    // 2 and pitch 66 give class 4, which Major contains, so the result is 1.
    return scaleMaskTable[scale][mod12 (pitch - root)] != 0 ? 1 : 0;
}

void getChordNotes (const ChordDescriptor& chord, std::int32_t notes[4])
{
    for (int k = 0; k < 4; ++k)
        notes[k] = -1;

    const int triad = chord.TriadType;
    const int four = chord.FourVoicedType;
    // When both flags hold, the chord has no notes and all four places stay -1.
    const bool noTriad = triad == kNoTriad || triad == kTriadIsFourNote;
    const bool noFour = four == kNoFourNote || four == kFourIsTriad;
    if (noTriad && noFour)
        return;

    const int root = chord.Root;
    // The root is added to fixed MIDI values, so a root of 0-11 gives notes from 60 upward; minor
    // triad root 9 gives 69, 72, 76.
    notes[0] = root + 60;

    if (! noTriad)
    {
        int third = -1, fifth = -1;
        switch (triad)
        {
            case 0: case 7: third = 64; fifth = 67; break;
            case 1: third = 63; fifth = 67; break;
            case 2: third = 63; fifth = 66; break;
            case 3: third = 64; fifth = 68; break;
            case 6: third = 65; fifth = 67; break;
            case 8: third = 65; fifth = 69; break;
            // A triad code outside these cases leaves places 1 and 2 at -1, so only the root is
            // set.
            default: break;
        }
        if (third >= 0)
        {
            notes[1] = root + third;
            notes[2] = root + fifth;
        }
        // Rotates by the inversion and lifts every note an octave. C major 60, 64, 67 with
        // inversion 1 becomes 76, 79, 72; inversion 3 restores the order, one octave up.
        if (chord.Inversion > 0)
        {
            const std::int32_t w[3] = { notes[0], notes[1], notes[2] };
            for (int k = 0; k < 3; ++k)
                notes[k] = w[(chord.Inversion + k) % 3] + 12;
        }
    }

    // The four-note intervals are added to notes[0], which may already be inverted, and overwrite
    // any triad notes in places 1 and 2.
    if (! noFour)
    {
        int a = 0, b = 0, c = 0;
        switch (four)
        {
            case 9: a = 4; b = 7; c = 11; break;
            case 10: a = 3; b = 7; c = 10; break;
            case 11: a = 4; b = 7; c = 10; break;
            case 12: a = 3; b = 6; c = 10; break;
            case 13: a = 3; b = 6; c = 9; break;
            case 14: a = 3; b = 7; c = 11; break;
            case 17: a = 4; b = 8; c = 11; break;
            // An unknown four-note code leaves whatever the triad step produced.
            default: return;
        }
        notes[1] = notes[0] + a;
        notes[2] = notes[0] + b;
        notes[3] = notes[0] + c;
        if (chord.Inversion > 0)
        {
            const std::int32_t w[4] = { notes[0], notes[1], notes[2], notes[3] };
            for (int k = 0; k < 4; ++k)
                notes[k] = w[(chord.Inversion + k) % 4] + 12;
        }
    }
}

int chordFitsScale (const ChordDescriptor& chord, int scale, int root)
{
    std::int32_t notes[4];
    getChordNotes (chord, notes);
    for (int k = 0; k < 4; ++k)
    {
        // A gap in places 0-2 fails the chord, while a gap in place 3 only means a triad whose
        // notes all passed.
        if (notes[k] == -1)
            return k < 3 ? 0 : 1;
        if (! isInScale (scale, root, notes[k]))
            return 0;
    }
    return 1;
}

int chordFitsInputScale (const ChordDescriptor& chord, int scale, int root)
{
    std::int32_t notes[4];
    getChordNotes (chord, notes);
    // A missing note is passed on as pitch -1 and tested through mod12 like any other.
    const int tested = chord.TriadType == kTriadIsFourNote ? 4 : 3;
    for (int k = 0; k < tested; ++k)
        if (! isInScale (scale, root, notes[k]))
            return 0;
    return 1;
}

int chordContainsPitchClass (int pitch, const ChordDescriptor& chord)
{
    std::int32_t notes[4];
    getChordNotes (chord, notes);
    // Stops at the first -1, since notes are written from the front.
    for (int k = 0; k < 4 && notes[k] != -1; ++k)
        if (mod12 (pitch - notes[k]) == 0)
            return 1;
    return 0;
}

std::string getChordName (int root, int type, int style)
{
    if (root < 0)
        return "--";
    // Any style other than kFlats falls back to sharps.
    const int s = style == kFlats ? kFlats : kSharps;
    const std::string upper = noteNamesUpper[s][mod12 (root)];
    const std::string lower = noteNamesLower[s][mod12 (root)];
    switch (type)
    {
        case 0: return upper;
        case 1: return lower;
        case 2: return lower + " dim";
        case 3: return upper + " aug";
        case 4: case 5: case 15: return "--";
        case 9: return upper + " M7";
        case 10: return lower + " m7";
        case 11: return upper + " 7";
        case 12: return lower + " m7b5";
        case 13: return lower + " dim7";
        case 14: return lower + " mM7";
        // Codes without a case, such as 6, 7, 8 and 16, get an empty name.
        default: return {};
    }
}

ChordDescriptor identifyChord (const std::int32_t notes[4])
{
    // Duplicates are removed by exact MIDI number, so the same class in two octaves stays twice.
    std::vector<int> used;
    for (int k = 0; k < 4; ++k)
        if (notes[k] != -1 && std::find (used.begin(), used.end(), notes[k]) == used.end())
            used.push_back (notes[k]);

    ChordDescriptor result = makeChord (0, kTriadIsFourNote, kFourIsTriad, 0);
    result.ChordString.clear();
    // With fewer than three distinct notes the result keeps root 0 and an empty name.
    if (used.size() < 3)
        return result;

    std::sort (used.begin(), used.end());
    const int bass = used.front();

    // Stack in thirds: lower everything above the first gap that is no third by an octave.
    for (size_t pass = 0; pass < used.size(); ++pass)
    {
        for (size_t k = 0; k + 1 < used.size(); ++k)
        {
            const int gap = used[k + 1] - used[k];
            if (gap != 3 && gap != 4)
            {
                for (size_t j = k + 1; j < used.size(); ++j)
                    used[j] -= 12;
                std::sort (used.begin(), used.end());
                break;
            }
        }
    }

    // The inversion is the stacked position of the lowest held note's class; in the example above
    // the bass 64 sits at index 1.
    for (size_t k = 0; k < used.size(); ++k)
        if (mod12 (used[k] - bass) == 0)
        {
            result.Inversion = static_cast<int> (k);
            break;
        }

    const int root = mod12 (used[0]);
    const int i1 = used[1] - used[0];
    const int i2 = used[2] - used[0];
    result.Root = root;

    int type = -1;
    if (used.size() == 3)
    {
        // Checks i1 and i2 in order: 3+6 is diminished, 3+7 minor, 4+7 major, 4+8 augmented. Other
        // fifths of 6-8 get type 4, which names as "--".
        if (i2 == 6 && i1 == 3) type = 2;
        else if (i2 == 7 && i1 == 3) type = 1;
        else if (i2 == 7 && i1 == 4) type = 0;
        else if (i2 == 8 && i1 == 4) type = 3;
        else if (i2 == 6 || i2 == 7 || i2 == 8) type = 4;
        // Leaves TriadType at its default, while Root has already been set.
        if (type < 0)
            return result;  // no triad: empty name
        result.TriadType = type;
    }
    else
    {
        const int i3 = used[3] - used[0];
        // Type 15 is kept for any stack not matched below and names as "--".
        type = 15;
        if (i2 == 6 && i1 == 3 && i3 == 9) type = 13;
        else if (i2 == 6 && i1 == 3 && i3 == 10) type = 12;
        else if (i2 == 7 && i1 == 3 && i3 == 10) type = 10;
        else if (i2 == 7 && i1 == 3 && i3 == 11) type = 14;
        else if (i2 == 7 && i1 == 4 && i3 == 10) type = 11;
        else if (i2 == 7 && i1 == 4 && i3 == 11) type = 9;
        result.FourVoicedType = type;
    }
    result.ChordString = getChordName (root, type, kSharps);
    return result;
}

ChordDescriptor chordListTerminator()
{
    return makeChord (-1, kTriadIsFourNote, kFourIsTriad, 0);
}

namespace
{
// Writes the terminator into every place and returns how many chords fit before the last.
int startList (ChordDescriptor* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return -1;
    for (int k = 0; k < capacity; ++k)
        out[k] = chordListTerminator();
    return capacity - 1;
}
} // namespace

int listScaleChords (int scale, int root, ChordDescriptor* out, int capacity)
{
    const int room = startList (out, capacity);
    if (room < 0)
        return 0;
    int count = 0;
    auto offer = [&] (const ChordDescriptor& c) {
        if (count < room && chordFitsScale (c, scale, root))
            out[count++] = c;
    };
    // Walks the scale degrees upward from the root. Per degree it offers triad types 0-3, then
    // four-note types 9-14; once room runs out, further offers are dropped silently.
    for (int p = root; p < root + 12; ++p)
    {
        if (! isInScale (scale, root, p))
            continue;
        const int r = mod12 (p);
        for (int t = 0; t <= 3; ++t)
            offer (makeChord (r, t, kFourIsTriad, 0));
        for (int f = 9; f <= 14; ++f)
            offer (makeChord (r, kTriadIsFourNote, f, 0));
    }
    return count;
}

int listChordsFromRoot (int scale, int root, int pitch, ChordDescriptor* out, int capacity)
{
    const int room = startList (out, capacity);
    if (room < 0)
        return 0;
    int count = 0;
    auto offer = [&] (const ChordDescriptor& c) {
        if (count < room && chordFitsScale (c, scale, root) && chordContainsPitchClass (pitch, c))
            out[count++] = c;
    };
    // Starts at the pitch, so chords rooted on the pitch's own class come first. Every code from 0
    // to 8 and 0 to 17 is tried; codes that getChordNotes leaves without notes fail
    // chordFitsScale.
    for (int p = pitch; p < pitch + 12; ++p)
    {
        if (! isInScale (scale, root, p))
            continue;
        const int r = mod12 (p);
        for (int t = 0; t <= 8; ++t)
            offer (makeChord (r, t, kFourIsTriad, 0));
        for (int f = 0; f <= 17; ++f)
            offer (makeChord (r, kTriadIsFourNote, f, 0));
    }
    return count;
}

namespace
{
// constexpr so the table exists before any voicing rule reads it.
constexpr ScaleStepTable makeScaleStepTable()
{
    ScaleStepTable t {};
    for (int s = 0; s < kNumScales; ++s)
        for (int pc = 0; pc < 12; ++pc)
        {
            t.member[s][pc] = scaleMaskTable[s][pc] != 0 ? 1 : 0;
            // Members among the classes pc .. pc + span, one step fewer than their count.
            int members = 0;
            for (int span = 0; span < 12; ++span)
            {
                members += scaleMaskTable[s][(pc + span) % 12] != 0 ? 1 : 0;
                // For Major from class 0: span 0 counts 1 member and gives step 0; span 4 counts
                // C, D, E and gives 2; span 11 gives 6. For chromatic, span 11 counts 12 members,
                // and modulo 8 this gives 3.
                t.steps[s][pc][span] = static_cast<std::int8_t> ((((members - 1) % 8) + 8) % 8);
            }
        }
    return t;
}
} // namespace

// The voicing rules ask for scale steps millions of times per harmonization.
constexpr ScaleStepTable scaleStepTable = makeScaleStepTable();

} // namespace QuorvaneV2
