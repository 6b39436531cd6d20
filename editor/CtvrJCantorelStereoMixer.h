// A voice's pad on the Mixer tab. So far only the look of its gain fader and pan slider.
#pragma once

#include "editor/CtvrJCantorelLookandFeel.h"

class CtvrJCantorelStereoMixer
{
public:
    // Flat bars and plain discs for the Mixer tab's faders (vertical) and pan sliders.
    class SliderLookAndFeel : public CtvrJCantorelLookandFeel
    {
    public:
        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                         juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override { return 5; }
    };
};
