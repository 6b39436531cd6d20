// The command table on its own: every row's texts and key, and which state makes it active and
// ticked.
#include "editor/CtvrJCantorelCommandTable.h"

#include <gtest/gtest.h>

namespace
{
using Table = CtvrJCantorelCommandTable;
using State = Table::State;
// The edit shortcuts expect exactly this flag, because the check further down compares the
// keypress's raw modifier flags for equality; undo, for example, must carry shift and no other
// modifier.
constexpr int shift = juce::ModifierKeys::shiftModifier;

// Conditions over the state; each row names the one that makes it active and the one that ticks it.
bool always (const State&) { return true; }
// Serves both as "never active" for the export sub-entries and as "never ticked" for every row
// that has no tick.
bool never (const State&) { return false; }
// Loading a file and harmonizing a selection are active only while no snapshot is selected.
bool noSnapshot (const State& s) { return ! s.snapshotSelected; }
bool clipboard (const State& s) { return s.clipboardHoldsCopies; }
bool unlinked (const State& s) { return ! s.linkedToHost; }
bool linked (const State& s) { return s.linkedToHost; }
bool following (const State& s) { return s.pianoRollFollowsTransport; }
bool playing (const State& s) { return s.transportPlaying; }
// Ticks the advanced-edit row whenever either advanced or vibrato edit is on. So with vibratoEdit
// true and advancedEdit false, rows 8225 and 8226 are both ticked.
bool advancedOrVibrato (const State& s) { return s.advancedEdit || s.vibratoEdit; }
bool vibrato (const State& s) { return s.vibratoEdit; }
bool cutGlue (const State& s) { return s.cutGlue; }
bool midi (const State& s) { return s.midiTrigger; }

// One row as the command manager should see it. A key of 0 means no default keypress is expected
// at all, and mods is then ignored.
struct Expected
{
    int id;
    const char* name;
    const char* description;
    const char* category;
    int key, mods;
    // The row must be enabled exactly when this returns true, and disabled otherwise.
    bool (*active) (const State&);
    bool (*ticked) (const State&);
};

// Ids run without gaps from 8192 to 8229, in the order appendAll must produce them. Repeated texts
// such as "all voices" at 8194 and 8200 are still separate rows, told apart only by id.
const Expected expected[] = {
    { 8192, "load audio/MIDI file", "load audio/MIDI file", "File", 'o', 0, noSnapshot, never },
    { 8193, "export audio/MIDI file menu", "export audio/MIDI file menu", "Export", 0, 0, always, never },
    { 8194, "all voices", "all voices", "Export", 0, 0, never, never },
    { 8195, "all voices separately", "all voices separately", "Export", 0, 0, never, never },
    { 8196, "orange voice", "orange voice", "Export", 0, 0, never, never },
    { 8197, "red voice", "red voice", "Export", 0, 0, never, never },
    { 8198, "blue voice", "blue voice", "Export", 0, 0, never, never },
    { 8199, "green voice", "green voice", "Export", 0, 0, never, never },
    { 8200, "all voices", "all voices", "Export", 0, 0, never, never },
    { 8201, "orange voice", "orange voice", "Export", 0, 0, never, never },
    { 8202, "red voice", "red voice", "Export", 0, 0, never, never },
    { 8203, "blue voice", "blue voice", "Export", 0, 0, never, never },
    { 8204, "green voice", "green voice", "Export", 0, 0, never, never },
    { 8205, "chords", "chords", "Export", 0, 0, never, never },
    { 8206, "collect", "collect", "Export", 0, 0, always, never },
    { 8207, "undo", "undo", "Edit", 'z', shift, always, never },
    { 8208, "redo", "redo", "Edit", 'y', shift, always, never },
    { 8209, "edit menu", "edit menu", "Edit", 0, 0, always, never },
    { 8210, "copy", "copy", "Edit", 'c', shift, always, never },
    { 8211, "cut", "cut", "Edit", 'x', shift, always, never },
    { 8212, "paste", "paste", "Edit", 'v', shift, clipboard, never },
    { 8213, "harmonize selection", "harmonize selection", "Edit", 0, 0, noSnapshot, never },
    { 8214, "select all", "select all", "Edit", 'a', shift, always, never },
    { 8215, "cut at transport", "cut at transport", "Edit", 0, 0, always, never },
    { 8216, "views follow transport", "views follow transport", "Edit", 'f', 0, always, following },
    { 8217, "preferences menu", "preferences menu", "Preferences", 0, 0, always, never },
    { 8218, "project preferences", "project preferences", "Preferences", 0, 0, always, never },
    { 8219, "global preferences", "global preferences", "Preferences", 0, 0, always, never },
    { 8220, "help menu", "help menu", "Help", 0, 0, always, never },
    { 8221, "tutorial", "tutorial", "Help", 0, 0, always, never },
    { 8222, "manual", "open online manual in browser", "Help", 0, 0, always, never },
    { 8223, "about", "about", "Help", 0, 0, always, never },
    { 8224, "start stop playback", "start stop playback", "Buttons", ' ', 0, unlinked, playing },
    { 8225, "toggle advanced edit", "toggle advanced edit", "Buttons", 'e', 0, always, advancedOrVibrato },
    { 8226, "toggle vibrato edit", "toggle vibrato edit", "Buttons", 'v', 0, always, vibrato },
    { 8227, "toggle cut/glue", "toggle cut/glue", "Buttons", 'c', 0, always, cutGlue },
    { 8228, "link playback to host", "link playback to host", "Buttons", 'l', 0, always, linked },
    { 8229, "enable Midi trigger mode", "enable Midi trigger mode", "Buttons", 'm', 0, always, midi },
};

// Every combination of the nine flags the rules read.
std::vector<State> allStates()
{
    // One state per bit pattern, 512 in all. For example, bits = 5 (binary 101) sets
    // snapshotSelected and linkedToHost and clears the other seven flags.
    std::vector<State> states;
    for (int bits = 0; bits < (1 << 9); ++bits)
    {
        // All nine flags the predicates read are set below; any other field of State keeps its
        // default.
        State s;
        s.snapshotSelected = (bits & 1) != 0;
        s.clipboardHoldsCopies = (bits & 2) != 0;
        s.linkedToHost = (bits & 4) != 0;
        s.transportPlaying = (bits & 8) != 0;
        s.pianoRollFollowsTransport = (bits & 16) != 0;
        s.advancedEdit = (bits & 32) != 0;
        s.vibratoEdit = (bits & 64) != 0;
        s.cutGlue = (bits & 128) != 0;
        s.midiTrigger = (bits & 256) != 0;
        states.push_back (s);
    }
    return states;
}
} // namespace

