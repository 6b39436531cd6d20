#include "editor/CtvrJCantorelCommandTable.h"

namespace
{
using Table = CtvrJCantorelCommandTable;
using A = Table::Active;
using T = Table::Ticked;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// The undo, redo and clipboard keys carry shift, not ctrl: the plain letters belong to the mode
// toggles and the host keeps ctrl for its own edit menu.
const std::array<Table::Row, Table::numCommands> rows { {
    { Table::loadFile,                  "load audio/MIDI file", nullptr, "File", 'o', 0, A::noSnapshotSelected, T::never },
    { Table::exportMenu,                "export audio/MIDI file menu", nullptr, "Export", 0, 0, A::always, T::never },
    { Table::exportAllVoices,           "all voices", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportAllVoicesSeparately, "all voices separately", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportOrangeVoice,         "orange voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportRedVoice,            "red voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportBlueVoice,           "blue voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportGreenVoice,          "green voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportMidiAllVoices,       "all voices", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportMidiOrangeVoice,     "orange voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportMidiRedVoice,        "red voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportMidiBlueVoice,       "blue voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportMidiGreenVoice,      "green voice", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::exportChords,              "chords", nullptr, "Export", 0, 0, A::never, T::never },
    { Table::collect,                   "collect", nullptr, "Export", 0, 0, A::always, T::never },
    { Table::undo,                      "undo", nullptr, "Edit", 'z', shift, A::always, T::never },
    { Table::redo,                      "redo", nullptr, "Edit", 'y', shift, A::always, T::never },
    { Table::editMenu,                  "edit menu", nullptr, "Edit", 0, 0, A::always, T::never },
    { Table::copy,                      "copy", nullptr, "Edit", 'c', shift, A::always, T::never },
    { Table::cut,                       "cut", nullptr, "Edit", 'x', shift, A::always, T::never },
    { Table::paste,                     "paste", nullptr, "Edit", 'v', shift, A::clipboardHoldsCopies, T::never },
    { Table::harmonizeSelection,        "harmonize selection", nullptr, "Edit", 0, 0, A::noSnapshotSelected, T::never },
    { Table::selectAll,                 "select all", nullptr, "Edit", 'a', shift, A::always, T::never },
    { Table::cutAtTransport,            "cut at transport", nullptr, "Edit", 0, 0, A::always, T::never },
    { Table::viewsFollowTransport,      "views follow transport", nullptr, "Edit", 'f', 0, A::always, T::pianoRollFollowsTransport },
    { Table::preferencesMenu,           "preferences menu", nullptr, "Preferences", 0, 0, A::always, T::never },
    { Table::projectPreferences,        "project preferences", nullptr, "Preferences", 0, 0, A::always, T::never },
    { Table::globalPreferences,         "global preferences", nullptr, "Preferences", 0, 0, A::always, T::never },
    { Table::helpMenu,                  "help menu", nullptr, "Help", 0, 0, A::always, T::never },
    { Table::tutorial,                  "tutorial", nullptr, "Help", 0, 0, A::always, T::never },
    { Table::manual,                    "manual", "open online manual in browser", "Help", 0, 0, A::always, T::never },
    { Table::about,                     "about", nullptr, "Help", 0, 0, A::always, T::never },
    { Table::startStopPlayback,         "start stop playback", nullptr, "Buttons", juce::KeyPress::spaceKey, 0, A::notLinkedToHost, T::transportPlaying },
    { Table::toggleAdvancedEdit,        "toggle advanced edit", nullptr, "Buttons", 'e', 0, A::always, T::advancedOrVibratoEdit },
    { Table::toggleVibratoEdit,         "toggle vibrato edit", nullptr, "Buttons", 'v', 0, A::always, T::vibratoEdit },
    { Table::toggleCutGlue,             "toggle cut/glue", nullptr, "Buttons", 'c', 0, A::always, T::cutGlueMode },
    { Table::linkPlaybackToHost,        "link playback to host", nullptr, "Buttons", 'l', 0, A::always, T::linkedToHost },
    { Table::enableMidiTriggerMode,     "enable Midi trigger mode", nullptr, "Buttons", 'm', 0, A::always, T::midiTriggerMode },
} };
} // namespace

const std::array<CtvrJCantorelCommandTable::Row, CtvrJCantorelCommandTable::numCommands>& CtvrJCantorelCommandTable::getRows()
{
    return rows;
}

const CtvrJCantorelCommandTable::Row* CtvrJCantorelCommandTable::find (int commandID) noexcept
{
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
    return true;
}

bool CtvrJCantorelCommandTable::isTicked (Ticked rule, const State& s) noexcept
{
    switch (rule)
    {
        case Ticked::never:                     return false;
        case Ticked::pianoRollFollowsTransport: return s.pianoRollFollowsTransport;
        case Ticked::transportPlaying:          return s.transportPlaying;
        case Ticked::advancedOrVibratoEdit:     return s.advancedEdit || s.vibratoEdit;
        case Ticked::vibratoEdit:               return s.vibratoEdit;
        case Ticked::cutGlueMode:               return s.cutGlue;
        case Ticked::linkedToHost:              return s.linkedToHost;
        case Ticked::midiTriggerMode:           return s.midiTrigger;
    }
    return false;
}

bool CtvrJCantorelCommandTable::fillInfo (int commandID, const State& state, juce::ApplicationCommandInfo& info)
{
    auto* row = find (commandID);
    if (row == nullptr)
        return false;

    const juce::String name (row->shortName);
    info.setInfo (name, row->description != nullptr ? juce::String (row->description) : name,
                  row->category, 0);
    info.setActive (isActive (row->active, state));
    info.setTicked (isTicked (row->ticked, state));
    if (row->keyCode != 0)
        info.addDefaultKeypress (row->keyCode, juce::ModifierKeys (row->modifiers));
    return true;
}

void CtvrJCantorelCommandTable::appendAll (juce::Array<juce::CommandID>& commands)
{
    for (auto& row : rows)
        commands.add (row.id);
}
