// Shows its hover text for the play button through the hover-text area: one text while the
// button is enabled, the other while it is not (playback follows the host).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelPlayButtonHoverListener : public juce::MouseListener
{
public:
    CtvrJCantorelPlayButtonHoverListener (juce::Button& button, const juce::String& enabledText, const juce::String& disabledText);
    ~CtvrJCantorelPlayButtonHoverListener() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Button& button;
    const juce::String enabledText, disabledText;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelPlayButtonHoverListener)
};
