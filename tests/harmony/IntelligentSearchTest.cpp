// The scored voicing search of the intelligent styles, on the per-style engine directly.
#include "dsp/harmony/Quorvane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using QuorvaneClassic::ClassicChord;
using QuorvaneClassic::ClassicVoicing;
using QuorvaneClassic::CQuorvane;

namespace
{
ClassicChord triad (int root, int code = 0) { return ClassicChord { root, 3, code, 13 }; }
const ClassicChord noChord { 0, 3, 5, 13 };

// An engine in C major (or another output scale) without quantization.
void setUp (CQuorvane& e, int style, int voicesAbove, float spread, int scale = 0)
{
    e.setQuantizeInput (0);
    e.setQuantizeOutput (0);
    e.setInputScale (scale);
    e.setOutputScale (scale);
    ASSERT_EQ (e.setStyle (style), 0);
    ASSERT_EQ (e.setVoicesAbove (voicesAbove), 0);
    ASSERT_EQ (e.setSpread (spread), 0);
    e.reset();
}

ClassicVoicing voice (CQuorvane& e, int pitch, const ClassicChord& chord)
{
    ClassicVoicing v { { -9, -9, -9, -9 } };
    EXPECT_EQ (e.voiceIntelligent (pitch, &v, chord), 0);
    return v;
}

float cubeAt (const CQuorvane& e, int i1, int i2, int i3)
{
    const size_t n = static_cast<size_t> (e.getCapacity());
    return e.getScoreCube()[(static_cast<size_t> (i1) * n + static_cast<size_t> (i2)) * n + static_cast<size_t> (i3)];
}

float spreadFactor (int span, float range, float target, float d)
{
    const float x = (static_cast<float> (span) / range - target) / d;
    return std::max (std::exp (-(x * x)), 1e-10f);
}
} // namespace

TEST (IntelligentSearch, FirstNoteUsesOnlyThePositionQualityBassAndSpreadRules)
{
    // Four voices, one above, C major, chord C, melody E4: candidates C3 E3 G3 C4 E4 G4 C5 E5
    // (48 ... 76) within 64 - 16 ... 64 + 12.
    CQuorvane e;
    setUp (e, 0, 1, 0.5f);
    voice (e, 60, triad (7));  // something to forget
    e.reset();
    const ClassicVoicing v = voice (e, 64, triad (0));
    ASSERT_EQ (e.getCandidateCount(), 8);
    EXPECT_EQ (std::vector<int> (e.getCandidates().begin(), e.getCandidates().begin() + 8),
               (std::vector<int> { 48, 52, 55, 60, 64, 67, 72, 76 }));

    struct Entry { int i1, i2, i3; float expected; const char* why; };
    const Entry entries[] = {
        // C3 G3 [E4] G4: G doubled (0.8), no unison (x4), triad complete; bass C 1.0; span 19.
        { 0, 2, 5, 3.2f * 1.0f * spreadFactor (19, 28, 0.5f, 0.1f), "C3 G3 G4" },
        // E3 C4 [E4] C5: E doubled (0.7) and C doubled (0.9), x4, no fifth (0.1); bass E 0.7.
        { 1, 3, 6, 0.7f * 0.9f * 4.0f * 0.1f * 0.7f * spreadFactor (20, 28, 0.5f, 0.1f), "E3 C4 C5" },
        // G4 C5 E5 all above the melody: voices 1 and 2 on the wrong side (1e-5 each);
        // E doubled (0.7), x4; bass G 0.6; span 12.
        { 5, 6, 7, 0.00001f * 0.00001f * 0.7f * 4.0f * 0.6f * spreadFactor (12, 28, 0.5f, 0.1f), "G4 C5 E5" },
        // C4 E4 E4 with the melody on E4: three E unisons (0.7 * 0.15 each), no fifth (0.1).
        { 3, 4, 4, 0.105f * 0.105f * 0.105f * 0.1f * 1.0f * spreadFactor (4, 28, 0.5f, 0.1f), "C4 E4 E4" },
        // Voices out of order score 0.
        { 2, 1, 5, 0.0f, "G3 E3 G4" },
    };
    for (const Entry& x : entries)
        EXPECT_NEAR (cubeAt (e, x.i1, x.i2, x.i3), x.expected, x.expected * 1e-5f) << x.why;

    // A fresh engine scores the first note alike: reset forgot the previous voicing.
    CQuorvane fresh;
    setUp (fresh, 0, 1, 0.5f);
    EXPECT_EQ (voice (fresh, 64, triad (0)), v);
    EXPECT_EQ (fresh.getScoreCube(), e.getScoreCube());
    EXPECT_EQ (e.getLastStep(), 0);
}

