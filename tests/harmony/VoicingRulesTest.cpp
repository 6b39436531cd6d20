#include "dsp/harmony/VoicingRules.h"

#include "dsp/harmony/ChordsAndScales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using QuorvaneV2::CVoicingRules;

namespace
{
VoicingCandidate candidate (std::array<std::int32_t, 4> pitchClasses, int rootIndex, std::array<std::int32_t, 4> voices,
                            int chordType, int group = 1)
{
    VoicingCandidate c;
    c.pitchClasses = pitchClasses;
    c.rootIndex = rootIndex;
    c.voices = voices;
    c.chordType = chordType;
    c.functionGroup = group;
    c.score = 1.0f;
    return c;
}

const std::array<std::int32_t, 4> tonicTriad { { 0, 4, 7, 0 } };

CVoicingRules rulesOf (int set, int option = 1)
{
    CVoicingRules r;
    r.init (set);
    r.setOption (option);
    return r;
}
} // namespace

TEST (VoicingRules, ZeroPriorGivesZeroWithoutEvaluatingAnyRule)
{
    const CVoicingRules single = rulesOf (0);
    const CVoicingRules step = rulesOf (1);
    // A null subject would crash any rule that ran.
    EXPECT_EQ (single.evaluateRules (static_cast<QuorvaneV2::Subject> (nullptr), 0.0f), 0.0f);
    EXPECT_EQ (step.evaluateRules (static_cast<QuorvaneV2::Subject> (nullptr), 0.0f), 0.0f);
    CVoicingRules empty;
    empty.init (7);
    EXPECT_EQ (empty.evaluateRules (static_cast<QuorvaneV2::Subject> (nullptr), 0.5f), 1.0f);
}

TEST (VoicingRules, SingleVoicingRuleValues)
{
    const CVoicingRules r = rulesOf (0);
    const struct
    {
        std::array<std::int32_t, 4> voices;
        float crossing, doubling, third, bass, fourNote;
    } cases[] = {
        { { { 60, 64, 67, 72 } }, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f },   // root doubled at the octave
        { { { 60, 64, 67, 79 } }, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f },   // fifth doubled
        { { { 64, 60, 67, 72 } }, 0.01f, 0.8f, 1.0f, 1.0f, 1.0f },  // one crossing, root still lowest
        { { { 64, 67, 72, 72 } }, 1.0f, 0.8f * 0.0f, 1.0f, 0.7f, 1.0f },  // third in the bass, unison root
        { { { 60, 67, 72, 79 } }, 1.0f, 0.8f * 0.01f * 0.1f * 0.5f, 0.001f, 1.0f, 1.0f },  // no third, two doublings
    };
    for (const auto& c : cases)
    {
        const VoicingCandidate v = candidate (tonicTriad, 0, c.voices, 0);
        const VoicingCandidate* s[1] = { &v };
        EXPECT_FLOAT_EQ (r.ruleValue (0, s), c.crossing) << c.voices[0];
        EXPECT_FLOAT_EQ (r.ruleValue (1, s), c.doubling) << c.voices[0];
        EXPECT_FLOAT_EQ (r.ruleValue (2, s), c.third) << c.voices[0];
        EXPECT_FLOAT_EQ (r.ruleValue (3, s), c.bass) << c.voices[0];
        EXPECT_FLOAT_EQ (r.ruleValue (5, s), 1.0f);
        EXPECT_FLOAT_EQ (r.ruleValue (6, s), c.fourNote) << c.voices[0];
    }
    // Four-note chords are preferred; a diminished seventh without a root place still scores.
    const VoicingCandidate dim = candidate ({ { 2, 5, 8, 11 } }, -1, { { 50, 53, 56, 59 } }, 13, 3);
    const VoicingCandidate* s[1] = { &dim };
    EXPECT_FLOAT_EQ (r.ruleValue (6, s), 2.0f);
    EXPECT_FLOAT_EQ (r.ruleValue (2, s), 0.001f);
    EXPECT_FLOAT_EQ (r.ruleValue (3, s), 0.5f);
    EXPECT_GT (r.evaluateRules (dim, 1.0f), 0.0f);
}

