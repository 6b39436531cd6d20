// Links a panel's text field and its desktop overlay: a press on the field opens the overlay,
// and what the overlay confirms or dismisses reaches the field's own listeners as its return
// or escape key.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"

namespace tvrControllableToolbox
{

class EditorConnectionListener : public TextEditorDesktopOverlay::Listener, public juce::MouseListener
{
public:
    EditorConnectionListener (TextEditorDesktopOverlay* overlay, juce::TextEditor* fieldEditor);

    // A disabled or read-only field opens nothing.
    void mouseDown (const juce::MouseEvent& event) override;

    void textConfirmed (TextEditorDesktopOverlay& overlay, const juce::String& text) override;
    void dismissed (TextEditorDesktopOverlay& overlay) override;

private:
    TextEditorDesktopOverlay* overlay;
    juce::TextEditor* fieldEditor;
};

} // namespace tvrControllableToolbox
