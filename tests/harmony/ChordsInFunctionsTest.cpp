#include "dsp/harmony/ChordsInFunctions.h"

#include <gtest/gtest.h>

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
        for (int g = 0; g < 5; ++g)
            EXPECT_EQ (catalogue.selectedTable()[static_cast<size_t> (g)].count, c.counts[g]) << c.scale << " " << g;
    }
}

TEST (ChordsInFunctions, CollectsEntriesHoldingAPitchClassInTableOrder)
{
    CChordsInFunctions catalogue;
    ASSERT_EQ (catalogue.countContaining (3, 11), 5);
    ChordFunctionEntry found[5];
    ASSERT_EQ (catalogue.collectContaining (3, 11, found), 5);
    const char* const expected[] = { "Major: Fifth Degree Triad", "Major: Dominant Seventh", "Major: Third Degree Triad",
                                     "Major: Seventh Degree Triad", "Seventh Degree Diminished" };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (std::string (found[k].name), expected[k]);

    // A repeated pitch class counts its entry once.
    std::vector<ChordFunctionEntry> tonic (static_cast<size_t> (catalogue.countContaining (1, 0)));
    catalogue.collectContaining (1, 0, tonic.data());
    ASSERT_EQ (tonic.size(), 3u);
    EXPECT_EQ (std::string (tonic[0].name), "Major: First Degree Triad");

    // Any scale but major reads the minor table.
    catalogue.setScaleIndex (1);
    EXPECT_EQ (catalogue.countContaining (3, 11), 4);
    ChordFunctionEntry minor[4];
    catalogue.collectContaining (3, 11, minor);
    EXPECT_EQ (std::string (minor[0].name), "Minor: Fifth Degree Major Triad");
}

TEST (ChordsInFunctions, GroupZeroHoldsNoPitchClassAndGroupsOutsideTheTableAreEmpty)
{
    CChordsInFunctions catalogue;
    for (int k = -1; k < 12; ++k)
    {
        EXPECT_EQ (catalogue.countContaining (0, k), k == -1 ? 1 : 0) << k;
        EXPECT_EQ (catalogue.countContaining (5, k), 0);
        EXPECT_EQ (catalogue.countContaining (-1, k), 0);
    }
    const ChordFunctionEntry none = catalogue.noChordEntry();
    EXPECT_EQ (std::string (none.name), "No Chord");
    EXPECT_EQ (none.rootIndex, -1);
    EXPECT_EQ (none.chordType, 4);
    EXPECT_FLOAT_EQ (none.weight, 1e-10f);

    CChordsInFunctions* made = nullptr;
    EXPECT_EQ (CChordsInFunctions::create (made), 0);
    EXPECT_EQ (CChordsInFunctions::destroy (made), 0);
    EXPECT_EQ (made, nullptr);
    EXPECT_EQ (CChordsInFunctions::destroy (made), 5000003);
}
