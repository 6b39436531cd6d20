// Binds a text editor both ways: shows the value as its converter formats it, completes typed
// text to a unique choice, and commits on return or when the editor loses the focus. Escape
// discards the edit.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"
#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class CombinedTextEditorListener : public juce::TextEditor::Listener,
                                   public ParameterComponentListener<juce::String>,
                                   public ParameterToolboxListener
{
public:
    CombinedTextEditorListener (tvrControllableAPI::ParameterDef* parameter, juce::TextEditor* editor);

    // ParameterToolboxListener
    void updateValue (tvrControllableAPI::ParameterValue& value) override;

    // juce::TextEditor::Listener
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

private:
    // A text equal to the shown value is no edit: nothing is stored and the host hears nothing.
    void commit (juce::TextEditor& editor);

    juce::String lastText;
};

} // namespace tvrControllableToolbox
