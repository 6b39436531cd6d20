// A file field: one text editor filling the component. The connector binds the editor inside.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class FileChooserTextEditor : public juce::Component
{
public:
    explicit FileChooserTextEditor (const juce::String& componentName = {});

    juce::TextEditor& getTextEditor() noexcept { return editor; }

    void resized() override;

private:
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserTextEditor)
};

} // namespace tvrControllableToolbox