TEST (IntelligentSearch, VoicesStayOnTheirSideOfTheMelody)
{
    // With no voice above, no candidate lies above the melody at all; with all voices above,
    // none below.
    for (int style = 0; style <= 2; ++style)
    {
        const int voices = 3 - style;
        for (int above : { 0, voices })
        {
            CQuorvane e;
            setUp (e, style, above, 0.5f);
            for (int pitch : { 60, 62, 65, 67, 69, 72, 71, 64 })
            {
                const ClassicVoicing v = voice (e, pitch, triad (pitch % 12 == 2 ? 7 : 0));
                for (int k = 1; k <= voices; ++k)
                {
                    if (above == 0)
                        EXPECT_LE (v[static_cast<size_t> (k)], pitch) << style;
                    else
                        EXPECT_GE (v[static_cast<size_t> (k)], pitch) << style;
                }
                for (int k = voices + 1; k < 4; ++k)
                    EXPECT_EQ (v[static_cast<size_t> (k)], -1);
            }
        }
    }
}

TEST (IntelligentSearch, EqualMaximaGoToTheLaterEntry)
{
    // Four voices below D#4 (left unquantized) over B-D-F, spread target 1: candidates B2 D3
    // F3 B3 D4. With B2 in the bass the span is the full 16 semitones (spread 1.0, bass 1.0),
    // and B2 D3 F3 and B2 F3 D4 both hold every chord tone once: 4.0 exactly. The later of
    // the two in voice-1-major order, with the higher voice 2 and voice 3, wins.
    CQuorvane e;
    setUp (e, 0, 0, 1.0f);
    const ClassicVoicing v = voice (e, 63, triad (11, 2));
    ASSERT_EQ (e.getCandidateCount(), 5);
    EXPECT_EQ (std::vector<int> (e.getCandidates().begin(), e.getCandidates().begin() + 5),
               (std::vector<int> { 47, 50, 53, 59, 62 }));
    EXPECT_EQ (cubeAt (e, 0, 1, 2), 4.0f);
    EXPECT_EQ (cubeAt (e, 0, 2, 4), 4.0f);
    EXPECT_EQ (v, (ClassicVoicing { { 63, 47, 53, 62 } }));
}

TEST (IntelligentSearch, AllZeroCubeTakesTheHighestCandidatesAndIsCounted)
{
    // Chromatic output, two voices below the melody B4 over "C" (C D E in whole steps):
    // C4, D4, E4 lie 11, 9 and 7 steps below, beyond the two-voice table or an octave
    // class: every entry is 0. The last entry, the highest candidate, is taken.
    CQuorvane e;
    setUp (e, 2, 0, 0.5f, 13);
    EXPECT_EQ (voice (e, 71, triad (0)), (ClassicVoicing { { 71, 64, -1, -1 } }));
    EXPECT_EQ (e.getAllZeroCubeCount(), 1);
    EXPECT_EQ (e.getPreviousVoicing(), (ClassicVoicing { { 64, 71, -1, -1 } }));
    // An ordinary note is not counted.
    voice (e, 72, triad (0));
    EXPECT_EQ (e.getAllZeroCubeCount(), 1);
}

TEST (IntelligentSearch, RootOutsideTheScaleStillGivesCandidates)
{
    // F# major in C major: tones F#, B (three scale notes up) and D. Two voices, the voice
    // below D5: candidate F#4 gets the bass value of "not in the scale", 0.002, times the
    // two-voice value of F#-D (4 steps, 0.5) and the spread of 8 of 12 semitones.
    CQuorvane e;
    setUp (e, 2, 0, 0.5f);
    voice (e, 74, triad (6));
    ASSERT_EQ (e.getCandidateCount(), 4);
    EXPECT_EQ (std::vector<int> (e.getCandidates().begin(), e.getCandidates().begin() + 4),
               (std::vector<int> { 62, 66, 71, 74 }));
    const float expected = 0.002f * 0.5f * spreadFactor (8, 12, 0.5f, 0.3f);
    EXPECT_NEAR (cubeAt (e, 1, 0, 0), expected, expected * 1e-5f);
}