TEST (CommandTable, EveryRowAsTheCommandManagerSeesIt)
{
    // Ties the table's length to 38 rows, so the loop bound and the expected size of 39 stay in
    // step with it.
    static_assert (sizeof (expected) / sizeof (expected[0]) == 38);
    juce::Array<juce::CommandID> ids;
    // A pre-existing id lets the test show that appendAll appends after existing entries and does
    // not clear the array.
    ids.add (1);
    Table::appendAll (ids);
    ASSERT_EQ (ids.size(), 39); // appended after what was there
    EXPECT_EQ (ids[0], 1);

    const auto states = allStates();
    // Checks 38 rows against 512 states each, which makes 19456 fillInfo calls.
    for (size_t i = 0; i < 38; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (ids[(int) i + 1], e.id);

        for (auto& state : states)
        {
            // Starts from id 0, so the check below can catch fillInfo writing commandID.
            juce::ApplicationCommandInfo info (0);
            ASSERT_TRUE (Table::fillInfo (e.id, state, info));
            EXPECT_EQ (info.commandID, 0); // the manager sets the id, the target only fills in
            EXPECT_EQ (info.shortName, e.name);
            EXPECT_EQ (info.description, e.description);
            EXPECT_EQ (info.categoryName, e.category);
            // Only the disabled and ticked bits may ever be set in flags.
            EXPECT_EQ ((info.flags & ~(juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked)), 0);
            // Paste, for example, must come out disabled in every state where clipboardHoldsCopies
            // is false.
            EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, e.active (state));
            EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, e.ticked (state));
            if (e.key == 0)
                EXPECT_TRUE (info.defaultKeypresses.isEmpty());
            else
            {
                ASSERT_EQ (info.defaultKeypresses.size(), 1);
                const auto& key = info.defaultKeypresses.getReference (0);
                EXPECT_EQ (key.getKeyCode(), e.key);
                // Compared for exact equality, so a row with mods 0 must carry no modifier at all.
                EXPECT_EQ (key.getModifiers().getRawFlags(), e.mods);
            }
            // Stops at the first failure; otherwise a single wrong row would report hundreds of
            // times, once for each state.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Ids below and above the table, including negative ones and the largest int, must be rejected.
TEST (CommandTable, IdsOutsideTheRangeLeaveTheInfoAlone)
{
    // 8191 and 8230 sit one step outside each end of the 8192 to 8229 range.
    for (int id : { 0, 8191, 8230, -8192, 0x7fffffff })
    {
        SCOPED_TRACE (id);
        juce::ApplicationCommandInfo info (id);
        // The info is filled in beforehand so the test can see that a rejected id leaves every
        // field untouched.
        info.setInfo ("before", "kept", "Mine", 0);
        info.addDefaultKeypress ('q', juce::ModifierKeys());
        EXPECT_FALSE (Table::fillInfo (id, State(), info));
        // find agrees with fillInfo: it returns no row for any id outside the table.
        EXPECT_EQ (Table::find (id), nullptr);
        EXPECT_EQ (info.shortName, "before");
        EXPECT_EQ (info.description, "kept");
        EXPECT_EQ (info.categoryName, "Mine");
        EXPECT_EQ (info.flags, 0);
        EXPECT_EQ (info.defaultKeypresses.size(), 1);
    }
}
