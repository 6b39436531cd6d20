#include "editor/CtvrJCantorelDialogLauncher.h"

CtvrJCantorelDialogLauncher::CtvrJCantorelDialogLauncher()
    : rememberedFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory))
{
}

void CtvrJCantorelDialogLauncher::launchFileChooser (const juce::String& title, const juce::String& patterns, int flags,
                                                     std::function<void (const juce::File&)> chosen)
{
    // A folder that went away since it was remembered falls back to the documents folder.
    const auto start = rememberedFolder.isDirectory() ? rememberedFolder
                                                      : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (chooserLauncher)
    {
        chooserLauncher (title, start, patterns, flags, std::move (chosen));
        return;
    }

    // The chooser must outlive its asynchronous run; a new dialog replaces a pending one.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns);
    fileChooser->launchAsync (flags, [chosen = std::move (chosen)] (const juce::FileChooser& chooser)
                              { chosen (chooser.getResult()); });
}

void CtvrJCantorelDialogLauncher::openManual (const juce::URL& address)
{
    if (manualLauncher)
        manualLauncher (address);
    else
        address.launchInDefaultBrowser();
}
