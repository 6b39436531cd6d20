// The per-user settings file the editor shares across instances: where it lives, how it is
// stored, and the one key it holds ("say-welcome").
#pragma once

#include <juce_data_structures/juce_data_structures.h>

struct CtvrJCantorelGlobalSettings
{
    // Under $XDG_CONFIG_HOME (~/.config when unset or empty).
    static juce::File getFile();
    static juce::PropertiesFile::Options getOptions();
    // Reads "say-welcome" (true when absent or unreadable) and clears it once it read true. A
    // file that is no regular file, or too large stored or expanded, reads as unreadable and is
    // left as it is.
    static bool checkWelcomeFlag();
};
