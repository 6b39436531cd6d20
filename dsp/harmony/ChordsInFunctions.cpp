/*
 * Builds a major and a minor chord-function table once, at static initialisation, from flat lists
 * of (group, entry) rows. Each table has the no-chord entry alone in group 0, and each
 * CChordsInFunctions object gets its own copy of both tables. The scale index picks which table
 * the queries read. countContaining and collectContaining scan one group of that table for entries
 * whose pitch classes include a value, so a caller sizes a buffer with the first and fills it with
 * the second, keeping the same group, pitch class and scale index.
 */
#include "dsp/harmony/ChordsInFunctions.h"

#include "dsp/harmony/HarmonyTypes.h"

#include <new>

namespace QuorvaneV2
{

namespace
{
// Prior weights stored in each entry's weight field; kNearlyNever leaves an entry in its group
// with a weight above zero.
constexpr float kStrong = 1.2f;
constexpr float kHalf = 0.5f;
constexpr float kWeak = 0.45f;
constexpr float kRare = 0.01f;
constexpr float kNearlyNever = 1e-10f;

// A source row: the function group the entry is appended to (the index into ChordFunctionTable)
// and the entry itself.
struct EntryRow
{
    int group;
    ChordFunctionEntry entry;
};

// The only entry of group 0 in both tables; since all its pitch classes are -1, contains() never
// matches it for a pitch class from 0 to 11.
const ChordFunctionEntry noChord { { { -1, -1, -1, -1 } }, -1, kNearlyNever, 4, "No Chord" };

// Rows are kept per group in the order collectContaining returns them. Each group must stay within
// kFunctionGroupCapacity (12) rows, since buildTable writes at the running count; the major list
// holds 4, 6, 8 and 2 rows for groups 1-4.
const EntryRow majorRows[] = {
    { 1, { { { 0, 4, 7, 0 } }, 0, kStrong, 0, "Major: First Degree Triad" } },
    { 1, { { { 0, 4, 7, 10 } }, 0, kRare, 11, "Major: Secondary Dominant to Subdominant" } },
    { 1, { { { 0, 4, 9, 0 } }, 2, kRare, 1, "Major: Parallel Tonic" } },
    { 1, { { { 1, 4, 9, 1 } }, 2, kStrong, 0, "Major: Sixth Degree Major Triad" } },
    { 2, { { { 0, 5, 9, 0 } }, 1, kStrong, 0, "Major: Fourth Degree Triad" } },
    { 2, { { { 2, 5, 9, 2 } }, 0, kStrong, 1, "Major: Second Degree Triad" } },
    { 2, { { { 0, 2, 5, 9 } }, 1, kStrong, 10, "Major: Second Degree Seventh" } },
    { 2, { { { 1, 5, 8, 1 } }, 1, kStrong, 7, "Major: Neapolitan" } },
    { 2, { { { 0, 3, 8, 0 } }, 2, kStrong, 0, "Major: Flat Sixth Degree Triad" } },
    { 2, { { { 0, 2, 6, 9 } }, 1, kStrong, 11, "Major: Secondary Dominant Seventh" } },
    { 3, { { { 2, 7, 11, 2 } }, 1, kStrong, 0, "Major: Fifth Degree Triad" } },
    { 3, { { { 2, 5, 7, 11 } }, 2, kStrong, 11, "Major: Dominant Seventh" } },
    { 3, { { { 0, 4, 7, 0 } }, 2, kStrong, 8, "Major: First Degree Six-Four" } },
    { 3, { { { 4, 7, 11, 4 } }, 0, kWeak, 1, "Major: Third Degree Triad" } },
    { 3, { { { 2, 5, 11, 2 } }, 2, kStrong, 2, "Major: Seventh Degree Triad" } },
    { 3, { { { 2, 5, 8, 11 } }, -1, kRare, 13, "Seventh Degree Diminished" } },
    { 3, { { { 1, 4, 7, 10 } }, -1, kNearlyNever, 13, "Third Degree Diminished" } },
    { 3, { { { 0, 3, 6, 9 } }, -1, kRare, 13, "Sixth Degree Diminished" } },
    { 4, { { { 0, 4, 9, 0 } }, 2, kStrong, 1, "Major: Sixth Degree Triad" } },
    { 4, { { { 1, 4, 9, 1 } }, 2, kStrong, 0, "Major: Sixth Degree Major Triad" } },
};

// The minor list holds 5, 7, 9 and 2 rows for groups 1-4, still within the capacity of 12.
const EntryRow minorRows[] = {
    { 1, { { { 0, 3, 7, 0 } }, 0, kStrong, 1, "Minor: First Degree Triad" } },
    { 1, { { { 0, 4, 7, 10 } }, 0, kWeak, 11, "Minor: Secondary Dominant to Subdominant" } },
    { 1, { { { 0, 4, 7, 0 } }, 0, kHalf, 0, "Minor: First Degree Major Triad" } },
    { 1, { { { 3, 7, 10, 3 } }, 0, kHalf, 0, "Minor: Third Degree Triad" } },
    { 1, { { { 3, 8, 11, 3 } }, 1, kStrong, 1, "Minor: Sixth Degree Minor Triad" } },
    { 2, { { { 0, 5, 8, 0 } }, 1, kStrong, 1, "Minor: Fourth Degree Triad" } },
    { 2, { { { 0, 5, 9, 0 } }, 1, kStrong, 0, "Minor: Fourth Degree Major Triad" } },
    { 2, { { { 2, 5, 8, 2 } }, 0, kStrong, 2, "Minor: Second Degree Triad" } },
    { 2, { { { 2, 5, 9, 2 } }, 0, kStrong, 1, "Minor: Second Degree Triad sharp Fifth" } },
    { 2, { { { 0, 2, 5, 8 } }, 1, kStrong, 12, "Minor: Second Degree Seventh" } },
    { 2, { { { 1, 5, 8, 1 } }, 1, kStrong, 7, "Minor: Neapolitan" } },
    { 2, { { { 0, 2, 6, 9 } }, 1, kStrong, 11, "Minor: Secondary Dominant Seventh" } },
    { 3, { { { 2, 7, 10, 2 } }, 1, kStrong, 1, "Minor: Fifth Degree Triad" } },
    { 3, { { { 2, 7, 11, 2 } }, 1, kStrong, 0, "Minor: Fifth Degree Major Triad" } },
    { 3, { { { 2, 5, 7, 11 } }, 2, kStrong, 11, "Minor: Dominant Seventh" } },
    { 3, { { { 0, 3, 7, 0 } }, 2, kStrong, 8, "Minor: First Degree Six-Four" } },
    { 3, { { { 3, 7, 10, 3 } }, 0, kWeak, 0, "Minor: Third Degree Triad" } },
    { 3, { { { 2, 5, 11, 2 } }, 2, kStrong, 2, "Minor: Seventh Degree Triad" } },
    { 3, { { { 2, 5, 8, 11 } }, -1, kRare, 13, "Seventh Degree Diminished" } },
    { 3, { { { 1, 4, 7, 10 } }, -1, kNearlyNever, 13, "Third Degree Diminished" } },
    { 3, { { { 0, 3, 6, 9 } }, -1, kRare, 13, "Sixth Degree Diminished" } },
    { 4, { { { 0, 3, 8, 0 } }, 2, kStrong, 0, "Minor: Sixth Degree Triad" } },
    { 4, { { { 3, 8, 11, 3 } }, 1, kStrong, 1, "Minor: Sixth Degree Minor Triad" } },
};

// Starts from value-initialised groups with count 0, puts noChord in group 0, then appends each
// row to its own group in source order.
template <size_t N>
ChordFunctionTable buildTable (const EntryRow (&rows)[N])
{
    ChordFunctionTable table {};
    table[kGroupNone].entries[0] = noChord;
    table[kGroupNone].count = 1;
    for (const EntryRow& row : rows)
    {
        ChordFunctionGroup& g = table[static_cast<size_t> (row.group)];
        // Post-increment stores the entry at the current count and then raises it; for example,
        // the third row of group 2 lands at index 2.
        g.entries[static_cast<size_t> (g.count++)] = row.entry;
    }
    return table;
}

// Built once at load time; every catalogue object copies them.
const ChordFunctionTable majorTable = buildTable (majorRows);
const ChordFunctionTable minorTable = buildTable (minorRows);

// Returns at the first slot equal to pitchClass, so the repeated last slot of a three-note chord
// does not count an entry twice.
bool contains (const ChordFunctionEntry& e, int pitchClass)
{
    for (std::int32_t pc : e.pitchClasses)
        if (pc == pitchClass)
            return true;
    return false;
}
} // namespace

// Uses nothrow new, so an allocation failure shows as a null object and kResultOutOfMemory rather
// than an exception; the caller owns the object and releases it with destroy.
int CChordsInFunctions::create (CChordsInFunctions*& object)
{
    object = new (std::nothrow) CChordsInFunctions();
    return object != nullptr ? kResultOk : kResultOutOfMemory;
}

// Nulls the caller's pointer after deleting, so a second destroy on the same pointer returns
// kResultInvalidArgument instead of deleting again.
int CChordsInFunctions::destroy (CChordsInFunctions*& object)
{
    if (object == nullptr)
        return kResultInvalidArgument;
    delete object;
    object = nullptr;
    return kResultOk;
}

// Major goes in slot 0 and minor in slot 1, which matches selectedTable choosing slot 0 only for
// scale index 0.
CChordsInFunctions::CChordsInFunctions() : tables { { majorTable, minorTable } } {}

// Counts the matching entries of one group in the selected table; for example, in the major table,
// group 1 with pitch class 4 gives 4, because all four rows contain 4.
int CChordsInFunctions::countContaining (int group, int pitchClass) const
{
    if (group < 0 || group >= kNumFunctionGroups)
        return 0;
    const ChordFunctionGroup& g = selectedTable()[static_cast<size_t> (group)];
    int n = 0;
    for (int i = 0; i < g.count; ++i)
        n += contains (g.entries[static_cast<size_t> (i)], pitchClass) ? 1 : 0;
    return n;
}

// Runs the same scan as countContaining but copies each match to out in table order. Changing the
// scale index between the two calls can make the count differ from what the buffer was sized for.
int CChordsInFunctions::collectContaining (int group, int pitchClass, ChordFunctionEntry* out) const
{
    if (group < 0 || group >= kNumFunctionGroups || out == nullptr)
        return 0;
    const ChordFunctionGroup& g = selectedTable()[static_cast<size_t> (group)];
    int n = 0;
    for (int i = 0; i < g.count; ++i)
        if (contains (g.entries[static_cast<size_t> (i)], pitchClass))
            out[n++] = g.entries[static_cast<size_t> (i)];
    return n;
}

// Both tables hold the same entry at group 0, index 0, so the result does not depend on the scale
// index.
ChordFunctionEntry CChordsInFunctions::noChordEntry() const
{
    return selectedTable()[kGroupNone].entries[0];
}

} // namespace QuorvaneV2
