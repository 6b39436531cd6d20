/*
 * Attaches to a button as a mouse listener, including its children. On enter it shows the enabled
 * or disabled text in the hover-text area, and on exit it hides that text.
 */
#include "editor/CtvrJCantorelPlayButtonHoverListener.h"

#include "resources/CtvrJContextInfo.h"

CtvrJCantorelPlayButtonHoverListener::CtvrJCantorelPlayButtonHoverListener (juce::Button& b, const juce::String& enabled,
                                                                            const juce::String& disabled)
    : button (b), enabledText (enabled), disabledText (disabled)
{
    button.addMouseListener (this, true);
}

CtvrJCantorelPlayButtonHoverListener::~CtvrJCantorelPlayButtonHoverListener()
{
    button.removeMouseListener (this);
}

void CtvrJCantorelPlayButtonHoverListener::mouseEnter (const juce::MouseEvent&)
{
    // The enabled state is read on each entry, so the text follows changes made while the pointer
    // was away.
    CtvrJContextInfo::showInfo (&button, button.isEnabled() ? enabledText : disabledText, -1);
}

void CtvrJCantorelPlayButtonHoverListener::mouseExit (const juce::MouseEvent&)
{
    if (auto* info = CtvrJContextInfo::findInfoComponent (&button))
        info->hideInfo (&button);
}
