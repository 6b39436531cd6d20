// Every question and message box of melody loading, relocation and collect goes through this, so
// that nothing blocks: answers come back later on the message thread. The editor's dialogs
// implement it (CtvrJAlertWindowPrompts); tests script it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CtvrJUserPrompts
{
public:
    virtual ~CtvrJUserPrompts() = default;

    // Buttons in order; the answer is the index of the chosen one. Dismissing the box counts as
    // the last button (Cancel or Ignore). An empty list means the framework's single default
    // button.
    virtual void ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                      const juce::StringArray& buttons, std::function<void (int)> answer) = 0;

    // A file to open; a non-existent File when cancelled.
    virtual void chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& filter,
                             std::function<void (const juce::File&)> chosen) = 0;

    void tell (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
    {
        ask (icon, title, text, {}, [] (int) {});
    }
};
