// Bit-exact fingerprints of the intelligent modes over generated melodies: every voicing
// row, every chosen chord, the last cube of every note, its candidates and the all-zero
// count, hashed per mode and compared with values recorded from a reference build. Any change
// to a score bit that alters a cube entry, a tie or a winner shows here; if a change of the
// rules is meant, re-record the values and say why in the commit.
#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using QuorvaneClassic::ClassicChord;
using QuorvaneClassic::ClassicVoicing;
using QuorvaneClassic::CQuorvane;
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
    void add (float f)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        add (bits);
    }
};

struct Setting
{
    int root, scale, quantizeOut, voicesAbove;
    float spread;
};

// Melody i: a walk with leaps, chromatic notes included, in a key picked from the seed.
std::vector<int> melodyFor (unsigned seed, Setting& s, int mode)
{
    std::minstd_rand rng (seed * 7919u + 13u);
    s.root = static_cast<int> (rng() % 12);
    s.scale = static_cast<int> (rng() % QuorvaneV2::kNumScales);
    s.quantizeOut = rng() % 4 != 0 ? 1 : 0;
    s.voicesAbove = static_cast<int> (rng() % static_cast<unsigned> (4 - mode));
    s.spread = static_cast<float> (rng() % 9) / 8.0f;
    const int length = 12 + static_cast<int> (rng() % 37);
    std::vector<int> out;
    int p = 48 + static_cast<int> (rng() % 30);
    for (int i = 0; i < length; ++i)
    {
        const int move = static_cast<int> (rng() % 13) - 6;
        p = std::min (std::max (p + move, 40), 88);
        out.push_back (p);
    }
    return out;
}

HarmonyNoteList listOf (const std::vector<int>& pitches)
{
    HarmonyNoteList list;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        const float t = 0.5f * static_cast<float> (i);
        list.notes.push_back (HarmonyNote { pitches[i], t, t + 0.45f, 0.5f, 0, 0 });
    }
    return list;
}

struct Prints
{
    std::uint64_t engine, search;
    int allZeroCubes;
};

Prints fingerprint (int mode)
{
    Fnv engineHash, searchHash;
    int allZeroCubes = 0;
    for (unsigned seed = 0; seed < 300; ++seed)
    {
        Setting s {};
        const std::vector<int> melody = melodyFor (seed, s, mode);

        // Through the harmony engine: chord choice, then the voicing of every note.
        CQuorvaneV2 e;
        e.setRootNote (s.root);
        e.setInputScale (s.scale);
        e.setOutputScale (s.scale);
        e.setQuantizeOutput (s.quantizeOut);
        e.setHarmonizationMode (mode);
        ModeParameters p;
        p.voicesAbove = s.voicesAbove;
        p.range = s.spread;
        e.setModeParameters (p);
        EXPECT_EQ (e.setMelody (listOf (melody), 1), 0);
        EXPECT_EQ (e.harmonize(), 0);
        ChordList* chords = nullptr;
        e.getChords (&chords);
        for (const ChordDescriptor& d : *chords)
        {
            engineHash.add (d.Root);
            engineHash.add (d.TriadType);
        }
        const VoiceRows* rows = nullptr;
        e.getVoices (&rows);
        for (const HarmonyNoteList& r : *rows)
        {
            engineHash.add (static_cast<int> (r.notes.size()));
            for (const HarmonyNote& n : r.notes)
                engineHash.add (n.pitch);
        }

        // The search alone, with four-note chords, roots off the scale and notes without a
        // chord mixed in, hashing each note's cube.
        CQuorvane direct;
        direct.setRootNote (s.root);
        direct.setInputScale (s.scale);
        direct.setOutputScale (s.scale);
        direct.setQuantizeOutput (s.quantizeOut);
        direct.setStyle (mode);
        direct.setSpread (s.spread);
        EXPECT_EQ (direct.setVoicesAbove (s.voicesAbove), 0);
        direct.reset();
        const int voices = 3 - mode;
        for (size_t i = 0; i < melody.size(); ++i)
        {
            ClassicChord chord { (*chords)[i].Root % 12, 3, (*chords)[i].TriadType, 13 };
            if (i % 4 == 1)
                chord.noteCount = 4;
            if (i % 6 == 5)
                chord.root = static_cast<int> ((seed + i) % 12);
            if (i % 9 == 8)
                chord = ClassicChord {};
            ClassicVoicing v;
            EXPECT_EQ (direct.voiceIntelligent (melody[i], &v, chord), 0);
            for (int x : v)
                searchHash.add (x);
            searchHash.add (direct.getLastStep());
            searchHash.add (direct.getAllZeroCubeCount());
            if (chord.isNoChord())
                continue;
            const int c = direct.getCandidateCount();
            searchHash.add (c);
            const size_t n = static_cast<size_t> (direct.getCapacity());
            for (int k = 0; k < c; ++k)
                searchHash.add (direct.getCandidates()[static_cast<size_t> (k)]);
            for (int i1 = 0; i1 < c; ++i1)
                for (int i2 = 0; i2 < (voices >= 2 ? c : 1); ++i2)
                    for (int i3 = 0; i3 < (voices >= 3 ? c : 1); ++i3)
                        searchHash.add (direct.getScoreCube()[(static_cast<size_t> (i1) * n + static_cast<size_t> (i2)) * n + static_cast<size_t> (i3)]);
        }
        allZeroCubes += direct.getAllZeroCubeCount();
    }
    return { engineHash.h, searchHash.h, allZeroCubes };
}
} // namespace

TEST (IntelligentFingerprint, RowsChordsAndCubesMatchTheReference)
{
    // Recorded from the reference build; see the note at the top.
    const Prints expected[3] = {
        { 0x26707bb17a569193ull, 0x85461e5fc1cb9a59ull, 5 },
        { 0x3a541415eb5cc175ull, 0x8f82f0fe7ed9bf87ull, 0 },
        { 0x2fc8c76f2c52ea5eull, 0x5bf37e2a1c62eeb4ull, 14 },
    };
    for (int mode = 0; mode <= 2; ++mode)
    {
        const Prints got = fingerprint (mode);
        EXPECT_EQ (got.engine, expected[mode].engine) << "mode " << mode << std::hex << " engine 0x" << got.engine;
        EXPECT_EQ (got.search, expected[mode].search) << "mode " << mode << std::hex << " search 0x" << got.search;
        // The set reaches all-zero cubes in modes 0 and 2, so the fallback is covered too.
        EXPECT_EQ (got.allZeroCubes, expected[mode].allZeroCubes) << "mode " << mode;
    }
}
