// The chord engine: keeps key, scales, mode, the melody and its analysis, the voice rows
// and the chord list, and harmonizes by the per-style engine or the chord-rule pipeline.
#pragma once

#include "dsp/harmony/CQuorvaneV2If.h"
#include "dsp/harmony/ClassicTypes.h"
#include "dsp/harmony/MelodyAnalysis.h"

#include <memory>
#include <vector>

namespace QuorvaneClassic
{
class CQuorvane;
}

namespace QuorvaneV2
{

class CChordRulePipeline;

class CQuorvaneV2 final : public CQuorvaneV2If
{
public:
    CQuorvaneV2();
    ~CQuorvaneV2() override;
    CQuorvaneV2 (const CQuorvaneV2&) = delete;
    CQuorvaneV2& operator= (const CQuorvaneV2&) = delete;

    int setRootNote (int root) override;
    int setInputScale (int scale) override;
    int setOutputScale (int scale) override;
    int setQuantizeInput (int flag) override;
    int setQuantizeOutput (int flag) override;
    int setHarmonizationMode (int mode) override;
    int setModeParameters (const ModeParameters& parameters) override;

    int getRootNote() const override;
    int getInputScale() const override;
    int getOutputScale() const override;
    int getQuantizeInput() const override;
    int getQuantizeOutput() const override;
    int getHarmonizationMode() const override { return mode; }

    int setNumChords (int count) override;
    int setChord (int index, const ChordDescriptor& chord) override;
    int getNumChords() const override { return static_cast<int> (chords.size()); }
    int getModeParameters (ModeParameters* parameters) const override;

    int prepareVoices() override;
    int setMelody (const HarmonyNoteList& melody, int forceChords) override;
    int getVoices (const VoiceRows** rows) const override;
    int getChords (ChordList** chordList) override;
    int setRulesText (const std::string& text) override;
    int harmonize() override;
    int voiceNoteWithChord (const ChordDescriptor& chord, int noteIndex) override;
    int setVoiceNote (const HarmonyNote& note, int row, int index) override;
    int setVoiceNoteTag (int tag, int row, int index) override;

    int isInInputScale (int pitch) const override;
    int isInOutputScale (int pitch) const override;
    int chordFitsInputScale (const ChordDescriptor& chord) const override;
    int chordFitsOutputScale (const ChordDescriptor& chord) const override;
    int chordContainsPitchClass (int pitch, const ChordDescriptor& chord) const override;
    int getChordNotes (const ChordDescriptor& chord, std::array<std::int32_t, 4>& notes) const override;
    ChordDescriptor identifyChord (const std::array<std::int32_t, 4>& notes) const override;
    int listScaleChords (ScaleChordArray& chordArray) const override;
    int listChordsFromRoot (int pitch, RootChordArray& chordArray) const override;

    // Read access for the engine's own parts and for checks.
    const HarmonyNoteList& getMelody() const { return melody; }
    const MelodyAnalysis& getAnalysis() const { return analysis; }
    const std::vector<VoicingCandidate>& getChosen() const { return chosen; }
    int getMelodyRow() const { return melodyRow; }
    const QuorvaneClassic::CQuorvane& getClassicEngine() const { return *classic; }
    CChordRulePipeline& getChordRulePipeline() const;

private:
    // The mode-7 pipeline reads and writes the engine's state directly.
    friend class CChordRulePipeline;

    int harmonizePerStyle();
    // Per-style chords for every melody note: the chord list's, the engine's own choice
    // where the list has none.
    std::vector<QuorvaneClassic::ClassicChord> perStyleSuggestions();
    void applyPerStyleResult (int index, const QuorvaneClassic::ClassicChord& suggestion,
                              const QuorvaneClassic::ClassicVoicing& voicing);
    bool isValidNote (int row, int index) const;
    // Writes note index of the four rows, voices[r] into row r. Every row but melodyRowIndex
    // is a harmony voice and is moved by whole octaves into 0-127 (-1, silent, stays): a
    // style may reach past the MIDI range near its ends, and such a note cannot be sent.
    void writeRows (size_t index, const std::array<std::int32_t, 4>& voices, size_t melodyRowIndex);

    int inputRoot = 0;
    int outputRoot = 0;
    int inputScale = 0;
    int outputScale = 0;
    int quantizeInput = 1;
    int quantizeOutput = 1;
    int melodyRow = 3;
    int rangeBelow = 24;  // mode-7 harmony voices lie from melody - rangeBelow ...
    int rangeAbove = 0;   // ... to melody + rangeAbove
    int mode = kModeChordRules;
    ModeParameters modeParameters;

    HarmonyNoteList melody;
    VoiceRows voiceRows;
    ChordList chords;
    MelodyAnalysis analysis;
    std::vector<VoicingCandidate> chosen;

    QuorvaneClassic::CQuorvane* classic = nullptr;
    std::unique_ptr<CChordRulePipeline> pipeline;
};

} // namespace QuorvaneV2
