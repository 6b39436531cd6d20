// The chord-rule harmonization of mode 7: function analysis of the melody, candidate
// voicings from the chord-function catalogue, two rule sets and the best-path search.
// The chord engine owns one and keeps its settings in step with its own.
#pragma once

#include "dsp/harmony/ChordsInFunctions.h"
#include "dsp/harmony/HarmonyTypes.h"
#include "dsp/harmony/VoicingRules.h"

#include <string>
#include <vector>

namespace QuorvaneV2
{

class CQuorvaneV2;

// Per melody note the candidates kept for it, in the order they were formed.
using VoicingMatrix = std::vector<std::vector<VoicingCandidate>>;

class CChordRulePipeline
{
public:
    // Throws std::bad_alloc when its parts cannot be made.
    CChordRulePipeline();
    CChordRulePipeline (const CChordRulePipeline&) = delete;
    CChordRulePipeline& operator= (const CChordRulePipeline&) = delete;
    ~CChordRulePipeline();

    // Settings, passed on by the chord engine's setters.
    void setRootNote (int root);
    void setOutputScale (int scale);
    void setMelodyRow (int melodyRow, int ruleOption);
    void setRulesText (const std::string& text);

    // Harmonizes the engine's (non-empty) melody: function analysis, matrix, best path;
    // writes its voice rows, chords and chosen candidates.
    int harmonize (CQuorvaneV2& engine);

    // Re-voices one note of the engine's melody for the given chord. 5000003 for a note
    // outside the melody or the chord list, a note without pitch, a chord type outside the
    // table, or a chord that no voicing in the range fits; nothing changes then.
    int voiceNoteWithChord (CQuorvaneV2& engine, const ChordDescriptor& chord, int noteIndex);

    // The steps of harmonize, for checks.
    void buildVoicingMatrix (const CQuorvaneV2& engine);
    int findBestVoicingPath (CQuorvaneV2& engine);

    const VoicingMatrix& getMatrix() const { return matrix; }
    bool hasMatrix() const { return matrixBuilt; }
    const CChordsInFunctions& getCatalogue() const { return *catalogue; }
    const CVoicingRules& getRules (int set) const { return *rules[set == 0 ? 0 : 1]; }

private:
    void applyCandidate (CQuorvaneV2& engine, const VoicingCandidate& candidate, int index) const;
    VoicingCandidate noChordCandidate (int pitch, int melodyRow, int group) const;

    CChordsInFunctions* catalogue = nullptr;
    CVoicingRules* rules[2] = { nullptr, nullptr };
    VoicingMatrix matrix;
    bool matrixBuilt = false;
    // Scratch of the matrix build: a note's candidates as they are formed.
    std::vector<VoicingCandidate> formed;
    // The step rules' view of the candidates of the notes the path search is reading, worked
    // out once per note and kept while a step still reads them.
    struct TraitsSlot
    {
        int note = -1;
        int usedAt = -1;
        std::vector<VoicingTraits> traits;
    };
    std::vector<TraitsSlot> traitsSlots;
    const VoicingTraits* traitsOfNote (int note, int step);
};

} // namespace QuorvaneV2
