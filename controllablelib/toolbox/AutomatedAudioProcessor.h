// The base of a plug-in processor whose parameters the host automates: a registry of
// automation handles (the position is the host index), the host parameter operations, a state
// block written by an XML state serializer and programs applied by a command-line serializer.
#pragma once

#include "controllablelib/api/AutomationHandle.h"
#include "controllablelib/api/AutomationNormalizer.h"
#include "controllablelib/api/ParameterDef.h"
#include "controllablelib/toolbox/CommandLineStateSerializer.h"
#include "controllablelib/toolbox/XmlStateSerializer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvrControllableToolbox
{

class AutomatedAudioProcessor : public juce::AudioProcessor
{
public:
    AutomatedAudioProcessor();
    explicit AutomatedAudioProcessor (const BusesProperties& ioLayouts);
    ~AutomatedAudioProcessor() override;

    // Registers the parameter as the next host parameter and returns its handle. An empty host
    // name takes the parameter's name; the handle takes over the normalizer (null picks one).
    // Register everything before the host can reach the processor.
    virtual tvrControllableAPI::AutomationHandle::Ptr addAutomatedParameter (tvrControllableAPI::ParameterDef* parameter,
                                                                             const juce::String& hostName,
                                                                             tvrControllableAPI::AutomationNormalizer* normalizer);

    // The host operations by index. An index beyond the handles reads 0 or the empty text and
    // writes nothing.
    int getNumAutomatedParameters() const { return handles.size(); }
    tvrControllableAPI::AutomationHandle* getAutomationHandle (int index) const { return handles.getObjectPointer (index); }
    juce::AudioProcessorParameter* getHostParameter (int index) const;
    juce::String getAutomatedParameterName (int index) const;
    float getAutomatedParameterValue (int index) const;
    // A double's text longer than 8 characters and holding a "." is cut to its first 8.
    juce::String getAutomatedParameterText (int index) const;
    virtual float getAutomatedParameterDefault (int index) const;
    // Host thread: no lock but the parameter type queue's, no allocation.
    void setAutomatedParameterFromHost (int index, float normalizedValue);

    XmlStateSerializer& getStateSerializer() { return *stateSerializer; }
    CommandLineStateSerializer& getProgramSerializer() { return *programSerializer; }
    // Program names are compared ignoring case; a name given again replaces its line.
    void addProgram (const juce::String& name, const juce::String& commandLine);

    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void numChannelsChanged() override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    int getNumPrograms() override { return programs.size(); }
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    void startTimers();

    juce::ReferenceCountedArray<tvrControllableAPI::AutomationHandle> handles;
    XmlStateSerializer::Ptr stateSerializer;
    CommandLineStateSerializer::Ptr programSerializer;
    juce::StringPairArray programs { true };
    int currentProgram = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatedAudioProcessor)
};

} // namespace tvrControllableToolbox
