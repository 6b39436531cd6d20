// A voice's solo and mute buttons in the bottom-right corner of its pad or column. It lies over
// the whole pad or column but takes no clicks itself, so everything under it stays usable.
#pragma once

#include "resources/CtvrJContextInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelSoloMuteOverlay : public juce::Component, public juce::Button::Listener
{
public:
    CtvrJCantorelSoloMuteOverlay();
    ~CtvrJCantorelSoloMuteOverlay() override;

    juce::ImageButton& getSoloButton() noexcept { return solo; }
    juce::ImageButton& getMuteButton() noexcept { return mute; }

    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;

private:
    void updateImages();

    juce::Image soloOn, soloOff, soloOver;
    juce::ImageButton solo { "solo" };
    juce::Image muteOn, muteOff, muteOver;
    juce::ImageButton mute { "mute" };
    CtvrJContextInfo hoverTexts;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelSoloMuteOverlay)
};
