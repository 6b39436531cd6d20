// The intelligent modes end to end: the chord engine chooses chords and voices every note.
#include "dsp/harmony/ChordsAndScales.h"
#include "dsp/harmony/Quorvane.h"
#include "dsp/harmony/QuorvaneV2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using QuorvaneClassic::ClassicChord;
using QuorvaneClassic::ClassicVoicing;
using QuorvaneClassic::CQuorvane;
using QuorvaneV2::CQuorvaneV2;

namespace
{
HarmonyNoteList melodyOf (const std::vector<int>& pitches)
{
    HarmonyNoteList list;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        const float t = 0.5f * static_cast<float> (i);
        list.notes.push_back (HarmonyNote { pitches[i], t, t + 0.45f, 0.5f, 0, 0 });
    }
    return list;
}

std::vector<int> row (const CQuorvaneV2& e, int r)
{
    const VoiceRows* rows = nullptr;
    e.getVoices (&rows);
    std::vector<int> out;
    for (const HarmonyNote& n : (*rows)[static_cast<size_t> (r)].notes)
        out.push_back (n.pitch);
    return out;
}

void configure (CQuorvaneV2& e, int mode, int voicesAbove, float spread, int root = 0, int scale = 0)
{
    e.setInputScale (scale);
    e.setOutputScale (scale);
    e.setRootNote (root);
    e.setHarmonizationMode (mode);
    ModeParameters p;
    p.voicesAbove = voicesAbove;
    p.range = spread;
    e.setModeParameters (p);
}

// A stepwise melody with leaps in a key, from a seed.
std::vector<int> generatedMelody (unsigned seed, int root, int scale, int length)
{
    std::minstd_rand rng (seed);
    std::vector<int> out;
    int p = 60 + root;
    for (int i = 0; i < length; ++i)
    {
        const int move = static_cast<int> (rng() % 9) - 4;
        p = std::min (std::max (p + move, 52), 80);
        out.push_back (QuorvaneClassic::CQuorvane::moveByScaleSteps (scale, root, p, 0));
    }
    return out;
}
} // namespace

