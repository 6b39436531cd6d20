/*
 * Tests CChordsInFunctions, a catalogue of chord entries grouped by function, with one table for
 * major and one for minor. setScaleIndex picks the table that selectedTable, countContaining and
 * collectContaining then read: scale 0 gives the major table, and the tested scales 1, 5 and 13
 * give the minor one. Group 0 holds a single entry and groups 1 to 4 hold the chords. Callers pair
 * the two lookups: the count sizes a buffer and the collect fills it in table order. The last test
 * pins every field of every entry, so any edit to the tables must be copied there.
 */
#include "dsp/harmony/ChordsInFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using QuorvaneV2::CChordsInFunctions;
using QuorvaneV2::ChordFunctionEntry;

TEST (ChordsInFunctions, GroupCountsOfBothTables)
{
    CChordsInFunctions catalogue;
    const struct
    {
        int scale;
        int counts[5];
    } cases[] = { { 0, { 1, 4, 6, 8, 2 } }, { 5, { 1, 5, 7, 9, 2 } }, { 1, { 1, 5, 7, 9, 2 } }, { 13, { 1, 5, 7, 9, 2 } } };
    for (const auto& c : cases)
    {
        catalogue.setScaleIndex (c.scale);
        // Each group of selectedTable carries its own entry count, and only that many entries are
        // valid.
        for (int g = 0; g < 5; ++g)
            EXPECT_EQ (catalogue.selectedTable()[static_cast<size_t> (g)].count, c.counts[g]) << c.scale << " " << g;
    }
}

TEST (ChordsInFunctions, CollectsEntriesHoldingAPitchClassInTableOrder)
{
    // A fresh catalogue reads the major table before any setScaleIndex call.
    CChordsInFunctions catalogue;
    // Five of the eight entries in major group 3 hold pitch class 11. Six-Four {0,4,7,0}, Third
    // Degree Diminished {1,4,7,10} and Sixth Degree Diminished {0,3,6,9} do not.
    ASSERT_EQ (catalogue.countContaining (3, 11), 5);
    ChordFunctionEntry found[5];
    // collectContaining takes no size, so its buffer must hold at least what countContaining
    // returned for the same group and pitch class.
    ASSERT_EQ (catalogue.collectContaining (3, 11, found), 5);
    const char* const expected[] = { "Major: Fifth Degree Triad", "Major: Dominant Seventh", "Major: Third Degree Triad",
                                     "Major: Seventh Degree Triad", "Seventh Degree Diminished" };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (std::string (found[k].name), expected[k]);

    // A repeated pitch class counts its entry once.
    std::vector<ChordFunctionEntry> tonic (static_cast<size_t> (catalogue.countContaining (1, 0)));
    catalogue.collectContaining (1, 0, tonic.data());
    // First Degree Triad lists 0 twice in {0,4,7,0} but is counted once. With Secondary Dominant
    // {0,4,7,10} and Parallel Tonic {0,4,9,0} that makes three, and {1,4,9,1} is left out.
    ASSERT_EQ (tonic.size(), 3u);
    EXPECT_EQ (std::string (tonic[0].name), "Major: First Degree Triad");

    // Any scale but major reads the minor table.
    catalogue.setScaleIndex (1);
    // In minor group 3, the minor fifth triad {2,7,10,2} lacks 11. The major fifth triad, the
    // dominant seventh, the seventh degree triad and the diminished seventh hold it.
    EXPECT_EQ (catalogue.countContaining (3, 11), 4);
    ChordFunctionEntry minor[4];
    catalogue.collectContaining (3, 11, minor);
    EXPECT_EQ (std::string (minor[0].name), "Minor: Fifth Degree Major Triad");
}

