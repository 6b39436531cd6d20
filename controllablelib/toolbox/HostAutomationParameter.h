// How the host sees one automation handle: a host parameter whose index, name, value, default,
// text and gestures come from the automated processor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvrControllableToolbox
{

class AutomatedAudioProcessor;

class HostAutomationParameter : public juce::AudioProcessorParameter
{
public:
    HostAutomationParameter (AutomatedAudioProcessor& owner, int hostIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    // The current value gives the processor's parameter text; any other value is shown as the
    // parameter's converter shows the value it maps to.
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    AutomatedAudioProcessor& owner;
    const int hostIndex;
};

} // namespace tvrControllableToolbox