TEST (VoicingRules, OptionOneForbidsUnisonDoublings)
{
    const VoicingCandidate unison = candidate (tonicTriad, 0, { { 48, 64, 67, 67 } }, 0);
    EXPECT_EQ (rulesOf (0, 1).evaluateRules (unison, 1.0f), 0.0f);
    EXPECT_GT (rulesOf (0, 0).evaluateRules (unison, 1.0f), 0.0f);
    EXPECT_GT (rulesOf (0, 2).evaluateRules (unison, 1.0f), 0.0f);
}

TEST (VoicingRules, GeometricMeanAndLogarithmicCut)
{
    const CVoicingRules r = rulesOf (0);
    const VoicingCandidate crossed = candidate (tonicTriad, 0, { { 64, 60, 67, 72 } }, 0);
    const VoicingCandidate* s[1] = { &crossed };
    float product = 1.0f;
    for (int k = 0; k < 7; ++k)
        product *= r.ruleValue (k, s);
    EXPECT_NEAR (r.evaluateRules (crossed, 1.0f), std::exp (std::log (product) / 7.0f), 1e-6f);
    // The same voicing becomes hopeless under a prior that takes it below e^-35.
    EXPECT_EQ (r.evaluateRules (crossed, 1e-14f), 0.0f);
    EXPECT_GT (r.evaluateRules (crossed, 1e-10f), 0.0f);
}

TEST (VoicingRules, ParallelIntervals)
{
    const CVoicingRules r = rulesOf (1);
    const struct
    {
        std::array<std::int32_t, 4> previous, current;
        float expected;
    } cases[] = {
        // Parallel fifth below two held voices.
        { { { 48, 55, 76, 84 } }, { { 50, 57, 76, 84 } }, 0.0001f * 1.5f },
        // Parallel octave.
        { { { 48, 60, 76, 84 } }, { { 50, 62, 76, 84 } }, 0.0f },
        // Parallel octave onto a pitch class outside the scale (G to F sharp in C major).
        { { { 55, 67, 76, 84 } }, { { 54, 66, 76, 84 } }, 0.0f },
        // Parallel tenth: a compound third keeps the factor of the third.
        { { { 48, 64, 84, 88 } }, { { 50, 65, 84, 88 } }, 1.4f * 1.5f },
    };
    for (const auto& c : cases)
    {
        const VoicingCandidate p = candidate (tonicTriad, 0, c.previous, 0);
        const VoicingCandidate n = candidate (tonicTriad, 0, c.current, 0);
        const VoicingCandidate* s[4] = { &n, &p, nullptr, nullptr };
        EXPECT_FLOAT_EQ (r.ruleValue (1, s), c.expected) << c.previous[1];
    }
}

TEST (VoicingRules, StepRules)
{
    const CVoicingRules r = rulesOf (1);
    // A dominant seventh with its seventh in the bass resolving to the tonic with its third
    // in the bass doubles the motion value.
    const VoicingCandidate dominant = candidate ({ { 2, 5, 7, 11 } }, 2, { { 53, 59, 62, 67 } }, 11, 3);
    const VoicingCandidate tonic = candidate (tonicTriad, 0, { { 52, 60, 64, 67 } }, 0, 1);
    const VoicingCandidate* resolve[4] = { &tonic, &dominant, nullptr, nullptr };
    EXPECT_FLOAT_EQ (r.ruleValue (4, resolve), std::pow (0.95f, 3.0f) * 2.0f);

    // Held bass under a held bass.
    const VoicingCandidate* held[4] = { &tonic, &tonic, &tonic, nullptr };
    EXPECT_FLOAT_EQ (r.ruleValue (2, held), 0.9f * 0.9f);
    const VoicingCandidate* heldOnce[4] = { &tonic, &tonic, nullptr, nullptr };
    EXPECT_FLOAT_EQ (r.ruleValue (2, heldOnce), 0.9f);

    // Outer voices: no contour without P3; contrary motion over three steps doubles.
    EXPECT_FLOAT_EQ (r.ruleValue (3, held), 1.0f);
    const VoicingCandidate a = candidate (tonicTriad, 0, { { 48, 60, 64, 79 } }, 0);
    const VoicingCandidate b = candidate (tonicTriad, 0, { { 50, 60, 64, 77 } }, 0);
    const VoicingCandidate c = candidate (tonicTriad, 0, { { 52, 60, 64, 76 } }, 0);
    const VoicingCandidate d = candidate (tonicTriad, 0, { { 53, 60, 64, 74 } }, 0);
    const VoicingCandidate* contrary[4] = { &a, &b, &c, &d };
    EXPECT_FLOAT_EQ (r.ruleValue (3, contrary), 2.0f);

    // After the secondary dominant only the subdominant shapes pass.
    const VoicingCandidate secondary = candidate ({ { 0, 4, 7, 10 } }, 0, { { 48, 58, 64, 67 } }, 11, 1);
    const VoicingCandidate subdominant = candidate ({ { 0, 5, 9, 0 } }, 1, { { 53, 57, 60, 65 } }, 0, 2);
    const VoicingCandidate* good[4] = { &subdominant, &secondary, nullptr, nullptr };
    const VoicingCandidate* bad[4] = { &tonic, &secondary, nullptr, nullptr };
    EXPECT_FLOAT_EQ (r.ruleValue (5, good), 1.0f);
    EXPECT_FLOAT_EQ (r.ruleValue (5, bad), 0.0001f);
}