TEST (IntelligentSearch, NoChordKeepsThePreviousHarmony)
{
    CQuorvane e;
    setUp (e, 0, 1, 0.5f);
    // Without a previous voicing there is nothing to keep.
    EXPECT_EQ (voice (e, 64, noChord), (ClassicVoicing { { 64, -1, -1, -1 } }));

    const ClassicVoicing first = voice (e, 64, triad (0));
    const ClassicVoicing memory = e.getPreviousVoicing();
    // Position 2 (two voices below) stands for the melody; the rest ascend as voices 1-3.
    const ClassicVoicing kept = voice (e, 62, noChord);
    EXPECT_EQ (kept, (ClassicVoicing { { 62, memory[0], memory[1], memory[3] } }));
    EXPECT_EQ (kept[1], first[1]);
    EXPECT_EQ (e.getPreviousVoicing(), memory);

    ClassicVoicing* none = nullptr;
    EXPECT_EQ (e.voiceIntelligent (60, none, triad (0)), 5000003);
}

TEST (IntelligentSearch, SecondNoteFollowsTheMotionRules)
{
    // Two voices above C4 then F4 (chord C, then F). First note: G4 (a fifth, 0.5, spread
    // 7/12) beats E4 (a third, 1.0, but a close third 0.15). Second note over F: A4 is a
    // third (1.0, close 0.15, spread 4/12), moves G4-A4 one step (0.5) and rises a step (x5):
    // 0.275; C5 moves three steps (0.125) in parallel fifths with the melody C-F (0.001).
    CQuorvane e;
    setUp (e, 2, 1, 0.5f);
    EXPECT_EQ (voice (e, 60, triad (0)), (ClassicVoicing { { 60, 67, -1, -1 } }));
    EXPECT_EQ (voice (e, 65, triad (5)), (ClassicVoicing { { 65, 69, -1, -1 } }));
    const int a4 = 1, c5 = 2;
    ASSERT_EQ (e.getCandidates()[a4], 69);
    ASSERT_EQ (e.getCandidates()[c5], 72);
    const float a4Score = 0.15f * spreadFactor (4, 12, 0.5f, 0.3f) * 0.5f * 5.0f;
    const float c5Score = 0.5f * spreadFactor (7, 12, 0.5f, 0.3f) * 0.125f * 0.001f;
    EXPECT_NEAR (cubeAt (e, a4, 0, 0), a4Score, a4Score * 1e-5f);
    EXPECT_NEAR (cubeAt (e, c5, 0, 0), c5Score, c5Score * 1e-5f);
    // The voice rose one step: the next note may continue upward.
    EXPECT_EQ (e.getLastStep(), 2);
}

TEST (IntelligentSearch, AVoiceMovingASemitoneIsLedBetter)
{
    // Two voices, one above. E4 over C: C5 (a sixth, spread 8/12) beats G4 (a close third).
    // Then D4 over G, from E4 and C5: B4 is one step down from C5 and a semitone away,
    // 0.5 x 1.6; both notes move by the same class (6), a parallel sixth (1.4); sixth 1.0,
    // spread 9/12. G4 is three steps down (0.125), a fourth (0.6), spread 5/12.
    CQuorvane e;
    setUp (e, 2, 1, 0.5f);
    EXPECT_EQ (voice (e, 64, triad (0)), (ClassicVoicing { { 64, 72, -1, -1 } }));
    EXPECT_EQ (voice (e, 62, triad (7)), (ClassicVoicing { { 62, 71, -1, -1 } }));
    const int g4 = 1, b4 = 2;
    ASSERT_EQ (e.getCandidates()[g4], 67);
    ASSERT_EQ (e.getCandidates()[b4], 71);
    const float b4Score = 1.0f * 0.5f * 1.6f * spreadFactor (9, 12, 0.5f, 0.3f) * 1.4f;
    const float g4Score = 0.6f * 0.125f * spreadFactor (5, 12, 0.5f, 0.3f);
    EXPECT_NEAR (cubeAt (e, b4, 0, 0), b4Score, b4Score * 1e-5f);
    EXPECT_NEAR (cubeAt (e, g4, 0, 0), g4Score, g4Score * 1e-5f);
}
