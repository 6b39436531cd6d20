// The harmony engine as the rest of the system sees it: it turns a melody into four voice
// rows and one chord per melody note, by the per-style engine (modes 0-6, 8) or by its own
// chord rules (mode 7).
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <array>
#include <cstdint>
#include <string>

// Harmonization modes.
enum HarmonizationMode : std::int32_t
{
    kModeFourVoiced = 0,
    kModeThreeVoiced = 1,
    kModeTwoVoiced = 2,
    kModeParallel = 3,
    kModeBlockChords = 4,
    kModeFauxbourdon = 5,
    kModeOrganum = 6,
    kModeChordRules = 7,
    kModeInterval = 8
};

class CQuorvaneV2If
{
public:
    // 0, or 1000001 with engine null.
    static int create (CQuorvaneV2If*& engine);
    // 5000003 for a null engine; otherwise deletes it and nulls the pointer.
    static int destroy (CQuorvaneV2If*& engine);

    // Key and mode. Scales are rows 0-13 of the scale table; other rows give 5000003.
    virtual int setRootNote (int root) = 0;
    virtual int setInputScale (int scale) = 0;
    virtual int setOutputScale (int scale) = 0;
    virtual int setQuantizeInput (int flag) = 0;
    virtual int setQuantizeOutput (int flag) = 0;
    virtual int setHarmonizationMode (int mode) = 0;
    // Copied. Applied at once only in mode 7 (melody row and rule option); the other modes
    // read their fields when they harmonize.
    virtual int setModeParameters (const ModeParameters& parameters) = 0;

    // In mode 7 the engine's own values, in every other mode the per-style engine's.
    virtual int getRootNote() const = 0;
    virtual int getInputScale() const = 0;
    virtual int getOutputScale() const = 0;
    virtual int getQuantizeInput() const = 0;
    virtual int getQuantizeOutput() const = 0;
    virtual int getHarmonizationMode() const = 0;

    // Chords: one per melody note.
    virtual int setNumChords (int count) = 0;
    virtual int setChord (int index, const ChordDescriptor& chord) = 0;
    virtual int getNumChords() const = 0;
    virtual int getModeParameters (ModeParameters* parameters) const = 0;

    // Every voice row becomes a copy of the melody with pitch -1.
    virtual int prepareVoices() = 0;
    // Takes a copy of the melody; a new note count or forceChords rebuilds the chord list
    // from the engine's own chord choice. 0 or 1000001.
    virtual int setMelody (const HarmonyNoteList& melody, int forceChords) = 0;
    virtual int getVoices (const VoiceRows** rows) const = 0;
    virtual int getChords (ChordList** chords) = 0;
    virtual int setRulesText (const std::string& text) = 0;
    virtual int harmonize() = 0;
    virtual int voiceNoteWithChord (const ChordDescriptor& chord, int noteIndex) = 0;
    // 5000003 for a row outside 0-3 or an index outside the row.
    virtual int setVoiceNote (const HarmonyNote& note, int row, int index) = 0;
    virtual int setVoiceNoteTag (int tag, int row, int index) = 0;

    // Scales and chords.
    virtual int isInInputScale (int pitch) const = 0;
    virtual int isInOutputScale (int pitch) const = 0;
    virtual int chordFitsInputScale (const ChordDescriptor& chord) const = 0;
    virtual int chordFitsOutputScale (const ChordDescriptor& chord) const = 0;
    virtual int chordContainsPitchClass (int pitch, const ChordDescriptor& chord) const = 0;
    virtual int getChordNotes (const ChordDescriptor& chord, std::array<std::int32_t, 4>& notes) const = 0;
    virtual ChordDescriptor identifyChord (const std::array<std::int32_t, 4>& notes) const = 0;
    virtual int listScaleChords (ScaleChordArray& chords) const = 0;
    virtual int listChordsFromRoot (int pitch, RootChordArray& chords) const = 0;

protected:
    CQuorvaneV2If() = default;
    virtual ~CQuorvaneV2If() = default;
};
