// Edits a small text field of a panel in a pop-up editor that floats on the desktop exactly over
// it. A click on the field opens the pop-up with the field's look and its text selected, and
// hides the field; return (or a click outside the pop-up) writes the text back into the field as
// if typed there and confirmed, escape cancels, and losing the focus closes without confirming.
//
// show() returns at once: the pop-up runs in the modal state with a callback, and the edit ends
// in the pop-up's own key, click and focus handling.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tvrControllableToolbox
{

class EditorConnectionListener;

class TextEditorDesktopOverlay : public juce::TextEditor::Listener, public juce::ComponentListener
{
public:
    // The command messages with which JUCE 7's text editor reports its return and escape keys.
    static constexpr int returnKeyCommandId = 0x10003002;
    static constexpr int escapeKeyCommandId = 0x10003003;

    // While modal, a click anywhere outside it runs its return-key handling and then ends the
    // modal state with result 0.
    class TextEditorModal : public juce::TextEditor
    {
    public:
        explicit TextEditorModal (const juce::String& componentName = {});
        void inputAttemptWhenModal() override;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textConfirmed (TextEditorDesktopOverlay& overlay, const juce::String& text) = 0;
        virtual void dismissed (TextEditorDesktopOverlay& overlay) = 0;
    };

    TextEditorDesktopOverlay (const juce::String& name, juce::TextEditor& fieldEditor);
    ~TextEditorDesktopOverlay() override;

    // The pop-up, for further styling and input restrictions.
    TextEditorModal& getTextEditor() noexcept { return *popup; }

    // Hides the component and opens the pop-up over it holding the text. Does nothing while an
    // edit is open.
    void show (juce::Component& component, const juce::String& text);
    bool isOpen() const noexcept { return open; }

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    enum class Ending { confirmed, dismissed, closed };
    void finish (Ending ending);

    std::unique_ptr<TextEditorModal> popup;
    juce::Component::SafePointer<juce::Component> editedComponent;
    juce::Component::SafePointer<juce::TextEditor> fieldEditor;
    std::unique_ptr<EditorConnectionListener> connectionListener;
    juce::Component::SafePointer<juce::Component> previousFocus, previousTopLevel;
    bool open = false;
    int editCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorDesktopOverlay)
};

} // namespace tvrControllableToolbox
