// The chords of one melody: chord i belongs to melody note i and carries that note's onset and
// a flag (1: set from held MIDI input). The flags are not saved.
//
// The views' names: setChord = setChordAt.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <juce_core/juce_core.h>

#include <vector>

class CQuorvaneV2If;

class CtvrJHarmonizerChordContainer
{
public:
    virtual ~CtvrJHarmonizerChordContainer() = default;

    int getNumChords() const noexcept { return (int) chords.size(); }
    // A copy; an empty chord (numbers 0, no name) out of range.
    ChordDescriptor getChord (int index) const;
    int getChordFlag (int index) const;
    // Negative out of range (a chord read without an onset has none).
    double getOnsetTime (int index) const;
    void setOnsetTime (int index, double seconds);

    // Replaces entry i or appends at or past the end; the onset only when above -1.
    void setChordAt (int index, const ChordDescriptor& chord, double onset, int flag);
    void insertChordAt (int index, const ChordDescriptor& chord, double onset);
    void removeChordAt (int index);
    void clear();

    // The chord whose span holds the time: from its note (less 5 % of the gap before it) to
    // 5 % of the gap before the next note; -1 when none.
    int chordIndexAt (double seconds) const;

    // Follows a new melody: chords of notes that stayed are kept (matched by onset when the
    // count changed), new notes take the engine's chord. With reset, the engine's chords.
    void merge (const ChordList& engineChords, const std::vector<double>& onsets, bool reset);

    // The engine's chord list becomes these chords.
    void copyToEngine (CQuorvaneV2If& engine) const;

    void setChord (int index, const ChordDescriptor& chord, double onset, int flag) { setChordAt (index, chord, onset, flag); }

    static constexpr float tolerance = 0.05f;
    // Onsets closer than this count as the same note when the count changed.
    static constexpr double sameOnset = 0.001;

private:
    juce::Array<ChordDescriptor> chords;
    juce::Array<double> onsetTimes;
    juce::Array<int> flags;
};
