#include "controllablelib/toolbox/FileChooserTextEditor.h"

namespace tvrControllableToolbox
{

FileChooserTextEditor::FileChooserTextEditor (const juce::String& componentName) : juce::Component (componentName)
{
    // The editor stays unnamed, so that only this component's name designates a parameter.
    addAndMakeVisible (editor);
}

void FileChooserTextEditor::resized()
{
    editor.setBounds (getLocalBounds());
}

} // namespace tvrControllableToolbox
