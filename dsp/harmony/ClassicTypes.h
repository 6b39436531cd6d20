// Records of the per-style voicing engine.
#pragma once

#include <array>
#include <cstdint>

namespace QuorvaneClassic
{

// Triad codes and four-note codes of ClassicChord.
enum ClassicCode : std::int32_t
{
    kClassicMajor = 0,
    kClassicMinor = 1,
    kClassicDiminished = 2,
    kClassicAugmented = 3,
    kClassicOtherTriad = 4,
    kClassicNoTriad = 5,
    kClassicMajorSeventh = 6,
    kClassicMinorSeventh = 7,
    kClassicDominantSeventh = 8,
    kClassicHalfDiminished = 9,
    kClassicDiminishedSeventh = 10,
    kClassicMinorMajorSeventh = 11,
    kClassicOtherFourNote = 12,
    kClassicNoFourNote = 13
};

// The chord of one melody note as this engine sees it. Triad code 5 with four-note code 13
// stands for no chord. A four-note code v corresponds to the descriptors' FourVoicedType v + 3.
struct ClassicChord
{
    std::int32_t root = 0;       // pitch class 0-11
    std::int32_t noteCount = 3;  // 3 triad, 4 four-note chord
    std::int32_t triadCode = kClassicNoTriad;
    std::int32_t fourNoteCode = kClassicNoFourNote;

    bool isNoChord() const { return triadCode == kClassicNoTriad && fourNoteCode == kClassicNoFourNote; }
    bool operator== (const ClassicChord& o) const
    {
        return root == o.root && noteCount == o.noteCount && triadCode == o.triadCode
               && fourNoteCode == o.fourNoteCode;
    }
};

// Four pitches: the (quantized) melody first, then harmony voices 1-3; -1 is silent.
using ClassicVoicing = std::array<std::int32_t, 4>;

} // namespace QuorvaneClassic
