// The scored voicing search of the intelligent styles: lists the chord tones within reach
// of the melody, scores every combination of them in the engine's score cube, rule by rule,
// and takes the best one.
//
// Choices where the rules leave room:
// - The three- and two-voice styles pin the cube index of every voice they do not use to 0:
//   only the used voices are scored, scanned and remembered. The remembered voicing holds
//   the melody and the used voices ascending, then -1 for the unused ones, so an unused
//   voice never takes part in the motion rules of the next note.
// - The continuation rule of the three-voice style scores each entry's own voicing, the same
//   way as the two-voice style does.
// - Rule tables stop at class 7; larger classes (only the chromatic scale reaches them) and
//   the undefined class 7 of the bass-degree and doubled-note tables take the value of the
//   "not in the scale" row.
#pragma once

#include "dsp/harmony/ClassicTypes.h"

#include <array>
#include <cstdint>

namespace QuorvaneClassic
{

class CQuorvane;

class CIntelligentSearch
{
public:
    explicit CIntelligentSearch (CQuorvane& engine);

    // Voices the quantized melody a with a chord (not "no chord") and updates the engine's
    // memory. Returns 0, or 9999999 when every entry of the cube scored 0 (the last entry,
    // every voice on the highest candidate, is taken all the same).
    int run (int a, const ClassicChord& chord, ClassicVoicing& out);

    // Scale-step counts in the output scale relative to the output root.
    // steps(p, q), p <= q: scale notes from p to q, both included, minus 1.
    int steps (int p, int q) const;
    // Signed motion from p to q.
    int motion (int p, int q) const { return q >= p ? steps (p, q) : -steps (q, p); }
    // Upward class from p to q, octaves ignored.
    int upwardClass (int p, int q) const;

private:
    static constexpr int kMaxNotes = 4;             // melody and up to three voices
    static constexpr int kMaxCandidates = 16;       // above any capacity the offsets allow
    static constexpr int kNotes = kMaxCandidates + 1;  // candidates, then the melody
    // A note that keeps its pitch has no motion class; each position has its own code for
    // it, so no two positions ever match on it.
    static constexpr std::int8_t noMotion (int pos) { return static_cast<std::int8_t> (-1 - pos); }

    int collectCandidates();
    void prepareTables();
    template <int H>
    int scanCube (float& best);
    template <int H>
    float score (const int* voiceIndex) const;

    CQuorvane& engine;
    int h = 0;        // harmony voices
    int below = 0;    // voices meant to lie below the melody
    int a = 0;        // the quantized melody
    int c = 0;        // candidates
    int firstNotBelow = 0;  // first candidate not below the melody
    int chordRoot = 0;
    bool fourNote = false;
    bool hasPrevious = false;
    int lastStep = 0;
    ClassicVoicing previous {};
    int chosen[3] = { 0, 0, 0 };

    // counts[pc][d]: scale notes among the pitch classes pc .. pc + d (pc relative to the
    // output root); octaveSize the scale notes of one octave.
    const std::int8_t (*counts)[12] = nullptr;
    int octaveSize = 0;

    // The score of an entry is a product of factors taken, rule by rule, from the tables
    // below; where a rule leaves a note alone its factor is exactly 1, which leaves the
    // product's bits as they were.
    // Scratch filled by prepareTables for notes 0 .. c before any read, so not zeroed.
    // Per note (candidates 0 .. c-1, the melody at c).
    int pitch[kNotes];
    float offSide[3][kNotes];           // by voice
    std::uint8_t chordToneBit[kNotes];  // root, third, fifth, seventh by the upward class
    float bassValue[kNotes];
    float twoVoiceValue[kNotes];    // the note paired with the melody
    // Chord quality by the chord-tone bits present.
    float completeness[16];
    // Per position of the previous voicing and note.
    float leading[kMaxNotes][kNotes];
    float rise[kMaxNotes][kNotes];
    float continuation[kMaxNotes][kNotes];
    std::int8_t motionClass[kMaxNotes][kNotes];
    // Per pair of notes, lower first.
    float doubledValue[kNotes][kNotes];     // same pitch class
    float unisonValue[kNotes][kNotes];      // same pitch
    float closeValue[kNotes][kNotes];
    float parallelValue[2][kNotes][kNotes];  // motion class 1, then any other
    float spreadValue[64];          // by top - bottom in semitones
};

} // namespace QuorvaneClassic
