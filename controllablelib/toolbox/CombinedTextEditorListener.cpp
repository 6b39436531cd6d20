/*
 * Joins a text editor to a parameter in both directions. As a parameter listener it shows each new
 * value. As an editor listener it completes what is typed and commits the text on return or when
 * the focus is lost, storing it and passing it to the host inside a gesture.
 */
#include "controllablelib/toolbox/CombinedTextEditorListener.h"

namespace tvrControllableToolbox
{

// Each base class gets its own provider for the same parameter; -1 means the whole value rather
// than one item of it.
CombinedTextEditorListener::CombinedTextEditorListener (tvrControllableAPI::ParameterDef* parameter, juce::TextEditor* editor)
    : ParameterComponentListener<juce::String> (std::make_unique<ParameterValueProvider> (parameter, -1)),
      ParameterToolboxListener (std::make_unique<ParameterValueProvider> (parameter, -1), editor)
{
}

void CombinedTextEditorListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    auto* editor = static_cast<juce::TextEditor*> (getControl());
    const auto text = value.getText();
    if (editor->getText() != text)
        editor->setText (text, false);
}

void CombinedTextEditorListener::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* parameter = getParameter();
    if (parameter == nullptr || parameter->getChoices()->size() == 0)
        return;

    const auto typed = editor.getText();
    // Only while the text grows, or when the user is back at a single character: completing
    // while deleting would put back what was just deleted.
    if (lastText.length() < typed.length() || (typed.length() == 1 && lastText.length() != 1))
    {
        const auto start = typed.toLowerCase();
        juce::String match;
        int matches = 0;
        for (auto* choice : parameter->getChoices()->getItems())
        {
            const auto text = choice->getText();
            if (text.toLowerCase().startsWith (start))
            {
                match = text;
                ++matches;
            }
        }
        if (matches == 1)
        {
            // Passing false sends no change message, so setting the text here does not call this
            // method again.
            editor.setText (match, false);
            editor.setHighlightedRegion ({ typed.length(), match.length() });
        }
    }
    // The typed text is kept, not the completed one, so the next character typed still counts as
    // growth.
    lastText = typed;
}

void CombinedTextEditorListener::commit (juce::TextEditor& editor)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    const auto text = editor.getText();
    if (text != value->getText())
    {
        // The text is stored first; the host then hears the new value between beginGesture and
        // endGesture as one edit.
        setIfDifferent (text);
        if (auto handle = getAutomationHandle())
        {
            handle->beginGesture();
            sendBoundValue (*handle, true);
            handle->endGesture();
        }
    }
    // The editor is reset to the stored text, which shows the value as it was stored, or the old
    // value if the text was not taken.
    editor.setText (value->getText(), false);
    editor.setCaretPosition (editor.getTotalNumChars());
}

void CombinedTextEditorListener::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    commit (editor);
}

void CombinedTextEditorListener::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (auto value = getBoundValue())
        editor.setText (value->getText(), true);
}

void CombinedTextEditorListener::textEditorFocusLost (juce::TextEditor& editor)
{
    editor.setCaretPosition (editor.getTotalNumChars());
    commit (editor);
}

} // namespace tvrControllableToolbox
