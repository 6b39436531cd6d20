// The application commands of the editor as data: ids, names, categories, default keys and the
// conditions under which each one is active and ticked. The interface component answers the
// command manager from this table, so that buttons, menus and key mappings agree.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class CtvrJCantorelCommandTable
{
public:
    // The ids are the interface component's command ids.
    static constexpr int firstCommand = 8192;
    static constexpr int lastCommand = 8229;
    static constexpr int numCommands = lastCommand - firstCommand + 1;

    enum class Active
    {
        always,
        never,
        noSnapshotSelected,
        clipboardHoldsCopies,
        notLinkedToHost
    };

    enum class Ticked
    {
        never,
        pianoRollFollowsTransport,
        transportPlaying,
        advancedOrVibratoEdit,
        vibratoEdit,
        cutGlueMode,
        linkedToHost,
        midiTriggerMode
    };

    struct Row
    {
        int id;
        const char* shortName;
        const char* description; // null: the short name
        const char* category;
        int keyCode;             // 0: no default key
        int modifiers;
        Active active;
        Ticked ticked;
    };

    // What the rules read; the interface component fills it from the engine and the views.
    struct State
    {
        bool snapshotSelected = false;
        bool clipboardHoldsCopies = false;
        bool linkedToHost = true;
        bool transportPlaying = false;
        bool pianoRollFollowsTransport = false;
        bool advancedEdit = false;
        bool vibratoEdit = false;
        bool cutGlue = false;
        bool midiTrigger = false;
    };

    static const std::array<Row, numCommands>& getRows();
    static bool contains (int commandID) noexcept { return commandID >= firstCommand && commandID <= lastCommand; }
    // Null outside the range.
    static const Row* find (int commandID) noexcept;

    static bool isActive (Active rule, const State& state) noexcept;
    static bool isTicked (Ticked rule, const State& state) noexcept;

    // Fills the info of a command in the range from its row and the state; leaves it untouched
    // and answers false for any other id.
    static bool fillInfo (int commandID, const State& state, juce::ApplicationCommandInfo& info);

    // Ids in ascending order, appended.
    static void appendAll (juce::Array<juce::CommandID>& commands);
};
