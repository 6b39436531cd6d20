/*
 * Draws a linear slider as a rounded track with an outline, filled with a vertical dark gradient,
 * and a thumb disc 2.2 times the 5-pixel thumb radius, which is 11 pixels. The disc is filled with
 * the slider's thumb colour, found on the slider or its parents, and outlined in the dark colour.
 */
#include "editor/CtvrJCantorelSliderLookAndFeel.h"

#include "editor/LookHelpers.h"

void CtvrJCantorelSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float, float, float, juce::Slider::SliderStyle,
                                                                 juce::Slider&)
{
    // The track starts 4 pixels below y and is 9 pixels shorter than the slider area.
    const juce::Rectangle<float> track ((float) x, (float) (y + 4), (float) width, (float) (height - 9));
    g.setColour (juce::Colour (146, 162, 177));
    g.drawRoundedRectangle (track.reduced (0.5f), 4.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (88, 90, 103), 0.0f, (float) (y + 4), juce::Colour (103, 105, 120), 0.0f,
                                             (float) (y + height - 5), false));
    // The fill is one pixel shorter than the outlined track, so the outline's lower edge stays
    // visible.
    g.fillRoundedRectangle ((float) x, (float) (y + 4), (float) width, (float) (height - 10), 4.0f);
}

void CtvrJCantorelSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                            float sliderPos, float, float, juce::Slider::SliderStyle,
                                                            juce::Slider& slider)
{
    const float d = 2.2f * (float) getSliderThumbRadius (slider);
    // Maps sliderPos from x .. x + width into x + 1 .. x + width - 1. For x = 0, width = 100 and
    // position 50, the centre is 1 + 98 × 0.5 = 50.
    const float centreX = (float) x + 1.0f + (float) (width - 2) * (sliderPos - (float) x) / (float) width;
    // Centred vertically and raised half a pixel.
    const juce::Rectangle<float> thumb (centreX - d / 2.0f, (float) y + ((float) height - d) / 2.0f - 0.5f, d, d);

    // The Voice Control tab gives each voice's sliders its colour through their parent.
    g.setColour (slider.findColour (juce::Slider::thumbColourId, true));
    g.fillEllipse (thumb);
    g.setColour (getLookColourDarkRgb());
    g.drawEllipse (thumb, 1.1f);
}
