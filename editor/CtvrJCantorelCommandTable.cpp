/*
 * Holds one row per command id in a static table and answers the command manager from it. find
 * indexes the table by id minus firstCommand, so the rows must stay in ascending id order, one per
 * id with no gaps; the array's fixed size of numCommands keeps the count at 38. fillInfo combines
 * a row with a State snapshot passed in by the caller and evaluates the row's active and ticked
 * rules against it. appendAll lists the ids in table order, ready for the manager to register.
 */
#include "editor/CtvrJCantorelCommandTable.h"

#include "editor/CtvrJCantorelUIComponent.h"

namespace
{
using Table = CtvrJCantorelCommandTable;
using C = CtvrJCantorelUIComponent;
// If the interface component's id range moves, compilation fails here, instead of find silently
// indexing the wrong rows.
static_assert (Table::firstCommand == C::firstCommand && Table::lastCommand == C::lastCommand);
using A = Table::Active;
using T = Table::Ticked;
// The raw flag value stored in each row's modifiers field; fillInfo turns it back into
// ModifierKeys.
constexpr int shift = juce::ModifierKeys::shiftModifier;

// The undo, redo and clipboard keys carry shift, not ctrl: the plain letters belong to the mode
// toggles and the host keeps ctrl for its own edit menu.
const std::array<Table::Row, Table::numCommands> rows { {
    { C::loadFileCommand,                  "load audio/MIDI file", nullptr, "File", 'o', 0, A::noSnapshotSelected, T::never },
    { C::exportMenuCommand,                "export audio/MIDI file menu", nullptr, "Export", 0, 0, A::always, T::never },
    { C::exportAllVoicesCommand,           "all voices", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportAllVoicesSeparatelyCommand, "all voices separately", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportOrangeVoiceCommand,         "orange voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportRedVoiceCommand,            "red voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportBlueVoiceCommand,           "blue voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportGreenVoiceCommand,          "green voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportMidiAllVoicesCommand,       "all voices", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportMidiOrangeVoiceCommand,     "orange voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportMidiRedVoiceCommand,        "red voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportMidiBlueVoiceCommand,       "blue voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportMidiGreenVoiceCommand,      "green voice", nullptr, "Export", 0, 0, A::never, T::never },
    { C::exportChordsCommand,              "chords", nullptr, "Export", 0, 0, A::never, T::never },
    { C::collectCommand,                   "collect", nullptr, "Export", 0, 0, A::always, T::never },
    { C::undoCommand,                      "undo", nullptr, "Edit", 'z', shift, A::always, T::never },
    { C::redoCommand,                      "redo", nullptr, "Edit", 'y', shift, A::always, T::never },
    { C::editMenuCommand,                  "edit menu", nullptr, "Edit", 0, 0, A::always, T::never },
    { C::copyCommand,                      "copy", nullptr, "Edit", 'c', shift, A::always, T::never },
    { C::cutCommand,                       "cut", nullptr, "Edit", 'x', shift, A::always, T::never },
    { C::pasteCommand,                     "paste", nullptr, "Edit", 'v', shift, A::clipboardHoldsCopies, T::never },
    { C::harmonizeSelectionCommand,        "harmonize selection", nullptr, "Edit", 0, 0, A::noSnapshotSelected, T::never },
    { C::selectAllCommand,                 "select all", nullptr, "Edit", 'a', shift, A::always, T::never },
    { C::cutAtTransportCommand,            "cut at transport", nullptr, "Edit", 0, 0, A::always, T::never },
    { C::viewsFollowTransportCommand,      "views follow transport", nullptr, "Edit", 'f', 0, A::always, T::pianoRollFollowsTransport },
    { C::preferencesMenuCommand,           "preferences menu", nullptr, "Preferences", 0, 0, A::always, T::never },
    { C::projectPreferencesCommand,        "project preferences", nullptr, "Preferences", 0, 0, A::always, T::never },
    { C::globalPreferencesCommand,         "global preferences", nullptr, "Preferences", 0, 0, A::always, T::never },
    { C::helpMenuCommand,                  "help menu", nullptr, "Help", 0, 0, A::always, T::never },
    { C::tutorialCommand,                  "tutorial", nullptr, "Help", 0, 0, A::always, T::never },
    { C::manualCommand,                    "manual", "open online manual in browser", "Help", 0, 0, A::always, T::never },
    { C::aboutCommand,                     "about", nullptr, "Help", 0, 0, A::always, T::never },
    { C::startStopPlaybackCommand,         "start stop playback", nullptr, "Buttons", juce::KeyPress::spaceKey, 0, A::notLinkedToHost, T::transportPlaying },
    { C::toggleAdvancedEditCommand,        "toggle advanced edit", nullptr, "Buttons", 'e', 0, A::always, T::advancedOrVibratoEdit },
    { C::toggleVibratoEditCommand,         "toggle vibrato edit", nullptr, "Buttons", 'v', 0, A::always, T::vibratoEdit },
    { C::toggleCutGlueCommand,             "toggle cut/glue", nullptr, "Buttons", 'c', 0, A::always, T::cutGlueMode },
    { C::linkPlaybackToHostCommand,        "link playback to host", nullptr, "Buttons", 'l', 0, A::always, T::linkedToHost },
    { C::midiTriggerModeCommand,     "enable Midi trigger mode", nullptr, "Buttons", 'm', 0, A::always, T::midiTriggerMode },
} };
} // namespace

// Returns the table itself, in ascending id order.
const std::array<CtvrJCantorelCommandTable::Row, CtvrJCantorelCommandTable::numCommands>& CtvrJCantorelCommandTable::getRows()
{
    return rows;
}

const CtvrJCantorelCommandTable::Row* CtvrJCantorelCommandTable::find (int commandID) noexcept
{
    // Id 8192 gives rows[0], 8229 gives rows[37], the last of the 38 rows, and 8230 gives null.
    return contains (commandID) ? &rows[(size_t) (commandID - firstCommand)] : nullptr;
}

bool CtvrJCantorelCommandTable::isActive (Active rule, const State& s) noexcept
{
    switch (rule)
    {
        case Active::always:               return true;
        case Active::never:                return false;
        case Active::noSnapshotSelected:   return ! s.snapshotSelected;
        case Active::clipboardHoldsCopies: return s.clipboardHoldsCopies;
        case Active::notLinkedToHost:      return ! s.linkedToHost;
    }
    // Reached only for a value outside the enumerators, such as one made by a cast; such a rule
    // counts as active.
    return true;
}

bool CtvrJCantorelCommandTable::isTicked (Ticked rule, const State& s) noexcept
{
    switch (rule)
    {
        case Ticked::never:                     return false;
        case Ticked::pianoRollFollowsTransport: return s.pianoRollFollowsTransport;
        case Ticked::transportPlaying:          return s.transportPlaying;
        // Advanced edit also shows as ticked while only vibrato edit is on.
        case Ticked::advancedOrVibratoEdit:     return s.advancedEdit || s.vibratoEdit;
        case Ticked::vibratoEdit:               return s.vibratoEdit;
        case Ticked::cutGlueMode:               return s.cutGlue;
        case Ticked::linkedToHost:              return s.linkedToHost;
        case Ticked::midiTriggerMode:           return s.midiTrigger;
    }
    // Likewise, an unknown tick rule leaves the item unticked.
    return false;
}

bool CtvrJCantorelCommandTable::fillInfo (int commandID, const State& state, juce::ApplicationCommandInfo& info)
{
    auto* row = find (commandID);
    if (row == nullptr)
        return false;

    // A row without a description uses its short name as the description too.
    const juce::String name (row->shortName);
    info.setInfo (name, row->description != nullptr ? juce::String (row->description) : name,
                  row->category, 0);
    // The rules are evaluated on each call, so the result always follows the State the caller
    // passes in, not any stored state.
    info.setActive (isActive (row->active, state));
    info.setTicked (isTicked (row->ticked, state));
    // Rows whose keyCode is 0 register no default key. The playback row gives the space key
    // constant instead of a character.
    if (row->keyCode != 0)
        info.addDefaultKeypress (row->keyCode, juce::ModifierKeys (row->modifiers));
    return true;
}

void CtvrJCantorelCommandTable::appendAll (juce::Array<juce::CommandID>& commands)
{
    for (auto& row : rows)
        commands.add (row.id);
}
