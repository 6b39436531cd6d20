// The toggle icon of the Harmony Settings tab's scale list: forces the melody onto the scale.
#pragma once

#include "editor/CtvrJCantorelPageableListBox.h"

class SnapToScaleIcon : public CtvrJCantorelPageableListBox::ToggleIconLook
{
public:
    SnapToScaleIcon();

    void drawIcon (juce::Graphics&, const juce::Rectangle<int>& area, CtvrJCantorelPageableListBox&,
                   bool isMouseOver) override;
    juce::String getTooltip() override;

    const juce::Image& getOnImage() const noexcept { return onImage; }
    const juce::Image& getIdleImage() const noexcept { return idleImage; }
    const juce::Image& getOverImage() const noexcept { return overImage; }

private:
    juce::Image onImage, idleImage, overImage;
};
