#include "editor/CtvrJCantorelGlobalSettings.h"

#include <cstring>
#include <filesystem>

namespace
{
// The settings file holds one short key. Anything far larger, stored or expanded, is none of
// ours and would only keep the editor from showing.
constexpr juce::int64 maxSettingsFileBytes = 64 * 1024;
constexpr juce::int64 maxExpandedSettingsBytes = 256 * 1024;

// Whether the settings file may be read: absent (nothing to read), or a regular file of bounded
// size whose compressed content expands within bounds. A pipe or a device would block the read
// or never end it.
bool isReadableSettingsFile (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (error || status.type() != std::filesystem::file_type::regular || file.getSize() > maxSettingsFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxSettingsFileBytes)
        return false;

    // The framework's compressed form: "CPRP", then a zlib stream.
    if (bytes.getSize() < 4 || std::memcmp (bytes.getData(), "CPRP", 4) != 0)
        return true;
    juce::MemoryInputStream compressed (static_cast<const char*> (bytes.getData()) + 4, bytes.getSize() - 4, false);
    juce::GZIPDecompressorInputStream expanded (compressed);
    char chunk[4096];
    juce::int64 total = 0;
    for (;;)
    {
        const int got = expanded.read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            return true;
        total += got;
        if (total > maxExpandedSettingsBytes)
            return false;
    }
}
} // namespace

juce::File CtvrJCantorelGlobalSettings::getFile()
{
    // JUCE's own default on Linux would be ~/tavrune; the settings belong under the XDG folder.
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = configHome.isNotEmpty() && juce::File::isAbsolutePath (configHome)
                          ? juce::File (configHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    const auto options = getOptions();
    return base.getChildFile (options.folderName).getChildFile (options.applicationName + "." + options.filenameSuffix);
}

juce::PropertiesFile::Options CtvrJCantorelGlobalSettings::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "cantorel2";
    options.filenameSuffix = "settings";
    options.folderName = "tavrune";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    return options;
}

bool CtvrJCantorelGlobalSettings::checkWelcomeFlag()
{
    const auto file = getFile();
    // A file we must not read counts as unreadable, and is left as it is.
    if (! isReadableSettingsFile (file))
        return true;

    juce::PropertiesFile settings (file, getOptions());
    const bool sayWelcome = settings.getBoolValue ("say-welcome", true);
    if (sayWelcome)
    {
        // An empty value reads as false. A folder we cannot write to means the welcome comes
        // again next time; nobody needs to hear about it.
        settings.setValue ("say-welcome", juce::var (juce::String()));
        if (file.getParentDirectory().createDirectory())
            settings.saveIfNeeded();
    }
    return sayWelcome;
}
