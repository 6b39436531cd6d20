// The chord choice for a melody that has no chords: every note proposes the diatonic triads
// that contain it, and a best-path search over the melody joins them.
#pragma once

#include "dsp/harmony/ClassicTypes.h"

#include <cstdint>

namespace QuorvaneClassic
{

class CQuorvane;

class CChordChooser
{
public:
    explicit CChordChooser (const CQuorvane& engine);

    // Writes count chords (count >= 1, both pointers valid).
    void choose (const std::int32_t* pitches, ClassicChord* chords, int count) const;

    // Rows of the score matrix and states of the search: 0-11 major, 12-23 minor on pitch
    // classes 0-11, 24 the diminished triad on pitch class 0.
    static constexpr int kStates = 25;

private:
    // The scale that counts thirds and fifths: Ionian or Aeolian for the pentatonic scales.
    int countingScale() const;
    bool isPentatonic() const;
    // Degree of a pitch class in a scale relative to the output root; weights and
    // transitions are defined for degrees 0-6 only.
    int degreeIn (int scale, int pitchClass) const;
    bool isValidState (int state) const;

    const CQuorvane& engine;
};

} // namespace QuorvaneClassic
