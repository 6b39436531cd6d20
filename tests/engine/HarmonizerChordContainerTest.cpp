// The chord list of a melody: lookups by time, edits, and how it follows a changed melody.
#include "engine/CtvrJHarmonizerChordContainer.h"

#include <gtest/gtest.h>

namespace
{
ChordDescriptor chord (int root, const char* name = "")
{
    ChordDescriptor c;
    c.Root = root;
    c.TriadType = 0;
    c.FourVoicedType = 16;
    c.Inversion = 0;
    c.ChordString = name;
    return c;
}

// Roots in list order, for comparing lists at a glance.
std::vector<int> roots (const CtvrJHarmonizerChordContainer& c)
{
    std::vector<int> r;
    for (int i = 0; i < c.getNumChords(); ++i)
        r.push_back (c.getChord (i).Root);
    return r;
}

CtvrJHarmonizerChordContainer withRoots (std::vector<int> rs, std::vector<double> onsets)
{
    CtvrJHarmonizerChordContainer c;
    for (size_t i = 0; i < rs.size(); ++i)
        c.setChordAt ((int) i, chord (rs[i]), onsets[i], 1);
    return c;
}
} // namespace

TEST (HarmonizerChordContainer, FindsTheChordWhoseSpanHoldsTheTime)
{
    const auto c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.94, 0 }, { 0.96, 1 }, { 1.5, 1 }, { 1.97, -1 }, { 2.0, 2 }, { 2.5, 2 }, { -0.1, -1 } };
    for (auto [t, expected] : cases)
        EXPECT_EQ (c.chordIndexAt (t), expected) << t;

    EXPECT_EQ (CtvrJHarmonizerChordContainer().chordIndexAt (0.5), -1);
    EXPECT_EQ (withRoots ({ 3 }, { 1.0 }).chordIndexAt (4.0), 0);
}

TEST (HarmonizerChordContainer, EditsKeepTheThreeListsTogetherAndAnswerEmptyOutOfRange)
{
    CtvrJHarmonizerChordContainer c;
    c.setChordAt (0, chord (2, "D"), 0.5, 1);
    c.setChordAt (7, chord (4), -1.0, 0); // past the end: appended, without onset
    EXPECT_EQ (c.getNumChords(), 2);
    EXPECT_EQ (c.getChordFlag (0), 1);
    EXPECT_EQ (c.getChord (0).ChordString, "D");
    EXPECT_EQ (c.getOnsetTime (1), -1.0);

    const auto empty = c.getChord (9);
    EXPECT_EQ (empty.Root, 0);
    EXPECT_EQ (empty.TriadType, 0);
    EXPECT_EQ (empty.FourVoicedType, 0);
    EXPECT_EQ (empty.Inversion, 0);
    EXPECT_EQ (empty.ChordString, "");
    EXPECT_EQ (c.getChordFlag (-1), 0);

    c.insertChordAt (0, chord (9), 0.1);
    EXPECT_EQ (roots (c), (std::vector<int> { 9, 2, 4 }));
    EXPECT_EQ (c.getChordFlag (0), 0);
    EXPECT_EQ (c.getChordFlag (1), 1);
    c.removeChordAt (1);
    EXPECT_EQ (roots (c), (std::vector<int> { 9, 4 }));
    c.removeChordAt (5);
    EXPECT_EQ (c.getNumChords(), 2);
}

TEST (HarmonizerChordContainer, MergeKeepsTheChordsOfNotesThatStayed)
{
    const ChordList engine { chord (10), chord (11), chord (12), chord (13) };

    // A note inserted in the middle (onsets 0, 1, [1.5], 2): only it takes the engine's chord.
    auto c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    c.merge (engine, { 0.0, 1.0, 1.5, 2.0 }, false);
    EXPECT_EQ (roots (c), (std::vector<int> { 0, 5, 12, 7 }));
    EXPECT_EQ (c.getChordFlag (2), 0);
    EXPECT_EQ (c.getChordFlag (3), 1);
    EXPECT_EQ (c.getOnsetTime (3), 2.0);

    // A note deleted: only its chord goes.
    c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    c.merge ({ chord (10), chord (12) }, { 0.0, 2.0 }, false);
    EXPECT_EQ (roots (c), (std::vector<int> { 0, 7 }));

    // The same count: every chord stays and takes the new onsets, however far they moved.
    c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    c.merge ({ chord (10), chord (11), chord (12) }, { 0.0, 1.3, 2.2 }, false);
    EXPECT_EQ (roots (c), (std::vector<int> { 0, 5, 7 }));
    EXPECT_EQ (c.getOnsetTime (1), 1.3);

    // With a count change, onsets within 0.001 s keep their chord; further ones do not.
    c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    c.merge (engine, { 0.0, 1.0009, 1.5, 2.01 }, false);
    EXPECT_EQ (roots (c)[1], 5);
    EXPECT_EQ (roots (c)[3], 13);

    // Reset, or a list without onsets: the engine's chords, flags 0.
    c = withRoots ({ 0, 5, 7 }, { 0.0, 1.0, 2.0 });
    c.merge ({ chord (10), chord (11), chord (12) }, { 0.0, 1.0, 2.0 }, true);
    EXPECT_EQ (roots (c), (std::vector<int> { 10, 11, 12 }));
    EXPECT_EQ (c.getChordFlag (0), 0);
    CtvrJHarmonizerChordContainer fresh;
    fresh.merge (engine, { 0.0, 1.0, 2.0, 3.0 }, false);
    EXPECT_EQ (roots (fresh), (std::vector<int> { 10, 11, 12, 13 }));
}
