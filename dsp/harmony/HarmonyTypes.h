// Records and result codes exchanged with the harmony engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Result codes shared with the other DSP components.
enum HarmonyResult : std::int32_t
{
    kResultOk = 0,
    kResultOutOfMemory = 1000001,
    kResultNoVoicingMatrix = 5000001,
    kResultWrongState = 5000002,
    kResultInvalidArgument = 5000003,
    kResultEmptyInput = 9999999
};

// One note exchanged with the engine.
struct HarmonyNote
{
    std::int32_t pitch = -1;  // MIDI note number, -1 for no note
    float onset = 0.0f;       // seconds
    float end = 0.0f;         // seconds
    float level = 0.0f;       // carried unchanged
    std::int32_t reserved = 0;  // carried unchanged
    std::int32_t tag = 0;       // carried unchanged, set by setVoiceNoteTag
};

// A melody or one voice row. The two further values travel from the melody to every row.
struct HarmonyNoteList
{
    std::vector<HarmonyNote> notes;
    std::array<std::int32_t, 2> further { { 4, 4 } };

    std::int32_t count() const { return static_cast<std::int32_t>(notes.size()); }
};

using VoiceRows = std::array<HarmonyNoteList, 4>;

// Chord type codes: TriadType 0 major, 1 minor, 2 diminished, 3 augmented, 4 no triad,
// 5 "see FourVoicedType", 6-8 the catalogue's three-note shapes; FourVoicedType 9 major
// seventh ... 14 minor-major seventh, 15 no four-note chord, 16 "see TriadType".
enum ChordTypeCode : std::int32_t
{
    kTriadMajor = 0,
    kTriadMinor = 1,
    kTriadDiminished = 2,
    kTriadAugmented = 3,
    kNoTriad = 4,
    kTriadIsFourNote = 5,
    kFourMajorSeventh = 9,
    kFourMinorSeventh = 10,
    kFourDominantSeventh = 11,
    kFourHalfDiminished = 12,
    kFourDiminishedSeventh = 13,
    kFourMinorMajorSeventh = 14,
    kNoFourNote = 15,
    kFourIsTriad = 16
};

// The chord of one melody note. Root may exceed 11 (chords applied by the chord-rule
// pipeline keep root + key unreduced); readers reduce it where it indexes a table.
struct ChordDescriptor
{
    std::int32_t Root = -1;
    std::int32_t TriadType = kTriadIsFourNote;
    std::int32_t FourVoicedType = kFourIsTriad;
    std::int32_t Inversion = -1;
    std::string ChordString;
};

using ChordList = std::vector<ChordDescriptor>;

// Room the callers of the chord lists provide.
constexpr int kScaleChordCapacity = 40;
constexpr int kRootChordCapacity = 20;
using ScaleChordArray = std::array<ChordDescriptor, kScaleChordCapacity>;
using RootChordArray = std::array<ChordDescriptor, kRootChordCapacity>;

// One candidate voicing of one melody note in the chord-rule pipeline. Pitch classes and
// voices are held by value, so copies never share storage with the matrix they came from.
struct VoicingCandidate
{
    std::array<std::int32_t, 4> pitchClasses { { -1, -1, -1, -1 } };
    std::int32_t rootIndex = -1;
    std::array<std::int32_t, 4> voices { { -1, -1, -1, -1 } };  // rows 0-3
    float score = 0.0f;
    std::int32_t functionGroup = 0;
    std::int32_t lookBack = 1;
    std::int32_t backPointer = -1;
    std::int32_t chordType = kNoTriad;
    std::string name;
    std::int32_t count = 0;  // candidates of the note; meaningful in its first candidate
    bool applied = false;    // set once a chord-rule run has written this entry
};

// One parallel voice of the "Parallel" mode: the engine moves the voice by interval x direction.
struct ParallelVoice
{
    std::int32_t interval = 0;
    std::int32_t direction = 1;
};

// Settings of the harmonization modes, copied by the engine when they are set. Each mode
// reads only its own fields. The defaults are the engine's built-in settings.
struct ModeParameters
{
    // Modes 0-2: voices above the melody and the spread target (0-1).
    std::int32_t voicesAbove = 3;
    float range = 0.0f;
    // Mode 3: the melody's own pair first, then harmony voices 1-3.
    std::array<ParallelVoice, 4> parallelVoices {};
    // Modes 4-6: the variant of block chords, fauxbourdon or organum.
    std::int32_t subMode = 3;
    // Mode 7: the voice row of the melody and the rule option of both rule sets.
    std::int32_t melodyRow = 3;
    std::int32_t ruleOption = 1;
    // Mode 8: the interval and its direction (-1 below, +1 above, other: none).
    std::int32_t interval = 3;
    std::int32_t direction = 3;
};
