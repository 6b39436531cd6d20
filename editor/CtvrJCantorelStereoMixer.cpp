#include "editor/CtvrJCantorelStereoMixer.h"

namespace
{
juce::Colour rgb (int r, int g, int b) { return juce::Colour::fromRGB ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b); }

constexpr float thumbDiameter = 2.2f * 5.0f;
} // namespace

void CtvrJCantorelStereoMixer::SliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float,
                                                                             float, float,
                                                                             juce::Slider::SliderStyle style,
                                                                             juce::Slider& slider)
{
    // An 8-pixel bar along the whole slider, whatever track area JUCE works out.
    auto bar = slider.getLocalBounds().toFloat();
    bar = style == juce::Slider::LinearVertical ? bar.reduced (9.0f, 1.5f) : bar.reduced (1.5f, 9.0f);
    g.setColour (rgb (168, 171, 176));
    g.fillRoundedRectangle (bar, 4.0f);
}

void CtvrJCantorelStereoMixer::SliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                                        float sliderPos, float, float,
                                                                        juce::Slider::SliderStyle style, juce::Slider&)
{
    const float d = thumbDiameter;
    float left, top;
    if (style == juce::Slider::LinearVertical)
    {
        left = (float) x + ((float) width - d) / 2.0f;
        top = (float) y + 1.0f + (float) (height - 2) * (sliderPos - (float) y) / (float) height - d / 2.0f;
    }
    else
    {
        left = (float) x + 1.0f + (float) (width - 2) * (sliderPos - (float) x) / (float) width - d / 2.0f;
        top = (float) y + ((float) height - d) / 2.0f;
    }
    g.setColour (rgb (80, 81, 90));
    g.fillEllipse (left, top, d, d);
}
