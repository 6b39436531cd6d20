// The chord choice for a melody without chords.
#include "dsp/harmony/Quorvane.h"

#include <gtest/gtest.h>

#include <vector>

using QuorvaneClassic::ClassicChord;
using QuorvaneClassic::CQuorvane;

namespace
{
std::vector<ClassicChord> choose (CQuorvane& e, const std::vector<int>& pitches)
{
    std::vector<ClassicChord> chords (pitches.size());
    EXPECT_EQ (e.chooseChords (pitches.data(), chords.data(), static_cast<int> (pitches.size())), 0);
    return chords;
}

ClassicChord triad (int root, int code) { return ClassicChord { root, 3, code, 13 }; }
} // namespace

TEST (ChordChoice, ChoosesTriadsByDegreeAndTransition)
{
    struct Case
    {
        const char* name;
        int root, scale;
        std::vector<int> melody;
        std::vector<ClassicChord> expected;
    };
    // C-F-G-C in C major, by hand (scores after the end and degree weights; the matrix
    // maximum is 1, so no rescaling):
    //   C: C 1.0, a 0.4*0.7 = 0.28, F 0.4*0.8 = 0.32   F: F 0.8, d 0.5, b(dim) 0.4
    //   G: G 0.9, e 0.5, C 1.0                          C: as the first note.
    //   Costs at F: F = 0.2 + (0 + 1 - T[0][3] 0.8) = 0.4 beats C = 1 + 0.0909 and d = 1.15.
    //   At G: G = 0.1 + (0.4 + 1 - T[3][4] 0.8) = 0.7 beats C = 0 + (0.4 + 1 - T[3][0] 0.5) = 0.9.
    //   At the last C: C = 0 + (0.7 + 1 - T[4][0] 0.8) = 0.9 beats F = 0.68 + 1.1 and a = 0.72 + 1.1.
    const Case cases[] = {
        { "single C", 0, 0, { 60 }, { triad (0, 0) } },
        { "C F G C", 0, 0, { 60, 65, 67, 72 }, { triad (0, 0), triad (5, 0), triad (7, 0), triad (0, 0) } },
        // The first and the last note weigh their candidates by the end weights as well.
        // A alone: a 0.4 x 0.7 = 0.28, F 0.4 x 0.8 = 0.32, d 0.3 x 0.5 = 0.15: F.
        { "single A", 0, 0, { 69 }, { triad (5, 0) } },
        // D then G: G scores 0.9 at the first note. At the last, the end weights leave
        // G 0.5 x 0.9 = 0.45 and C 1.0: C costs 0 + (0.1 + 1 - T[4][0] 0.8) = 0.3, G
        // 0.55 + (0.1 + 1 - T[4][4] 0.909) = 0.74 (without the end weight G would cost 0.19).
        { "D G", 0, 0, { 62, 67 }, { triad (7, 0), triad (0, 0) } },
        // D then A: at the last note a 0.7, F 0.8 (the end weights tie at 0.4), d 0.375;
        // from G (0.1), a costs 0.3 + (0.1 + 1 - T[4][5] 0.6) = 0.8 and F
        // 0.2 + (0.1 + 1 - T[4][3] 0.4545) = 0.85.
        { "D A", 0, 0, { 62, 69 }, { triad (7, 0), triad (9, 1) } },
        // F then G: F 0.8 first; at the last note C 1.0 and G 0.45, so C costs
        // 0 + (0.2 + 1 - T[3][0] 0.5) = 0.7 and G 0.55 + (0.2 + 1 - T[3][4] 0.8) = 0.95.
        { "F G", 0, 0, { 65, 67 }, { triad (5, 0), triad (0, 0) } },
        // D major: the same progression a tone higher.
        { "D G A D", 2, 0, { 62, 67, 69, 74 }, { triad (2, 0), triad (7, 0), triad (9, 0), triad (2, 0) } },
        // A minor (Aeolian, the second transition table): i iv v i.
        { "A D E A in A minor", 9, 5, { 57, 62, 64, 69 }, { triad (9, 1), triad (2, 1), triad (4, 1), triad (9, 1) } },
    };
    for (const Case& c : cases)
    {
        CQuorvane e;
        e.setRootNote (c.root);
        e.setInputScale (c.scale);
        e.setOutputScale (c.scale);
        EXPECT_EQ (choose (e, c.melody), c.expected) << c.name;
    }
}

TEST (ChordChoice, NoteOutsideTheScaleScoresZeroAtEitherEnd)
{
    CQuorvane e;
    e.setQuantizeInput (0);
    e.setQuantizeOutput (0);
    // Had C# scored its own row (C# major, degree weight 1.0), the path would start or end
    // on it; scoring 0 everywhere, the neighbour decides and C major wins at both ends.
    EXPECT_EQ (choose (e, { 61, 60 }), (std::vector<ClassicChord> { triad (0, 0), triad (0, 0) }));
    EXPECT_EQ (choose (e, { 60, 61 }), (std::vector<ClassicChord> { triad (0, 0), triad (0, 0) }));
    // Alone it leaves every state at cost 1: the smallest state, C major.
    EXPECT_EQ (choose (e, { 61 }), (std::vector<ClassicChord> { triad (0, 0) }));
}

TEST (ChordChoice, OddScalesAndArguments)
{
    // The diminished triad on B is written into B's minor row; with the melody B alone its
    // candidates are b (dim, degree 6), G (4) and e (2): G scores 0.5 * 0.9 best.
    CQuorvane e;
    EXPECT_EQ (choose (e, { 71 }), (std::vector<ClassicChord> { triad (7, 0) }));

    // Pentatonic and chromatic output give triad records for every note and stay in range.
    for (int scale : { 11, 12, 13, 10 })
    {
        CQuorvane p;
        p.setOutputScale (scale);
        const std::vector<int> melody { 60, 62, 64, 65, 67, 69, 71, 72, 61, 66 };
        for (const ClassicChord& c : choose (p, melody))
        {
            EXPECT_GE (c.root, 0) << scale;
            EXPECT_LT (c.root, 12) << scale;
            EXPECT_GE (c.triadCode, 0) << scale;
            EXPECT_LE (c.triadCode, 2) << scale;
            EXPECT_EQ (c.noteCount, 3);
            EXPECT_EQ (c.fourNoteCode, 13);
        }
    }

    // In C major pentatonic a lone E proposes C (C E G all in the scale), E and G, whose
    // thirds or fifths (B) fall outside it: only C survives the end weights.
    CQuorvane pent;
    pent.setOutputScale (11);
    EXPECT_EQ (choose (pent, { 64 }), (std::vector<ClassicChord> { triad (0, 0) }));

    EXPECT_EQ (e.chooseChords (nullptr, nullptr, 0), 0);
    std::vector<ClassicChord> out (1);
    EXPECT_EQ (e.chooseChords (nullptr, out.data(), 1), 5000003);
}