TEST (VoicingRules, ScaleStepsMatchCountingTheScale)
{
    // The rules count scale steps through a table; it must agree with moving the lower pitch
    // up by octaves and counting the scale's members one semitone at a time.
    auto counted = [] (int x, int y, int scale, int root) {
        int xs = x - root + 12;
        int ys = y - root + 12;
        if (xs < ys)
            xs += 12 * ((ys - xs) / 12);
        else
            ys += 12 * ((xs - ys) / 12);
        QuorvaneV2::ScaleStepInterval r;
        int members = 0;
        for (int p = std::min (xs, ys); p <= std::max (xs, ys); ++p)
            members += QuorvaneV2::isInScale (scale, 0, p);
        r.steps = ((members - 1) % 8 + 8) % 8;
        r.octaves = std::abs (x - y) / 12;
        r.direction = ys >= xs ? 1 : -1;
        r.membership = (QuorvaneV2::isInScale (scale, 0, xs) ? 0 : 1) + (QuorvaneV2::isInScale (scale, 0, ys) ? 0 : 2);
        return r;
    };
    for (int scale = 0; scale < 14; ++scale)
        for (int root : { 0, 5, 11, 14 })
            for (int x = -13; x < 40; x += 1)
                for (int y = -13; y < 40; y += 1)
                    ASSERT_EQ (QuorvaneV2::scaleStepInterval (x, y, scale, root), counted (x, y, scale, root))
                        << x << " " << y << " " << scale << " " << root;
}

TEST (VoicingRules, NoRuleExceedsItsCeiling)
{
    // The path search skips pairs that could not beat its best even at the ceiling, so a
    // rule value above it would change results. Random voicings around a few chords, with the
    // groups and types that trigger the doublings, in every rule option and several keys.
    std::minstd_rand rng (4242u);
    const std::array<std::int32_t, 4> classes[] = {
        { { 0, 4, 7, 0 } }, { { 2, 5, 7, 11 } }, { { 0, 5, 9, 0 } }, { { 1, 5, 8, 1 } }, { { 0, 4, 7, 10 } }, { { 2, 5, 8, 11 } },
    };
    const int types[] = { 0, 1, 7, 8, 11, 13 };
    auto any = [&] {
        VoicingCandidate c;
        c.pitchClasses = classes[rng() % 6];
        c.rootIndex = static_cast<int> (rng() % 5) - 1;
        const int base = 48 + static_cast<int> (rng() % 12);
        for (std::int32_t& v : c.voices)
            v = rng() % 23 == 0 ? -1 : base + static_cast<int> (rng() % 20);
        c.chordType = types[rng() % 6];
        c.functionGroup = static_cast<int> (rng() % 5);
        return c;
    };
    for (int set = 0; set < 2; ++set)
        for (int option = 0; option < 3; ++option)
            for (int root : { 0, 3, 10 })
            {
                CVoicingRules r = rulesOf (set, option);
                r.setRoot (root);
                r.setScale (root == 3 ? 5 : 0);
                float highest = 0.0f;
                for (int trial = 0; trial < 20000; ++trial)
                {
                    VoicingCandidate c[4] = { any(), any(), any(), any() };
                    // Held and parallel voices are what the larger factors reward.
                    if (trial % 3 == 0)
                        for (size_t v = 0; v < 4; ++v)
                            c[1].voices[v] = c[0].voices[v] - 2, c[2].voices[v] = c[0].voices[v] - 4;
                    const VoicingCandidate* s[4] = { &c[0], &c[1], trial % 4 == 1 ? nullptr : &c[2], trial % 5 == 2 ? nullptr : &c[3] };
                    for (int k = 0; k < r.getCount(); ++k)
                    {
                        const float v = r.ruleValue (k, s);
                        ASSERT_LE (v, r.ruleCeiling (k)) << "set " << set << " rule " << k;
                        ASSERT_GE (v, 0.0f) << "set " << set << " rule " << k;
                    }
                    const float w = r.evaluateRules (s, 1.0f);
                    ASSERT_LE (w, r.getCeiling()) << "set " << set;
                    highest = std::max (highest, w);
                }
                if (set == 1)
                {
                    EXPECT_GT (highest, 1.0f) << "no trial above 1: the check proves little";
                }
            }
}

