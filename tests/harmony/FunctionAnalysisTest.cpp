#include "dsp/harmony/FunctionAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using QuorvaneV2::MelodyAnalysis;

namespace
{
// A melody from pitches and inter-onset times (the last one is the last note's duration).
MelodyAnalysis analysisOf (const std::vector<int>& pitches, const std::vector<float>& interOnsets)
{
    HarmonyNoteList list;
    float onset = 0.0f;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        HarmonyNote n;
        n.pitch = pitches[i];
        n.onset = onset;
        n.end = onset + interOnsets[i];
        onset += interOnsets[i];
        list.notes.push_back (n);
    }
    MelodyAnalysis a;
    a.rebuild (list);
    return a;
}

MelodyAnalysis evenMelody (const std::vector<int>& pitches)
{
    return analysisOf (pitches, std::vector<float> (pitches.size(), 0.5f));
}
} // namespace

TEST (FunctionAnalysis, ShortMelodiesAndTheFirstNote)
{
    MelodyAnalysis one = evenMelody ({ 60 });
    QuorvaneV2::segmentMelody (one, 0, 0);
    EXPECT_EQ (one.segmentAccent[0], 1);
    for (int n : { 2, 3 })
    {
        MelodyAnalysis a = evenMelody (std::vector<int> (static_cast<size_t> (n), 60));
        QuorvaneV2::segmentMelody (a, 0, 0);
        for (int accent : a.segmentAccent)
            EXPECT_EQ (accent, 0) << n;
    }

    // The group of a lone first note: tonic, second and fourth degree in major and minor.
    const struct
    {
        int scale;
        int groups[3];
    } cases[] = { { 0, { 1, 3, 2 } }, { 5, { 2, 1, 3 } } };
    const int pitches[3] = { 60, 62, 65 };
    for (const auto& c : cases)
        for (int k = 0; k < 3; ++k)
        {
            MelodyAnalysis a = evenMelody ({ pitches[k] });
            QuorvaneV2::analyseFunctions (a, 0, c.scale);
            EXPECT_EQ (a.functionGroup[0], c.groups[k]) << c.scale << " " << pitches[k];
        }
}

TEST (FunctionAnalysis, ScaleDegreesAndAlterations)
{
    const struct
    {
        int root, scale, pitch, degree, alteration;
    } cases[] = {
        { 0, 0, 60, 0, 0 },  { 0, 0, 71, 6, 0 },  { 0, 0, 61, 0, 1 },  { 0, 0, 66, 3, 1 },
        { 9, 7, 67, 5, -1 },  // G natural in A harmonic minor: F# below it is outside too
        { 9, 7, 68, 6, 0 },   { 0, 12, 62, 0, -1 }, { 2, 0, 49, 6, 0 },
    };
    for (const auto& c : cases)
    {
        const QuorvaneV2::ScaleDegrees d = QuorvaneV2::scaleDegrees ({ c.pitch }, c.root, c.scale);
        EXPECT_EQ (d.degree[0], c.degree) << c.pitch;
        EXPECT_EQ (d.alteration[0], c.alteration) << c.pitch;
    }
    // A note without pitch ends the computation.
    const QuorvaneV2::ScaleDegrees d = QuorvaneV2::scaleDegrees ({ 60, -1, 64 }, 0, 0);
    EXPECT_EQ (d.degree, (std::vector<std::int32_t> { 0, -1, -1 }));
}

TEST (FunctionAnalysis, OpeningMotifRepeats)
{
    // A four-note motif returns at note 6; nothing longer repeats.
    const std::vector<int> pitches { 60, 62, 64, 62, 67, 65, 60, 62, 64, 62, 55, 60 };
    const std::vector<float> times { 0.5f, 0.25f, 0.25f, 1.0f, 0.75f, 0.75f, 0.5f, 0.25f, 0.25f, 1.0f, 0.75f, 1.5f };
    MelodyAnalysis a = analysisOf (pitches, times);
    const std::vector<std::int32_t> repeat = QuorvaneV2::openingMotifRepeats (a, 0, 0);
    EXPECT_EQ (repeat, (std::vector<std::int32_t> { 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0 }));
    QuorvaneV2::segmentMelody (a, 0, 0);
    for (int k : { 0, 4, 6, 10 })
        EXPECT_EQ (a.segmentStart[static_cast<size_t> (k)], 1) << k;

    // Seven notes never repeat, however regular.
    MelodyAnalysis seven = evenMelody ({ 60, 62, 60, 62, 60, 62, 60 });
    for (int r : QuorvaneV2::openingMotifRepeats (seven, 0, 0))
        EXPECT_EQ (r, 0);
}

TEST (FunctionAnalysis, SearchFillsOnlyBetweenAndAfterGroupedAnchors)
{
    MelodyAnalysis a = evenMelody ({ 60, 64, 67, 65, 62, 60, 67, 71 });
    a.longNote.assign (8, 1);
    a.functionGroup = { 0, 0, 1, 0, 0, 2, 0, 0 };
    const QuorvaneV2::ScaleDegrees d = QuorvaneV2::scaleDegrees (a.pitch, 0, 0);
    QuorvaneV2::searchFunctions (a, d, 0, 0);
    EXPECT_EQ (a.functionGroup[0], 0);
    EXPECT_EQ (a.functionGroup[1], 0);
    EXPECT_EQ (a.functionGroup[2], 1);
    EXPECT_EQ (a.functionGroup[5], 2);
    // Between two fixed notes and in the open run after the last one, every anchor gets a group.
    for (int k : { 3, 4, 6, 7 })
        EXPECT_NE (a.functionGroup[static_cast<size_t> (k)], 0) << k;
}

