// Shared by the effect set-up tests: a small automated processor with a stereo input and a
// main output of 2 or 10 channels, and a process that counts the processor's change calls it
// hears as a listener.
#pragma once

#include "hosts/rtas/JucePlugInProcess.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "platform/rtas/RtasStandIn.h"

#include <memory>
#include <string>
#include <vector>

namespace rtastest
{

class TwoOrTenOutputProcessor : public tvrControllableToolbox::AutomatedAudioProcessor
{
public:
    explicit TwoOrTenOutputProcessor (int numParameters)
        : AutomatedAudioProcessor (BusesProperties()
                                       .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        for (int i = 0; i < numParameters; ++i)
            addNumberedParameter();
    }

    ~TwoOrTenOutputProcessor() override
    {
        if (playHeadAtDestruction != nullptr)
            *playHeadAtDestruction = getPlayHead();
    }

    void addNumberedParameter()
    {
        auto parameter = tvrControllableLib::parameterTypeSingletons().floatType->createParameter (
            "p" + juce::String (parameters.size()));
        addAutomatedParameter (parameter.get(), {}, nullptr);
        parameters.push_back (parameter);
    }

    // Writes down when the framework tells it of new channel counts, in the stand-in's call log.
    void numChannelsChanged() override
    {
        RtasStandIn::record ("processor channels " + std::to_string (getTotalNumInputChannels()) + "/"
                             + std::to_string (getTotalNumOutputChannels()));
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
            return false;
        const auto out = layouts.getMainOutputChannelSet();
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::discreteChannels (10));
    }

    const juce::String getName() const override { return "two or ten"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // Set, the destructor stores the play head the processor still has.
    juce::AudioPlayHead** playHeadAtDestruction = nullptr;

private:
    std::vector<tvrControllableAPI::ParameterDef::Ptr> parameters;
};

class ListeningProcess : public JucePlugInProcess
{
public:
    using JucePlugInProcess::JucePlugInProcess;

    void audioProcessorChanged (juce::AudioProcessor* source, const ChangeDetails& details) override
    {
        ++changesHeard;
        JucePlugInProcess::audioProcessorChanged (source, details);
    }

    int changesHeard = 0;
};

// Index of the first call in the log that starts with the text; the log's size if none does.
inline std::size_t firstCall (const std::vector<std::string>& calls, const std::string& start)
{
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind (start, 0) == 0)
            return i;
    return calls.size();
}

inline int countCalls (const std::vector<std::string>& calls, const std::string& start)
{
    int n = 0;
    for (const auto& call : calls)
        n += call.rfind (start, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace rtastest