TEST (IntelligentHarmony, GoldenVoicingsInCMajor)
{
    // C4 F4 G4 C5 harmonized C F G C (the chord choice), one voice above, spread 0.5.
    // Rows: 0 voice 3, 1 voice 1, 2 voice 2, 3 the melody.
    struct Case
    {
        int mode;
        std::vector<int> rows[4];
    };
    const Case cases[] = {
        // Four voices, range melody - 16 ... + 12, d = 0.1.
        // C4 (first note: position, quality, bass, spread): C3 G3 [C4] E4 holds C, E, G with
        // one C doubled (0.9, no unison x4 = 3.6), bass C (1.0), span 16/28 (0.600): 2.16;
        // E3 G3 [C4] G4 has G doubled (0.8 x4 = 3.2), bass E 0.7, span 15/28 (0.880): 1.97.
        // F4: A3 C4 [F4] A4 (0.000325) beats A3 A3 C5 (0.000255): both move voices by thirds
        // and more, the unison costs 0.15 and the doubled third 0.7.
        // G4: G3 B3 [G4] B4 (0.0428) beats G3 D4 B4 (0.0265): the bass holds G3 (no motion),
        // B3 falls a step from C4 (semitone, x1.6).
        // C5: E4 G4 [C5] E5 (0.00117) beats E4 E4 G5 (0.0000893).
        { 0, { { 64, 69, 71, 76 }, { 48, 57, 55, 64 }, { 55, 60, 59, 67 }, { 60, 65, 67, 72 } } },
        // Three voices, range - 12 ... + 12, d = 0.2; close thirds and seconds cost 0.15 / 0.05.
        // C4: E3 [C4] G4 (every tone once x4, bass E 0.7, span 15/24: 1.89) beats G3 [C4] E4
        // (bass G 0.6, and the close third C4-E4 0.15: 0.24).
        // F4: F3 [F4] A4 (0.755): F3 moves one step from E3 (semitone x1.6, x0.5 at the bass
        // halved to 0 steps); C4 [F4] A4 (0.152) leaps to the bass.
        // G4: D4 [G4] B4 (1.07) beats B3 [G4] D5 (0.60): A4-B4 rises a step (x5) and the
        // bass D4 keeps the spread near its target.
        // C5: E4 [C5] G5 (0.296) beats E4 [C5] C5 (0.132, a unison 0.15).
        { 1, { { -1, -1, -1, -1 }, { 52, 53, 62, 64 }, { 67, 69, 71, 79 }, { 60, 65, 67, 72 } } },
        // Two voices, the voice above, range 0 ... + 12, d = 0.3.
        // C4: G4 (a fifth 0.5, spread 7/12 0.926: 0.463) beats E4 (a third 1.0 but a close
        // third 0.15, spread 4/12 0.735: 0.110).
        // F4: A4 (third 1.0, close 0.15, spread 0.735, one step from G4 0.5, rising x5: 0.275)
        // beats C5 (a fifth 0.5, three steps 0.125, parallel fifths with C4-F4 0.001).
        // G4: B4 (3.86: a step up from A4 x5, continuing the rise x2). C5: G5 (0.0145) just
        // beats E5 (0.0139).
        { 2, { { -1, -1, -1, -1 }, { 67, 69, 71, 79 }, { -1, -1, -1, -1 }, { 60, 65, 67, 72 } } },
    };
    for (const Case& c : cases)
    {
        CQuorvaneV2 e;
        configure (e, c.mode, 1, 0.5f);
        ASSERT_EQ (e.setMelody (melodyOf ({ 60, 65, 67, 72 }), 1), 0);
        ASSERT_EQ (e.harmonize(), 0) << c.mode;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ (row (e, r), c.rows[r]) << "mode " << c.mode << " row " << r;
        ChordList* chords = nullptr;
        e.getChords (&chords);
        std::vector<std::string> names;
        for (const ChordDescriptor& d : *chords)
            names.push_back (d.ChordString);
        EXPECT_EQ (names, (std::vector<std::string> { "C", "F", "G", "C" })) << c.mode;
    }
}

