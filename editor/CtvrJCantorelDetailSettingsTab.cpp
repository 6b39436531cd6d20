#include "editor/CtvrJCantorelDetailSettingsTab.h"

#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "resources/TooltipTexts.h"

#include <cmath>

namespace
{
// The height that shows every glyph of the font whole when the line starts at the top: the
// embedded face reports its whole height as ascent and hangs its descenders below it.
int captionHeight (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "Tgjpqy", 0.0f, font.getAscent());
    juce::Path ink;
    glyphs.createPath (ink);
    return (int) std::ceil (juce::jmax (font.getHeight(), ink.getBounds().getBottom())) + 1;
}
} // namespace

CtvrJCantorelDetailSettingsTab::CSliderContainer::CSliderContainer (const juce::String& captionText,
                                                                    const juce::String& parameterName,
                                                                    juce::Colour voiceColour)
    : caption ("caption", captionText), valueField (parameterName), slider (parameterName)
{
    caption.setFont (getArialFont (10));
    caption.setColour (juce::Label::textColourId, getLookColourDarkShadow());
    caption.setBorderSize ({});
    caption.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (caption);

    applyValueEditorLook (valueField);
    // 12 px high: the default indents would push the text out of it.
    valueField.setIndents (0, 0);
    valueField.setBorder ({});
    valueField.setJustification (juce::Justification::centredRight);
    addAndMakeVisible (valueField);

    popup = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> (parameterName, valueField);
    addChildComponent (popup->getTextEditor());
    applyValueEditorLook (popup->getTextEditor());

    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::thumbColourId, voiceColour);
    slider.setColour (juce::Slider::trackColourId, getLookColourDarkRgb());
    addAndMakeVisible (slider);
    slider.setWantsKeyboardFocus (true);
}

CtvrJCantorelDetailSettingsTab::CSliderContainer::~CSliderContainer()
{
    popup.reset();
}

void CtvrJCantorelDetailSettingsTab::CSliderContainer::resized()
{
    const int w = getWidth();
    const int h = getHeight() / 2;
    // The 11.5 px line does not fit the 10 px box (3, 6, w / 2 - 3, h - 6): the caption keeps
    // its place, its line starting 3 px above that box, in a label tall enough for the line and
    // its descenders. The slider lies over the label's lowest pixels.
    caption.setBounds (3, 3, w / 2 - 3, juce::jmax (h - 3, captionHeight (caption.getFont())));
    valueField.setBounds (w - 45, 4, 42, h - 4);
    slider.setBounds (3, h, w - 6, h);
}

//==============================================================================
CtvrJCantorelDetailSettingsTab::CVoiceContainer::CVoiceContainer (juce::Colour voiceColour)
    : tune ("Tune", "tune", voiceColour),
      drift ("Drift", "drift", voiceColour),
      timing ("Timing", "timing", voiceColour),
      shape ("Shape", "shape", voiceColour)
{
    hoverTexts.addHoverText (&tune, tipTune);
    hoverTexts.addHoverText (&drift, tipDrift);
    hoverTexts.addHoverText (&timing, tipTiming);
    hoverTexts.addHoverText (&shape, tipShape);

    for (auto* s : sliders)
        addAndMakeVisible (s);
    // Last, so the buttons lie on top; the overlay itself lets clicks through.
    addAndMakeVisible (soloMute);
}

void CtvrJCantorelDetailSettingsTab::CVoiceContainer::resized()
{
    const int a = (getHeight() - 18) / 4;
    for (int k = 0; k < 4; ++k)
        sliders[k]->setBounds (0, 4 + k * a, getWidth(), a);
    soloMute.setBounds (getLocalBounds());
}

void CtvrJCantorelDetailSettingsTab::CVoiceContainer::paint (juce::Graphics& g)
{
    fillBoxBackground (g, getLocalBounds());
    drawBoxOutline (g, getLocalBounds());
}

//==============================================================================
CtvrJCantorelDetailSettingsTab::CtvrJCantorelDetailSettingsTab()
{
    setWantsKeyboardFocus (true);
    juce::Array<juce::Component*> placed;
    for (int i = 0; i < numVoices; ++i)
    {
        auto* column = columns.add (new CVoiceContainer (getVoiceColour (i)));
        addAndMakeVisible (column);
        placed.add (column);
    }
    setLookAndFeel (&sliderLook);
    layout.setComponents (this, placed);
}

CtvrJCantorelDetailSettingsTab::~CtvrJCantorelDetailSettingsTab()
{
    columns.clear();
    setLookAndFeel (nullptr);
}

void CtvrJCantorelDetailSettingsTab::resized()
{
    layout.layout();
}

void CtvrJCantorelDetailSettingsTab::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds());
}