TEST (ChordsInFunctions, GroupZeroHoldsNoPitchClassAndGroupsOutsideTheTableAreEmpty)
{
    CChordsInFunctions catalogue;
    // k starts at -1 because the group 0 entry matches pitch class -1 and none of 0 to 11.
    for (int k = -1; k < 12; ++k)
    {
        EXPECT_EQ (catalogue.countContaining (0, k), k == -1 ? 1 : 0) << k;
        // Groups 5 and -1 lie outside the table and count nothing for any pitch class, -1
        // included.
        EXPECT_EQ (catalogue.countContaining (5, k), 0);
        EXPECT_EQ (catalogue.countContaining (-1, k), 0);
    }
    const ChordFunctionEntry none = catalogue.noChordEntry();
    EXPECT_EQ (std::string (none.name), "No Chord");
    EXPECT_EQ (none.rootIndex, -1);
    EXPECT_EQ (none.chordType, 4);
    EXPECT_FLOAT_EQ (none.weight, 1e-10f);

    // create returns 0, and destroying what it made returns 0 and sets the pointer to null. A
    // destroy on that null pointer returns 5000003.
    CChordsInFunctions* made = nullptr;
    EXPECT_EQ (CChordsInFunctions::create (made), 0);
    EXPECT_EQ (CChordsInFunctions::destroy (made), 0);
    EXPECT_EQ (made, nullptr);
    EXPECT_EQ (CChordsInFunctions::destroy (made), 5000003);
}

