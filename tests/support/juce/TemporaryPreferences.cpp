/*
 * Points HOME and XDG_CONFIG_HOME at a fresh temporary folder while the object lives. The
 * constructor records each variable's old value, or that it was unset. The destructor restores
 * both before deleting the folder and everything in it.
 */
#include "support/juce/TemporaryPreferences.h"

#include <cstdlib>

namespace testsupport
{

namespace
{
bool readEnv (const char* name, juce::String& value)
{
    // The bool separates an unset variable from one set to an empty string, so restoreEnv can tell
    // them apart.
    if (const char* v = std::getenv (name))
    {
        value = juce::String::fromUTF8 (v);
        return true;
    }
    return false;
}

void restoreEnv (const char* name, bool had, const juce::String& value)
{
    // A variable that was unset beforehand is removed again, not set to an empty string.
    if (had)
        setenv (name, value.toRawUTF8(), 1);
    else
        unsetenv (name);
}
} // namespace

TemporaryPreferences::TemporaryPreferences()
{
    // createTempFile only picks an unused name; the next line makes it a directory.
    home = juce::File::createTempFile ("prefs");
    home.createDirectory();
    getConfigFolder().createDirectory();
    hadHome = readEnv ("HOME", oldHome);
    hadConfig = readEnv ("XDG_CONFIG_HOME", oldConfig);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", getConfigFolder().getFullPathName().toRawUTF8(), 1);
}

TemporaryPreferences::~TemporaryPreferences()
{
    restoreEnv ("HOME", hadHome, oldHome);
    restoreEnv ("XDG_CONFIG_HOME", hadConfig, oldConfig);
    home.deleteRecursively();
}

} // namespace testsupport
