// How a melody as a whole sits: its distance from the 440 Hz semitone grid and its key.
// Both weigh each pitch by its weight (the analysis passes note lengths in samples, so a
// note of length 0 does not count). Shared by the recorded and the MIDI melodies; the MIDI
// side passes a tuning offset of 0 to the key estimate.
#pragma once

struct PitchWeight
{
    float pitch;   // fractional MIDI note
    float weight;  // non-positive weights do not count
};

// Offset in semitones, -0.5 .. +0.5, that best explains the pitches; 0 when the weights add
// up to 0.
float estimateTuningOffset (const PitchWeight* notes, int n);

// Key index: 0..11 major on pitch class 0..11, 12..23 minor on pitch class index - 12;
// -1 when no pitch carries a positive weight. transpose (whole semitones) is added to every
// pitch, tuningOffset subtracted.
int estimateKey (const PitchWeight* notes, int n, float tuningOffset, int transpose);
