// The records the melody analysis hands to the voices and writes to its cache, word for word
// in this field order. Positions and lengths are samples of the recording at its own rate.
#pragma once

#include <cstdint>

struct PitchMark
{
    std::int32_t position;  // sample index of the mark (channel sum)
    float level;            // mean square of the period that ends here
    float onsetStrength;    // 0 .. <1; 0 where no rise was measured
    float voicing;          // dB; 0 = unvoiced
    float peakSpread;       // 0 when not measured
    float period;           // samples; 0 for marks without a period
};

struct AnalysisFrame
{
    float pitch;            // fractional MIDI note; 0 when the mark has no period
    float level;
    std::int32_t voiced;    // 1 voiced, 0 unvoiced
    std::int32_t position;
};

struct MelodyNote
{
    float pitch;            // fractional MIDI note
    float meanLevel;
    std::int32_t length;    // end position - start position
    std::int32_t startPosition;
    std::int32_t endPosition;
    std::int32_t firstFrame;
    std::int32_t endFrame;  // exclusive
};

static_assert (sizeof (PitchMark) == 24, "six 32-bit words");
static_assert (sizeof (AnalysisFrame) == 16, "four 32-bit words");
static_assert (sizeof (MelodyNote) == 28, "seven 32-bit words");
