#include "dsp/analysis/KeyAndTuning.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<PitchWeight> equalNotes (const std::vector<float>& pitches, float weight = 1000.0f)
{
    std::vector<PitchWeight> notes;
    for (float p : pitches)
        notes.push_back ({ p, weight });
    return notes;
}

std::vector<PitchWeight> shifted (std::vector<PitchWeight> notes, float by)
{
    for (auto& n : notes)
        n.pitch += by;
    return notes;
}

const std::vector<float> kCMajor { 60, 62, 64, 65, 67, 69, 71 };

TEST (TuningOffset, FollowsTheNearerGridWithTheTieRule)
{
    const auto scale = equalNotes (kCMajor);
    struct Case { const char* name; float shift; float expected; };
    const Case cases[] = {
        { "on the grid", 0.0f, 0.0f },
        { "30 cents sharp", 0.3f, 0.3f },
        { "30 cents flat", -0.3f, -0.3f },
        { "quarter tone sharp (tie)", 0.25f, 0.25f },
        { "10 cents flat", -0.1f, -0.1f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (estimateTuningOffset (shifted (scale, c.shift).data(), static_cast<int> (scale.size())), c.expected, 1e-4f) << c.name;
}

TEST (TuningOffset, TheGridWithTheSmallerMeanDeviationWins)
{
    // Notes off on both sides of the semitones give two different offsets: the mean
    // deviation from the semitones (o1) and from the points between them moved by half a
    // semitone (o2). The grid the notes lie closer to on average decides.
    struct Case { const char* name; std::vector<float> pitches; float expected; };
    const Case cases[] = {
        // d1 = -0.2, +0.4: 30 cents on average, o1 = +0.1. d2 = +0.3, -0.1: 20 cents,
        // o2 = +0.1 - 0.5. Both notes lie 0.2 from the grid 40 cents flat.
        { "20 cents flat and 40 sharp", { 64.8f, 67.4f }, -0.4f },
        // d1 = -0.1, +0.2: 15 cents, o1 = +0.05. d2 = +0.4, -0.3: 35 cents.
        { "10 cents flat and 20 sharp", { 64.9f, 67.2f }, 0.05f },
    };
    for (const auto& c : cases)
    {
        const auto notes = equalNotes (c.pitches);
        EXPECT_NEAR (estimateTuningOffset (notes.data(), static_cast<int> (notes.size())), c.expected, 1e-4f) << c.name;
    }
}

TEST (TuningOffset, WeighsByLengthAndIgnoresNotesWithoutLength)
{
    // A long note 20 cents sharp outweighs a short one on the grid.
    const std::vector<PitchWeight> notes { { 60.2f, 9000.0f }, { 62.0f, 1000.0f }, { 75.45f, 0.0f } };
    EXPECT_NEAR (estimateTuningOffset (notes.data(), 3), 0.18f, 1e-4f);

    const std::vector<PitchWeight> weightless { { 60.3f, 0.0f }, { 64.3f, -5.0f } };
    EXPECT_EQ (estimateTuningOffset (weightless.data(), 2), 0.0f);
    EXPECT_EQ (estimateTuningOffset (nullptr, 0), 0.0f);
}

TEST (Key, ScalesAndMelodiesGiveTheirKeys)
{
    struct Case { const char* name; std::vector<float> pitches; float offset; int transpose; int expected; };
    const std::vector<Case> cases {
        { "C major scale, equal lengths", kCMajor, 0.0f, 0, 0 },
        { "C major scale 60..72", { 60, 62, 64, 65, 67, 69, 71, 72 }, 0.0f, 0, 0 },
        { "A harmonic minor", { 69, 71, 72, 74, 76, 77, 80, 81 }, 0.0f, 0, 21 },
        { "G major scale", { 67, 69, 71, 72, 74, 76, 78, 79 }, 0.0f, 0, 7 },
        { "C major sung 30 cents sharp, with its offset", { 60.3f, 62.3f, 64.3f, 65.3f, 67.3f, 69.3f, 71.3f }, 0.3f, 0, 0 },
        { "C major transposed up a tone", kCMajor, 0.0f, 2, 2 },
        { "C major transposed down a semitone", kCMajor, 0.0f, -1, 11 },
    };
    for (const auto& c : cases)
    {
        const auto notes = equalNotes (c.pitches);
        EXPECT_EQ (estimateKey (notes.data(), static_cast<int> (notes.size()), c.offset, c.transpose), c.expected) << c.name;
    }
}

TEST (Key, ProfilesDecideAmongTheScaleCandidates)
{
    // A lone C fits six major and six minor scales equally; the profiles prefer C major
    // (its tonic weight over C minor's) and never a key whose tonic is elsewhere.
    const auto tonic = equalNotes ({ 60 });
    EXPECT_EQ (estimateKey (tonic.data(), 1, 0.0f, 0), 0);

    // C, E flat and G fit E flat, A flat and B flat major as well as C minor; the profiles
    // pick C minor.
    const auto minorTriad = equalNotes ({ 60, 63, 67 });
    EXPECT_EQ (estimateKey (minorTriad.data(), 3, 0.0f, 0), 12);

    // All twelve pitch classes alike: the minor templates hold eight, the major ones seven,
    // so the twelve minor keys are the candidates and tie exactly; the first one stays.
    const auto chromatic = equalNotes ({ 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 });
    EXPECT_EQ (estimateKey (chromatic.data(), 12, 0.0f, 0), 12);
}

TEST (Key, OnlyScalesHoldingNearlyAllOfTheMelodyAreCandidates)
{
    // Nine parts E, nine G sharp, two G, one A. Scale templates: A minor holds 21 (all),
    // F minor and G sharp minor 20, E major, A major, C sharp and F sharp minor 19. Above
    // 0.95 x 21 = 19.95: A minor, F minor and G sharp minor, whose normalised profiles give
    // 1.894, 1.945 and 2.287. E major (2.520 by its profile) falls just below the line.
    const auto notes = equalNotes ({ 64, 64, 64, 64, 64, 64, 64, 64, 64, 68, 68, 68, 68, 68, 68, 68, 68, 68, 67, 67, 69 });
    EXPECT_EQ (estimateKey (notes.data(), static_cast<int> (notes.size()), 0.0f, 0), 20);
}

TEST (Key, BothProfilesDecideCloseCalls)
{
    // Profile sums: major 41.79, minor 44.51. A change to any value of a profile moves all
    // its keys' scores; these melodies sit where that turns the answer.
    //
    // F, G sharp, A sharp, B: the candidates are F sharp major, C minor and D sharp minor
    // (4 notes of 4 each). F sharp major (2.88 + 3.48 + 4.38 + 4.09) / 41.79 = 0.35487
    // beats D sharp minor (3.52 + 3.53 + 4.75 + 3.98) / 44.51 = 0.35453 and C minor 0.31499.
    const auto fSharpMajor = equalNotes ({ 65, 68, 70, 71 });
    EXPECT_EQ (estimateKey (fSharpMajor.data(), 4, 0.0f, 0), 6);
    // C and F sharp twice, A and B once: the candidates are G major, C sharp minor and
    // E minor (6 of 6). E minor (2 x 3.98 + 2 x 3.52 + 3.53 + 4.75) / 44.51 = 0.52303 beats
    // G major (2 x 4.09 + 2 x 2.88 + 3.48 + 4.38) / 41.79 = 0.52166 and C sharp minor 0.46551.
    const auto eMinor = equalNotes ({ 60, 60, 66, 66, 69, 71 });
    EXPECT_EQ (estimateKey (eMinor.data(), 6, 0.0f, 0), 16);
}

TEST (Key, NoNoteOfPositiveLengthGivesMinusOne)
{
    const std::vector<PitchWeight> none { { 60.0f, 0.0f }, { 64.0f, 0.0f } };
    EXPECT_EQ (estimateKey (none.data(), 2, 0.0f, 0), -1);
    EXPECT_EQ (estimateKey (nullptr, 0, 0.0f, 0), -1);
}
} // namespace