TEST (FunctionAnalysis, AwkwardMelodiesStayInBounds)
{
    // Runs from the first anchors, a lowered tonic in "Pentatonic min", notes without pitch
    // and a melody whose notes all start together.
    const std::vector<int> pentatonic { 60, 62, 62, 63, 62, 60, 62, 67 };
    for (int scale : { 0, 5, 12, 13 })
    {
        MelodyAnalysis a = evenMelody (pentatonic);
        QuorvaneV2::analyseFunctions (a, 0, scale);
        EXPECT_EQ (a.functionGroup.size(), pentatonic.size());
    }

    MelodyAnalysis rests = evenMelody ({ 60, 62, -1, 64, 65, 67, -1, 72, 71, 72 });
    QuorvaneV2::analyseFunctions (rests, 0, 0);
    for (size_t i = 2; i < rests.functionGroup.size(); ++i)
        EXPECT_EQ (rests.functionGroup[i], 0) << i;

    MelodyAnalysis together = analysisOf ({ 60, 64, 67, 72, 67, 64, 60, 62, 64 }, std::vector<float> (9, 0.0f));
    QuorvaneV2::analyseFunctions (together, 0, 0);
    for (int g : together.functionGroup)
        EXPECT_TRUE (g >= 0 && g <= 4);
}

TEST (FunctionAnalysis, ALoneNoteTakesTheGroupOfItsDegreeAndAlteration)
{
    // One row per reachable place of the degree table: a melody of one note has only the
    // first note's group. Major is scale 0; every other scale reads the minor half.
    struct Case
    {
        int scale, pitch, degree, alteration, group;
    };
    const Case cases[] = {
        // C major, in the scale: degrees 0-6.
        { 0, 60, 0, 0, 1 }, { 0, 62, 1, 0, 3 }, { 0, 64, 2, 0, 1 }, { 0, 65, 3, 0, 2 },
        { 0, 67, 4, 0, 1 }, { 0, 69, 5, 0, 2 }, { 0, 71, 6, 0, 3 },
        // C major, raised (the semitone below is in the scale).
        { 0, 61, 0, 1, 2 }, { 0, 63, 1, 1, 3 }, { 0, 66, 3, 1, 3 }, { 0, 68, 4, 1, 2 }, { 0, 70, 5, 1, 3 },
        // C Aeolian, in the scale.
        { 5, 60, 0, 0, 2 }, { 5, 62, 1, 0, 1 }, { 5, 63, 2, 0, 1 }, { 5, 65, 3, 0, 3 },
        { 5, 67, 4, 0, 1 }, { 5, 68, 5, 0, 2 }, { 5, 70, 6, 0, 1 },
        // Raised, minor half: C# in Aeolian, D# (degree 1) and G# (degree 4) in Lydian, E in
        // Aeolian (degree 2), F# in Aeolian (3), A in Aeolian (5), B in Aeolian (6).
        { 5, 61, 0, 1, 2 }, { 3, 63, 1, 1, 3 }, { 5, 64, 2, 1, 2 }, { 5, 66, 3, 1, 3 },
        { 3, 68, 4, 1, 2 }, { 5, 69, 5, 1, 1 }, { 5, 71, 6, 1, 1 },
        // Lowered (neither the note nor the semitone below in the scale): D in "Pentatonic
        // min" (degree 0), E flat in "Gipsy II" (1), F in "Gipsy I" (2), A in "Pentatonic min"
        // (3), B in "Pentatonic maj" (4), B flat in "Harmonic Minor" (5).
        { 12, 62, 0, -1, 1 }, { 9, 63, 1, -1, 1 }, { 8, 65, 2, -1, 3 }, { 12, 69, 3, -1, 2 },
        { 11, 71, 4, -1, 3 }, { 7, 70, 5, -1, 1 },
    };
    for (const Case& c : cases)
    {
        const QuorvaneV2::ScaleDegrees d = QuorvaneV2::scaleDegrees ({ c.pitch }, 0, c.scale);
        ASSERT_EQ (d.degree[0], c.degree) << "scale " << c.scale << ", pitch " << c.pitch;
        ASSERT_EQ (d.alteration[0], c.alteration) << "scale " << c.scale << ", pitch " << c.pitch;
        MelodyAnalysis a = evenMelody ({ c.pitch });
        QuorvaneV2::analyseFunctions (a, 0, c.scale);
        EXPECT_EQ (a.functionGroup[0], c.group) << "scale " << c.scale << ", pitch " << c.pitch;
    }

    // The table follows the output root: A in A major is the tonic, B its second degree.
    MelodyAnalysis tonic = evenMelody ({ 69 });
    QuorvaneV2::analyseFunctions (tonic, 9, 0);
    EXPECT_EQ (tonic.functionGroup[0], 1);
    MelodyAnalysis second = evenMelody ({ 71 });
    QuorvaneV2::analyseFunctions (second, 9, 0);
    EXPECT_EQ (second.functionGroup[0], 3);
}
