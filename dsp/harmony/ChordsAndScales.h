// Scale tables, chord notes, chord names, chord identification and the chord lists of the
// chord menu. Pure computation on a root and a scale row.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <cstdint>
#include <string>

namespace QuorvaneV2
{

constexpr int kNumScales = 14;
constexpr int kChromaticScale = 13;
constexpr int kNumChordTypes = 17;

// Row r: the pitch classes 0-11 above the root that belong to scale r.
extern const std::int32_t scaleMaskTable[kNumScales][12];
// Row t: semitone offsets of chord type t from its root; -1 for types without notes.
extern const std::int32_t chordIntervalTable[kNumChordTypes][4];

// A true modulo 12 (negative values wrap into 0-11).
inline int mod12 (int value) { return ((value % 12) + 12) % 12; }

inline bool isValidScale (int scale) { return scale >= 0 && scale < kNumScales; }

// Scale rows the voicing engines treat specially.
constexpr int kIonianScale = 0;
constexpr int kAeolianScale = 5;
constexpr int kPentatonicMajorScale = 11;
constexpr int kPentatonicMinorScale = 12;

inline bool isPentatonicScale (int scale) { return scale == kPentatonicMajorScale || scale == kPentatonicMinorScale; }

// The scale that counts thirds and fifths: Ionian or Aeolian for the pentatonic scales,
// which have too few notes to stack thirds in.
inline int thirdsCountingScale (int scale)
{
    if (scale == kPentatonicMajorScale)
        return kIonianScale;
    if (scale == kPentatonicMinorScale)
        return kAeolianScale;
    return scale;
}

// Number of pitch classes in a scale row.
int scaleSize (int scale);

// 1 when the pitch's class, relative to root, is in the scale; 0 otherwise (also for a
// scale index outside the table).
int isInScale (int scale, int root, int pitch);

// The chord's MIDI notes around C4; places without a note hold -1.
void getChordNotes (const ChordDescriptor& chord, std::int32_t notes[4]);

// 1 when every note of the chord lies in the scale (output-scale form).
int chordFitsScale (const ChordDescriptor& chord, int scale, int root);
// The input-scale form: the first three notes (four for a four-note chord) are tested,
// a missing note as well.
int chordFitsInputScale (const ChordDescriptor& chord, int scale, int root);
// 1 when a chord note shares the pitch's pitch class.
int chordContainsPitchClass (int pitch, const ChordDescriptor& chord);

// Accidental styles of the note names.
constexpr int kSharps = 0;
constexpr int kFlats = 1;

// "--" for a negative root; otherwise the root's name with the type's suffix.
std::string getChordName (int root, int type, int style);

// The chord of up to four held MIDI notes (-1 for none, used notes first).
ChordDescriptor identifyChord (const std::int32_t notes[4]);

// The terminator written after the last listed chord.
ChordDescriptor chordListTerminator();

// Chords that fit the scale, for every scale note upward from the root: the triads, then
// the sevenths. At most capacity - 1 chords are written, then the terminator; returns the
// number of chords written.
int listScaleChords (int scale, int root, ChordDescriptor* out, int capacity);

// Chords that fit the scale and contain the pitch's class, for every scale note upward
// from the pitch. Same capacity rule.
int listChordsFromRoot (int scale, int root, int pitch, ChordDescriptor* out, int capacity);

// The interval between two MIDI pitches measured in steps of a scale.
struct ScaleStepInterval
{
    int steps = 0;       // 0 unison ... 6 seventh in seven-note scales, 0-7
    int octaves = 0;     // |x - y| / 12
    int direction = 1;   // +1 upward or equal, -1 downward
    int membership = 0;  // 1: x outside the scale, +2: y outside the scale

    int size() const { return 7 * octaves + steps; }
    bool operator== (const ScaleStepInterval& o) const
    {
        return steps == o.steps && octaves == o.octaves && direction == o.direction
               && membership == o.membership;
    }
};

// Per scale row: the steps from pitch class pc (relative to the root) up by span semitones
// (0-11), that is the members among pc .. pc + span less one, modulo 8; and membership.
struct ScaleStepTable
{
    std::int8_t steps[kNumScales][12][12];
    std::int8_t member[kNumScales][12];
};
extern const ScaleStepTable scaleStepTable;

// Both pitches are taken relative to the root, and the lower one is moved up by whole octaves
// to within an octave of the other; the steps count the scale members between them.
inline ScaleStepInterval scaleStepInterval (int x, int y, int scale, int root)
{
    ScaleStepInterval result;
    const int up = y - x;
    result.octaves = (up < 0 ? -up : up) / 12;
    // Equal after the octave move counts as upward.
    result.direction = up > 0 || up % 12 == 0 ? 1 : -1;
    if (! isValidScale (scale))
    {
        // No scale, no members.
        result.steps = 7;
        result.membership = 3;
        return result;
    }
    const int xc = mod12 (x - root);
    const int yc = mod12 (y - root);
    result.steps = up >= 0 ? scaleStepTable.steps[scale][xc][up % 12] : scaleStepTable.steps[scale][yc][(-up) % 12];
    result.membership = (scaleStepTable.member[scale][xc] != 0 ? 0 : 1) + (scaleStepTable.member[scale][yc] != 0 ? 0 : 2);
    return result;
}

} // namespace QuorvaneV2
