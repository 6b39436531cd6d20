#include "editor/CtvrJCantorelDetailSettingsTab.h"

#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "resources/TooltipTexts.h"

CtvrJCantorelDetailSettingsTab::CSliderContainer::CSliderContainer (const juce::String& captionText,
                                                                    const juce::String& parameterName,
                                                                    juce::Colour voiceColour)
    : caption ("caption", captionText), valueField (parameterName), slider (parameterName)
{
    caption.setFont (getArialFont (10));
    caption.setColour (juce::Label::textColourId, juce::Colour (80, 81, 90).darker (0.2f));
    // The embedded face reports its whole 11.5 px as ascent, so in the 10 px box its baseline
    // would fall below the bottom edge: start the line 3 px above the box.
    caption.setBorderSize ({ -3, 0, 0, 0 });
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
    slider.setColour (juce::Slider::trackColourId, juce::Colour (80, 81, 90));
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
    caption.setBounds (3, 6, w / 2 - 3, h - 6);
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
