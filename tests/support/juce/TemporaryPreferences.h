// Points the home and configuration folders at a temporary folder while alive, so that
// preference files written by the code under test never touch the user's own.
#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{

class TemporaryPreferences
{
public:
    TemporaryPreferences();
    ~TemporaryPreferences();

    // The temporary home folder and its configuration folder (~/.config).
    const juce::File& getHome() const noexcept { return home; }
    juce::File getConfigFolder() const { return home.getChildFile (".config"); }

private:
    juce::File home;
    juce::String oldHome, oldConfig;
    bool hadHome = false, hadConfig = false;
};

} // namespace testsupport