TEST (VoicingRules, SpacingByOptionAndTheLowestGap)
{
    // C major. Sizes are 7 x octaves + scale steps between neighbouring rows, taken over the
    // pairs (1,2), (2,3), (0,1). Each wide pair gives 0.5 x 0.8^|4 - size|, any wide pair a
    // further 0.5, and a lowest gap under a third of the two upper ones 0.3.
    const struct
    {
        int option;
        std::array<std::int32_t, 4> voices;
        float expected;
    } cases[] = {
        // Option 0, wide above a fourth: sizes 2, 3, 2 are all close.
        { 0, { { 48, 52, 55, 60 } }, 1.0f },
        // A fifth at the bottom (sizes 3, 2, 4) is wide at |4 - 4| = 0.
        { 0, { { 48, 55, 60, 64 } }, 0.5f * 0.5f },
        // An octave at the bottom (size 7) under two thirds.
        { 0, { { 48, 60, 64, 67 } }, 0.5f * 0.8f * 0.8f * 0.8f * 0.5f },
        // A unison at the bottom under two thirds: 0 + 1 < (3 + 3) / 3.
        { 0, { { 60, 60, 64, 67 } }, 0.3f },
        // A second under two thirds: 1 + 1 is not below (3 + 3) / 3.
        { 0, { { 60, 62, 65, 69 } }, 1.0f },
        // Option 1, wide below a fourth and when compound: sizes 3, 2, 4 make (2,3) wide.
        { 1, { { 48, 55, 60, 64 } }, 0.5f * 0.8f * 0.8f * 0.5f },
        // Sixths above a fifth (sizes 5, 5, 4) are all fine.
        { 1, { { 48, 55, 64, 72 } }, 1.0f },
        // An exact octave (size 7, no steps beyond it) is not compound.
        { 1, { { 48, 55, 64, 76 } }, 1.0f },
        // A tenth at the bottom (size 9) and a third above it are both wide.
        { 1, { { 48, 64, 67, 72 } }, 0.5f * std::pow (0.8f, 5.0f) * 0.5f * 0.8f * 0.8f * 0.5f },
        // Any other option: every pair within an octave is wide (sizes 5 and 4 here).
        { 2, { { 48, 55, 64, 76 } }, 0.5f * 0.8f * 0.5f * 0.5f },
    };
    for (const auto& c : cases)
    {
        const CVoicingRules r = rulesOf (0, c.option);
        const VoicingCandidate v = candidate (tonicTriad, 0, c.voices, 0);
        const VoicingCandidate* s[1] = { &v };
        EXPECT_FLOAT_EQ (r.ruleValue (4, s), c.expected)
            << "option " << c.option << ": " << c.voices[0] << " " << c.voices[1] << " " << c.voices[2] << " " << c.voices[3];
    }
}