TEST (ChordsInFunctions, EveryEntryHasItsPitchClassesRootWeightAndType)
{
    // The candidates of a group start from these weights, so one wrong weight changes which
    // chords the harmonization prefers.
    struct Entry
    {
        int group;
        const char* name;
        // Every entry lists its classes in ascending order, not from the root. A triad fills its
        // fourth slot by repeating its first class, as in {0,4,7,0}.
        std::array<std::int32_t, 4> pitchClasses;
        // rootIndex is a position within pitchClasses, not a pitch class. Fourth Degree Triad
        // {0,5,9,0} has 1, which points at 5, and the diminished sevenths use -1.
        int rootIndex;
        float weight;
        int chordType;
    };
    const std::vector<Entry> major {
        { 1, "Major: First Degree Triad", { { 0, 4, 7, 0 } }, 0, 1.2f, 0 },
        { 1, "Major: Secondary Dominant to Subdominant", { { 0, 4, 7, 10 } }, 0, 0.01f, 11 },
        { 1, "Major: Parallel Tonic", { { 0, 4, 9, 0 } }, 2, 0.01f, 1 },
        { 1, "Major: Sixth Degree Major Triad", { { 1, 4, 9, 1 } }, 2, 1.2f, 0 },
        { 2, "Major: Fourth Degree Triad", { { 0, 5, 9, 0 } }, 1, 1.2f, 0 },
        { 2, "Major: Second Degree Triad", { { 2, 5, 9, 2 } }, 0, 1.2f, 1 },
        { 2, "Major: Second Degree Seventh", { { 0, 2, 5, 9 } }, 1, 1.2f, 10 },
        { 2, "Major: Neapolitan", { { 1, 5, 8, 1 } }, 1, 1.2f, 7 },
        { 2, "Major: Flat Sixth Degree Triad", { { 0, 3, 8, 0 } }, 2, 1.2f, 0 },
        { 2, "Major: Secondary Dominant Seventh", { { 0, 2, 6, 9 } }, 1, 1.2f, 11 },
        { 3, "Major: Fifth Degree Triad", { { 2, 7, 11, 2 } }, 1, 1.2f, 0 },
        { 3, "Major: Dominant Seventh", { { 2, 5, 7, 11 } }, 2, 1.2f, 11 },
        { 3, "Major: First Degree Six-Four", { { 0, 4, 7, 0 } }, 2, 1.2f, 8 },
        { 3, "Major: Third Degree Triad", { { 4, 7, 11, 4 } }, 0, 0.45f, 1 },
        { 3, "Major: Seventh Degree Triad", { { 2, 5, 11, 2 } }, 2, 1.2f, 2 },
        { 3, "Seventh Degree Diminished", { { 2, 5, 8, 11 } }, -1, 0.01f, 13 },
        { 3, "Third Degree Diminished", { { 1, 4, 7, 10 } }, -1, 1e-10f, 13 },
        { 3, "Sixth Degree Diminished", { { 0, 3, 6, 9 } }, -1, 0.01f, 13 },
        { 4, "Major: Sixth Degree Triad", { { 0, 4, 9, 0 } }, 2, 1.2f, 1 },
        { 4, "Major: Sixth Degree Major Triad", { { 1, 4, 9, 1 } }, 2, 1.2f, 0 },
    };
    const std::vector<Entry> minor {
        { 1, "Minor: First Degree Triad", { { 0, 3, 7, 0 } }, 0, 1.2f, 1 },
        { 1, "Minor: Secondary Dominant to Subdominant", { { 0, 4, 7, 10 } }, 0, 0.45f, 11 },
        { 1, "Minor: First Degree Major Triad", { { 0, 4, 7, 0 } }, 0, 0.5f, 0 },
        { 1, "Minor: Third Degree Triad", { { 3, 7, 10, 3 } }, 0, 0.5f, 0 },
        { 1, "Minor: Sixth Degree Minor Triad", { { 3, 8, 11, 3 } }, 1, 1.2f, 1 },
        { 2, "Minor: Fourth Degree Triad", { { 0, 5, 8, 0 } }, 1, 1.2f, 1 },
        { 2, "Minor: Fourth Degree Major Triad", { { 0, 5, 9, 0 } }, 1, 1.2f, 0 },
        { 2, "Minor: Second Degree Triad", { { 2, 5, 8, 2 } }, 0, 1.2f, 2 },
        { 2, "Minor: Second Degree Triad sharp Fifth", { { 2, 5, 9, 2 } }, 0, 1.2f, 1 },
        { 2, "Minor: Second Degree Seventh", { { 0, 2, 5, 8 } }, 1, 1.2f, 12 },
        { 2, "Minor: Neapolitan", { { 1, 5, 8, 1 } }, 1, 1.2f, 7 },
        { 2, "Minor: Secondary Dominant Seventh", { { 0, 2, 6, 9 } }, 1, 1.2f, 11 },
        { 3, "Minor: Fifth Degree Triad", { { 2, 7, 10, 2 } }, 1, 1.2f, 1 },
        { 3, "Minor: Fifth Degree Major Triad", { { 2, 7, 11, 2 } }, 1, 1.2f, 0 },
        { 3, "Minor: Dominant Seventh", { { 2, 5, 7, 11 } }, 2, 1.2f, 11 },
        { 3, "Minor: First Degree Six-Four", { { 0, 3, 7, 0 } }, 2, 1.2f, 8 },
        { 3, "Minor: Third Degree Triad", { { 3, 7, 10, 3 } }, 0, 0.45f, 0 },
        { 3, "Minor: Seventh Degree Triad", { { 2, 5, 11, 2 } }, 2, 1.2f, 2 },
        { 3, "Seventh Degree Diminished", { { 2, 5, 8, 11 } }, -1, 0.01f, 13 },
        { 3, "Third Degree Diminished", { { 1, 4, 7, 10 } }, -1, 1e-10f, 13 },
        { 3, "Sixth Degree Diminished", { { 0, 3, 6, 9 } }, -1, 0.01f, 13 },
        { 4, "Minor: Sixth Degree Triad", { { 0, 3, 8, 0 } }, 2, 1.2f, 0 },
        { 4, "Minor: Sixth Degree Minor Triad", { { 3, 8, 11, 3 } }, 1, 1.2f, 1 },
    };

    CChordsInFunctions catalogue;
    for (int scale : { 0, 5 })
    {
        catalogue.setScaleIndex (scale);
        const auto& expected = scale == 0 ? major : minor;
        // k runs on across groups, so the expected lists must be ordered by group and then by
        // table position. Group 0 is never compared.
        std::size_t k = 0;
        for (int g = 1; g < 5; ++g)
        {
            const auto& group = catalogue.selectedTable()[static_cast<size_t> (g)];
            for (int e = 0; e < group.count; ++e, ++k)
            {
                ASSERT_LT (k, expected.size()) << scale;
                const Entry& want = expected[k];
                const ChordFunctionEntry& got = group.entries[static_cast<size_t> (e)];
                EXPECT_EQ (g, want.group) << want.name;
                EXPECT_EQ (std::string (got.name), want.name);
                EXPECT_EQ (got.pitchClasses, want.pitchClasses) << want.name;
                EXPECT_EQ (got.rootIndex, want.rootIndex) << want.name;
                // Weights are compared exactly, so each table value must equal its float literal
                // bit for bit.
                EXPECT_EQ (got.weight, want.weight) << want.name;
                EXPECT_EQ (got.chordType, want.chordType) << want.name;
            }
        }
        // This check catches a table with fewer entries than listed; the ASSERT_LT above stops on
        // one with more.
        EXPECT_EQ (k, expected.size()) << scale;
    }
}
