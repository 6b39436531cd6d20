// Bit-exact fingerprint of the chord-rule harmonization (mode 7) over generated melodies:
// chords, voice rows, chosen entries, the whole matrix after the search (scores and back
// pointers, so the trace back is covered) and the lines it prints, then a re-voicing of a
// few notes for a given chord. Compared with a value recorded from a reference build: a
// change to any score bit, tie, winner or printed line shows here. If a change of the rules
// is meant, re-record the value and say why in the commit.
#include "dsp/harmony/ChordRulePipeline.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using QuorvaneV2::CQuorvaneV2;

namespace
{
struct Fnv
{
    std::uint64_t h = 14695981039346656037ull;
    void add (std::uint32_t v)
    {
        for (int b = 0; b < 4; ++b)
        {
            h ^= (v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add (int v) { add (static_cast<std::uint32_t> (v)); }
    void add (bool v) { add (v ? 1u : 0u); }
    void add (float f)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        add (bits);
    }
    void add (const std::string& s)
    {
        add (static_cast<int> (s.size()));
        for (unsigned char c : s)
            add (static_cast<std::uint32_t> (c));
    }
    void add (const VoicingCandidate& c)
    {
        for (std::int32_t v : c.pitchClasses)
            add (v);
        add (c.rootIndex);
        for (std::int32_t v : c.voices)
            add (v);
        add (c.score);
        add (c.functionGroup);
        add (c.lookBack);
        add (c.backPointer);
        add (c.chordType);
        add (c.name);
        add (c.count);
        add (c.applied);
    }
    void add (const ChordDescriptor& d)
    {
        add (d.Root);
        add (d.TriadType);
        add (d.FourVoicedType);
        add (d.Inversion);
        add (d.ChordString);
    }
};

struct Setting
{
    int root, scale, melodyRow, ruleOption;
};

// Melody i: a walk with leaps in a key picked from the seed, with chromatic notes (which
// often find no chord in their function), rests between notes and notes without pitch.
HarmonyNoteList melodyFor (unsigned seed, Setting& s)
{
    std::minstd_rand rng (seed * 104729u + 7u);
    s.root = static_cast<int> (rng() % 12);
    // Both catalogue tables: 0 is the major one, every other scale the minor one.
    static const int scales[] = { 0, 0, 5, 1, 0, 5 };
    s.scale = scales[rng() % 6];
    s.melodyRow = rng() % 5 == 0 ? static_cast<int> (rng() % 3) : 3;
    s.ruleOption = static_cast<int> (rng() % 3);
    const int length = 2 + static_cast<int> (rng() % 13);
    HarmonyNoteList list;
    int p = 50 + static_cast<int> (rng() % 26);
    float t = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const int move = static_cast<int> (rng() % 11) - 5;
        p = std::min (std::max (p + move, 36), 90);
        HarmonyNote note;
        note.pitch = rng() % 17 == 0 ? -1 : p;
        note.onset = t;
        const float length = 0.25f * static_cast<float> (1 + rng() % 4);
        note.end = t + 0.9f * length;
        t += length + (rng() % 6 == 0 ? 1.5f : 0.0f);
        list.notes.push_back (note);
    }
    return list;
}

std::uint64_t fingerprint()
{
    Fnv hash;
    for (unsigned seed = 0; seed < 300; ++seed)
    {
        Setting s {};
        const HarmonyNoteList melody = melodyFor (seed, s);

        CQuorvaneV2 e;
        e.setRootNote (s.root);
        e.setInputScale (s.scale);
        e.setOutputScale (s.scale);
        ModeParameters p;
        p.melodyRow = s.melodyRow;
        p.ruleOption = s.ruleOption;
        EXPECT_EQ (e.setModeParameters (p), 0);
        EXPECT_EQ (e.setMelody (melody, 1), 0);

        testing::internal::CaptureStdout();
        const int rc = e.harmonize();
        std::fflush (stdout);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ (rc, 0) << "seed " << seed;
        hash.add (rc);
        hash.add (printed);

        ChordList* chords = nullptr;
        e.getChords (&chords);
        for (const ChordDescriptor& d : *chords)
            hash.add (d);
        const VoiceRows* rows = nullptr;
        e.getVoices (&rows);
        for (const HarmonyNoteList& r : *rows)
        {
            hash.add (static_cast<int> (r.notes.size()));
            for (const HarmonyNote& n : r.notes)
                hash.add (n.pitch);
        }
        for (const VoicingCandidate& c : e.getChosen())
            hash.add (c);
        for (const std::vector<VoicingCandidate>& note : e.getChordRulePipeline().getMatrix())
        {
            hash.add (static_cast<int> (note.size()));
            for (const VoicingCandidate& c : note)
                hash.add (c);
        }

        // Re-voice a few notes for the chord of another note (some fit, some do not).
        const int n = melody.count();
        for (int k = 0; k < 3; ++k)
        {
            const int target = static_cast<int> ((seed + 5u * static_cast<unsigned> (k)) % static_cast<unsigned> (n));
            ChordDescriptor chord = (*chords)[static_cast<size_t> ((target + k) % n)];
            if (k == 2)
                chord.Inversion = -1;
            hash.add (e.voiceNoteWithChord (chord, target));
            hash.add (e.getChosen()[static_cast<size_t> (target)]);
            for (const HarmonyNoteList& r : *rows)
                hash.add (r.notes[static_cast<size_t> (target)].pitch);
        }
    }
    return hash.h;
}
} // namespace

TEST (ChordRuleFingerprint, MatrixRowsChordsAndPrintsMatchTheReference)
{
    // Recorded from the reference build; see the note at the top.
    const std::uint64_t expected = 0x2fa6a2963287f4c7ull;
    const std::uint64_t got = fingerprint();
    EXPECT_EQ (got, expected) << "got 0x" << std::hex << got;
}
