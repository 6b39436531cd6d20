// The sliders of the Voice Control tab, the Properties box and the MIDI input box: a shaded bar
// and a disc in the slider's thumb colour, which the slider may take from a parent.
#pragma once

#include "editor/CtvrJCantorelLookandFeel.h"

class CtvrJCantorelSliderLookAndFeel : public CtvrJCantorelLookandFeel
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
