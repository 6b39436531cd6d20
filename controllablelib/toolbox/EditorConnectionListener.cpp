/*
 * Relays between a text field and its desktop overlay. A press on the field opens the overlay
 * seeded with the field's current text. The overlay's outcome goes back to the field as a posted
 * command message, which is handled later on the message thread rather than during the overlay's
 * callback.
 */
#include "controllablelib/toolbox/EditorConnectionListener.h"

namespace tvrControllableToolbox
{

EditorConnectionListener::EditorConnectionListener (TextEditorDesktopOverlay* overlayToUse, juce::TextEditor* field)
    : overlay (overlayToUse), fieldEditor (field)
{
}

void EditorConnectionListener::mouseDown (const juce::MouseEvent&)
{
    if (fieldEditor->isEnabled() && ! fieldEditor->isReadOnly())
        overlay->show (*fieldEditor, fieldEditor->getText());
}

void EditorConnectionListener::textConfirmed (TextEditorDesktopOverlay&, const juce::String& text)
{
    // The change is announced, so the field's listeners hear of the new text as well as of the
    // return key.
    fieldEditor->setText (text, true);
    fieldEditor->postCommandMessage (TextEditorDesktopOverlay::returnKeyCommandId);
}

void EditorConnectionListener::dismissed (TextEditorDesktopOverlay&)
{
    fieldEditor->postCommandMessage (TextEditorDesktopOverlay::escapeKeyCommandId);
}

} // namespace tvrControllableToolbox