TEST (IntelligentHarmony, GeneratedMelodiesKeepChordTonesSidesAndDeterminism)
{
    struct Key { int root, scale; };
    const Key keys[] = { { 0, 0 }, { 2, 0 }, { 7, 0 }, { 9, 5 }, { 4, 7 }, { 5, 1 } };
    int checkedNotes = 0;
    int wrongSideWins = 0;
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (const Key& key : keys)
            for (int mode = 0; mode <= 2; ++mode)
            {
                const int voices = 3 - mode;
                for (int above = 0; above <= voices; ++above)
                {
                    const float spread = 0.25f * static_cast<float> ((seed + static_cast<unsigned> (above)) % 5);
                    const std::vector<int> melody = generatedMelody (seed * 31u + static_cast<unsigned> (key.root), key.root, key.scale, 24);

                    CQuorvaneV2 e;
                    configure (e, mode, above, spread, key.root, key.scale);
                    ASSERT_EQ (e.setMelody (melodyOf (melody), 1), 0);
                    // Every fifth note without a chord.
                    ChordList* chords = nullptr;
                    e.getChords (&chords);
                    for (size_t i = 3; i < chords->size(); i += 5)
                        (*chords)[i].Root = -1;
                    const ChordList given = *chords;
                    ASSERT_EQ (e.harmonize(), 0);

                    // The same run on the per-style engine directly, with its cube at hand.
                    CQuorvane direct;
                    direct.setRootNote (key.root);
                    direct.setInputScale (key.scale);
                    direct.setOutputScale (key.scale);
                    direct.setStyle (mode);
                    direct.setSpread (spread);
                    ASSERT_EQ (direct.setVoicesAbove (above), 0);
                    direct.reset();
                    const int below = voices - above;
                    for (size_t i = 0; i < melody.size(); ++i)
                    {
                        const ChordDescriptor& d = given[i];
                        const ClassicChord chord = d.Root < 0 ? ClassicChord {}
                                                              : ClassicChord { d.Root % 12, 3, d.TriadType, 13 };
                        const int zeroBefore = direct.getAllZeroCubeCount();
                        ClassicVoicing v;
                        ASSERT_EQ (direct.voiceIntelligent (melody[i], &v, chord), 0);
                        const int rows[4] = { row (e, 3)[i], row (e, 1)[i], row (e, 2)[i], row (e, 0)[i] };
                        for (size_t k = 0; k < 4; ++k)
                            ASSERT_EQ (rows[k], v[k]) << "deterministic, note " << i;
                        if (chord.isNoChord())
                            continue;
                        ++checkedNotes;

                        // Chord tones: 0, 2 or 4 scale steps above the root.
                        const int r = chord.root;
                        const int tones[3] = { r % 12, CQuorvane::scaleNoteAbove (key.scale, key.root, r, 3) % 12,
                                               CQuorvane::scaleNoteAbove (key.scale, key.root, r, 5) % 12 };
                        int wrongVoices = 0;
                        for (int k = 1; k <= voices; ++k)
                        {
                            const int p = v[static_cast<size_t> (k)];
                            ASSERT_GE (p, 0);
                            EXPECT_TRUE (p % 12 == tones[0] || p % 12 == tones[1] || p % 12 == tones[2])
                                << "note " << i << " voice " << k << " pitch " << p;
                            if ((k <= below && p > v[0]) || (k > below && p < v[0]))
                                ++wrongVoices;
                        }
                        for (int k = voices + 1; k < 4; ++k)
                            EXPECT_EQ (v[static_cast<size_t> (k)], -1);
                        if (wrongVoices == 0 || direct.getAllZeroCubeCount() > zeroBefore)
                            continue;

                        // A voice on the wrong side: every entry that keeps all voices on their
                        // side scored below 1e-5 of the winner before its 1e-5 per wrong voice.
                        ++wrongSideWins;
                        const int c = direct.getCandidateCount();
                        const size_t n = static_cast<size_t> (direct.getCapacity());
                        const std::vector<std::int32_t>& cand = direct.getCandidates();
                        float winner = 0.0f, respecting = 0.0f;
                        for (int i1 = 0; i1 < c; ++i1)
                            for (int i2 = 0; i2 < (voices >= 2 ? c : 1); ++i2)
                                for (int i3 = 0; i3 < (voices >= 3 ? c : 1); ++i3)
                                {
                                    const float s = direct.getScoreCube()[(static_cast<size_t> (i1) * n + static_cast<size_t> (i2)) * n + static_cast<size_t> (i3)];
                                    winner = std::max (winner, s);
                                    const int idx[3] = { i1, i2, i3 };
                                    bool keeps = true;
                                    for (int k = 0; k < voices; ++k)
                                    {
                                        const int p = cand[static_cast<size_t> (idx[k])];
                                        keeps = keeps && ! ((k < below && p > v[0]) || (k >= below && p < v[0]));
                                    }
                                    if (keeps)
                                        respecting = std::max (respecting, s);
                                }
                        const float unpenalized = winner / std::pow (0.00001f, static_cast<float> (wrongVoices));
                        EXPECT_LT (respecting, 0.00001f * unpenalized * 1.0001f) << "note " << i << " mode " << mode;
                    }

                    // Harmonizing again gives the same rows.
                    const std::vector<int> firstRow = row (e, 1);
                    ASSERT_EQ (e.harmonize(), 0);
                    EXPECT_EQ (row (e, 1), firstRow);
                }
            }
    EXPECT_GT (checkedNotes, 1000);
    // Rare, but it happens in this set: the check above is not idle.
    EXPECT_GT (wrongSideWins, 0);
}
