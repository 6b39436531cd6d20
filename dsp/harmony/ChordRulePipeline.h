// The chord-rule harmonization of mode 7: function analysis of the melody, candidate
// voicings from the chord-function catalogue, two rule sets and the best-path search.
// The chord engine owns one and keeps its settings in step with its own.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <string>

namespace QuorvaneV2
{

class CQuorvaneV2;

class CChordRulePipeline
{
public:
    CChordRulePipeline() = default;
    CChordRulePipeline (const CChordRulePipeline&) = delete;
    CChordRulePipeline& operator= (const CChordRulePipeline&) = delete;
    ~CChordRulePipeline() = default;

    // Settings, passed on by the chord engine's setters.
    void setRootNote (int root);
    void setOutputScale (int scale);
    void setMelodyRow (int melodyRow, int ruleOption);
    void setRulesText (const std::string& text);

    // Harmonizes the engine's (non-empty) melody: writes its voice rows, chords and chosen
    // candidates.
    int harmonize (CQuorvaneV2& engine);

    // Re-voices one note of the engine's melody for the given chord.
    int voiceNoteWithChord (CQuorvaneV2& engine, const ChordDescriptor& chord, int noteIndex);
};

} // namespace QuorvaneV2
