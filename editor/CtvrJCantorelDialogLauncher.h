// Launches what the load, collect and help commands open outside the plug-in window: the file
// chooser, which starts in the folder the dialogs remember, and the online manual. Tests put
// launchers of their own in place of both.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CtvrJCantorelDialogLauncher
{
public:
    // Shows the chooser and hands over the choice (an empty File when cancelled).
    using FileChooserLauncher = std::function<void (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                                    int flags, std::function<void (const juce::File&)> chosen)>;
    using ManualLauncher = std::function<bool (const juce::URL&)>;

    CtvrJCantorelDialogLauncher();

    void setFileChooserLauncher (FileChooserLauncher launcher) { chooserLauncher = std::move (launcher); }
    void setManualLauncher (ManualLauncher launcher) { manualLauncher = std::move (launcher); }

    const juce::File& getRememberedFolder() const noexcept { return rememberedFolder; }
    void setRememberedFolder (const juce::File& folder) { rememberedFolder = folder; }

    void launchFileChooser (const juce::String& title, const juce::String& patterns, int flags,
                            std::function<void (const juce::File&)> chosen);
    void openManual (const juce::URL& address);

private:
    FileChooserLauncher chooserLauncher;
    std::unique_ptr<juce::FileChooser> fileChooser;
    ManualLauncher manualLauncher;
    // The process's working directory belongs to the host: the dialogs start here instead.
    juce::File rememberedFolder;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelDialogLauncher)
};
