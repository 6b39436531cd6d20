// Synthesized test signals with known content: harmonic tones and note sequences.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport
{

struct ToneSpec
{
    double frequencyHz = 440.0;
    double amplitude = 0.5;
    int harmonics = 8;          // partials with amplitude 1/k
    double vibratoCents = 0.0;  // peak deviation
    double vibratoHz = 0.0;
};

// A harmonic tone of the given length in samples, phase-continuous, starting at phase 0.
std::vector<float> harmonicTone (const ToneSpec& spec, double sampleRate, std::int64_t numSamples);

// Odd harmonics only, at amplitude / h up to topHz (a band-limited square wave), from phase 0.
std::vector<float> oddHarmonicTone (double frequencyHz, double amplitude, double sampleRate, std::int64_t numSamples,
                                    double topHz = 3500.0);

struct NoteSpec
{
    double midiPitch = 60.0;  // fractional pitch allowed (cents)
    double startSeconds = 0.0;
    double lengthSeconds = 0.5;
    double amplitude = 0.5;
};

// Converts a (possibly fractional) MIDI pitch to Hz with the given reference for A4.
double midiToHz (double midiPitch, double referenceHz = 440.0);

// Renders the notes (which must not overlap) as harmonic tones into one mono signal, with a
// short raised-cosine attack and release on each so that onsets are clean.
std::vector<float> noteSequence (const std::vector<NoteSpec>& notes, double sampleRate,
                                 double totalSeconds, int harmonics = 8,
                                 double referenceHz = 440.0);

// Notes of odd harmonics only (band-limited square waves up to 3.5 kHz, amplitude / h), each
// with 10 ms raised-cosine ends.
std::vector<float> oddHarmonicNotes (const std::vector<NoteSpec>& notes, double sampleRate, double totalSeconds);

// A legato line: one phase-continuous tone of eight partials at 1/h whose pitch steps every
// noteSeconds from startSeconds, with a 10 ms fade-in and a 20 ms fade-out around the whole
// line and 0.3 s of silence after it, rounded down to 16-bit steps.
std::vector<float> legatoLine (const std::vector<int>& pitches, double noteSeconds, double startSeconds,
                               double sampleRate);

// An ascending sequence: n notes from firstPitch along the given semitone steps.
std::vector<NoteSpec> scaleNotes (const std::vector<int>& pitches, double noteSeconds,
                                  double gapSeconds, double startSeconds = 0.0,
                                  double amplitude = 0.5);

} // namespace testsupport
