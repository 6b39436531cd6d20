// The toolbar's edit, export and help menus, built from the command manager so each entry
// carries its command's name, key and active state, and runs through the manager when chosen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct CtvrJCantorelCommandMenus
{
    static juce::PopupMenu createEditMenu (juce::ApplicationCommandManager& commandManager);
    // The audio exports, the MIDI exports and the chords, then collect.
    static juce::PopupMenu createExportMenu (juce::ApplicationCommandManager& commandManager);
    static juce::PopupMenu createHelpMenu (juce::ApplicationCommandManager& commandManager);

    // Opens under the toolbar button, or at the fallback component when the button is missing.
    static void showAt (juce::PopupMenu menu, juce::Component* button, juce::Component& fallback);
};
