// The Mixer tab: one pad per voice in the settings tabs' column layout, and each pad's fader pair,
// shown while the mouse is over that pad.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelStereoMixer.h"

class CtvrJCantorelVolumeSettingsTab : public juce::Component
{
public:
    static constexpr int numVoices = 4;

    CtvrJCantorelVolumeSettingsTab();
    ~CtvrJCantorelVolumeSettingsTab() override;

    const juce::OwnedArray<CtvrJCantorelStereoMixer>& getStereoMixers() const noexcept { return pads; }
    const juce::OwnedArray<CtvrJCantorelStereoMixer::SliderOverlay>& getSliderOverlays() const noexcept { return faderPairs; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    CtvrJCantorelColumnLayout layout;
    CtvrJCantorelStereoMixer::SliderLookAndFeel sliderLook;
    juce::OwnedArray<CtvrJCantorelStereoMixer> pads;
    juce::OwnedArray<CtvrJCantorelStereoMixer::SliderOverlay> faderPairs;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelVolumeSettingsTab)
};
