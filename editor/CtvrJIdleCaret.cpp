/*
 * A caret whose blink timer runs only while its owner has keyboard focus. Placing the caret starts
 * or stops the timer according to shouldBeShown. Each tick toggles visibility, and the timer stops
 * itself once focus is gone.
 */
#include "editor/CtvrJIdleCaret.h"

CtvrJIdleCaret::CtvrJIdleCaret (juce::Component* keyFocusOwner) : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner) {}

// As JUCE's caret: placed, it shows at once (when it may) and blinks from there.
void CtvrJIdleCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    const bool shown = shouldBeShown();
    if (shown)
        blinker.startTimer (380);
    else
        blinker.stopTimer();
    setVisible (shown);
    // The caret is always 2 pixels wide, whatever the character area's width.
    setBounds (characterArea.withWidth (2));
}

bool CtvrJIdleCaret::shouldBeShown() const
{
    // With no owner the caret always counts as shown; a modal component over the owner hides it.
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void CtvrJIdleCaret::blink()
{
    if (owner != nullptr && ! owner->hasKeyboardFocus (false))
    {
        setVisible (false);
        blinker.stopTimer();
        return;
    }
    // Toggles the caret: shown when it was hidden and may show, hidden otherwise.
    setVisible (shouldBeShown() && ! isVisible());
}
