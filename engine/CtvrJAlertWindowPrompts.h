// The prompts as the framework's asynchronous alert windows and native file chooser, parented to
// the editor content when it shows.
#pragma once

#include "engine/CtvrJUserPrompts.h"

#include <memory>

class CtvrJAlertWindowPrompts : public CtvrJUserPrompts
{
public:
    // Gives the component the dialogs belong to; may return null.
    explicit CtvrJAlertWindowPrompts (std::function<juce::Component*()> parentOf);
    ~CtvrJAlertWindowPrompts() override;

    void ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
              const juce::StringArray& buttons, std::function<void (int)> answer) override;
    void chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& filter,
                     std::function<void (const juce::File&)> chosen) override;

    // The framework's result (1, 2, ... with 0 for the last button) as a button index.
    static int buttonIndexOf (int result, int numButtons);

private:
    std::function<juce::Component*()> parent;
    std::unique_ptr<juce::FileChooser> chooser;
};
