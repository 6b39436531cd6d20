/*
 * Runs one edit at a time in a desktop pop-up laid over a hidden component. show() copies the
 * field's look, remembers where the focus was and enters a non-blocking modal state. Return,
 * escape, a focus loss or a modal state ended by someone else all lead to finish(). finish() acts
 * once per edit: it reports to the connection listener, takes the pop-up down and restores
 * visibility and focus. editCount tags each edit, so a late modal callback from an earlier edit is
 * ignored.
 */
#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"

#include "controllablelib/toolbox/EditorConnectionListener.h"

namespace tvrControllableToolbox
{

TextEditorDesktopOverlay::TextEditorModal::TextEditorModal (const juce::String& componentName)
    : juce::TextEditor (componentName)
{
}

void TextEditorDesktopOverlay::TextEditorModal::inputAttemptWhenModal()
{
    // The return handling runs now rather than posted, so it is over before the modal state ends.
    static_cast<juce::Component&> (*this).handleCommandMessage (returnKeyCommandId);
    // When the return handling has already finished the edit, the modal callback that follows
    // still calls finish(), which returns at once because open is false.
    exitModalState (0);
}

TextEditorDesktopOverlay::TextEditorDesktopOverlay (const juce::String& name, juce::TextEditor& field)
    : popup (std::make_unique<TextEditorModal> (name)), fieldEditor (&field)
{
    popup->addListener (this);
    connectionListener = std::make_unique<EditorConnectionListener> (this, &field);
    // This mouse listener is removed in the destructor before the connection listener is
    // destroyed.
    field.addMouseListener (connectionListener.get(), false);

    popup->setSelectAllWhenFocused (true);
    // The field never takes the focus or selects on focus, so typing goes to the pop-up and the
    // field's selection is left alone.
    field.setSelectAllWhenFocused (false);
    field.setWantsKeyboardFocus (false);
    field.setMouseClickGrabsKeyboardFocus (false);
}

TextEditorDesktopOverlay::~TextEditorDesktopOverlay()
{
    // The field may already be gone, and the SafePointer is null then.
    if (fieldEditor != nullptr)
        fieldEditor->removeMouseListener (connectionListener.get());
    popup->removeListener (this);
    connectionListener.reset();
    popup.reset();
}

void TextEditorDesktopOverlay::show (juce::Component& component, const juce::String& text)
{
    if (open)
        return;

    editedComponent = &component;
    component.setVisible (false);

    if (auto* field = fieldEditor.getComponent())
    {
        popup->setLookAndFeel (&field->getLookAndFeel());
        popup->applyFontToAllText (field->getFont());
        for (const int id : { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                              juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                              juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                              juce::TextEditor::shadowColourId })
            popup->setColour (id, field->findColour (id));
    }

    // Remembered so that finish() can bring back the window and component that had the focus
    // before the pop-up took it.
    previousFocus = juce::Component::getCurrentlyFocusedComponent();
    previousTopLevel = previousFocus != nullptr ? previousFocus->getTopLevelComponent() : nullptr;

    popup->setWantsKeyboardFocus (true);
    // Screen bounds are used because the pop-up is its own desktop window, not a child of the
    // panel.
    popup->setBounds (component.getScreenBounds());
    popup->setAlwaysOnTop (true);
    popup->setText (text, true);
    popup->selectAll();
    popup->setVisible (true);
    // Set before the pop-up goes on the desktop and turns modal, so that any focus loss or modal
    // callback from then on reaches finish() with an edit to end.
    open = true;
    popup->addToDesktop (juce::ComponentPeer::windowIsTemporary, nullptr);
    juce::Component::SafePointer<TextEditorModal> safePopup (popup.get());
    // Example: the first show sets editCount to 1. If that edit ends and a second show raises it
    // to 2 before the first callback arrives, that callback sees 1, not 2, and does nothing.
    const int edit = ++editCount;
    // Someone else ending the modal state (a host closing its windows) closes the edit quietly.
    popup->enterModalState (false, juce::ModalCallbackFunction::create ([this, safePopup, edit] (int) {
                                if (safePopup != nullptr && edit == editCount)
                                    finish (Ending::closed);
                            }),
                            false);
    popup->grabKeyboardFocus();
}

void TextEditorDesktopOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    finish (Ending::confirmed);
}

void TextEditorDesktopOverlay::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finish (Ending::dismissed);
}

void TextEditorDesktopOverlay::textEditorFocusLost (juce::TextEditor&)
{
    // The loss is reported through a posted message: a pop-up that has the focus again by then
    // belongs to a newer edit.
    if (popup->hasKeyboardFocus (true))
        return;
    finish (Ending::closed);
}

void TextEditorDesktopOverlay::finish (Ending ending)
{
    // The open flag lets the first ending win; for example, escape followed by the modal callback
    // reaches here twice, and the second call returns at once.
    if (! open)
        return;
    open = false;

    // The listener is told before the pop-up is hidden; a closed ending calls neither of its
    // methods.
    if (ending == Ending::confirmed)
        connectionListener->textConfirmed (*this, popup->getText());
    else if (ending == Ending::dismissed)
        connectionListener->dismissed (*this);

    // Skipped when the modal state has already ended, as when someone else ended it and the
    // callback led here.
    if (popup->isCurrentlyModal (false))
        popup->exitModalState (ending == Ending::confirmed ? 1 : 0);
    popup->removeFromDesktop();
    popup->setVisible (false);
    if (editedComponent != nullptr)
        editedComponent->setVisible (true);
    // Only an unconfirmed close clears the field's selection.
    if (ending == Ending::closed && fieldEditor != nullptr)
        fieldEditor->setHighlightedRegion ({});

    // Brings back the window that had the focus, which the temporary pop-up window may have taken
    // from it.
    if (previousTopLevel != nullptr)
        previousTopLevel->toFront (true);
    if (previousFocus != nullptr)
        previousFocus->grabKeyboardFocus();
}

} // namespace tvrControllableToolbox
