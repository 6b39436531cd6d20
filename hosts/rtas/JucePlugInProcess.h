// The effect process the RTAS plug-in library builds for every plug-in instance of the 32-bit
// build. It owns the processor the plug-in factory made; its effect set-up announces the
// instance to the host (four auxiliary voice stems, the processor's channels, the master
// bypass and one control per host parameter, the MIDI input) and binds it to the processor as
// play head and listener.
//
// JUCE 7 has no wrapper for this format, so this class is ours. Rendering, control values and
// the play head's answers belong to the rest of the wrapper: until then the play head reports
// no position and the listener calls change nothing.
#pragma once

#include "controllablelib/toolbox/AutomatedAudioProcessor.h"
#include "platform/rtas/CEffectMIDIOtherBufferedNode.h"
#include "platform/rtas/CEffectProcessMIDI.h"
#include "platform/rtas/CEffectProcessRTAS.h"
#include "platform/rtas/CMIDIPacket.h"
#include "platform/rtas/CMIDITransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

class JucePlugInProcess : public CEffectProcessMIDI,
                          public CEffectProcessRTAS,
                          public juce::AudioProcessorListener,
                          public juce::AudioPlayHead
{
public:
    class JucePluginControl;

    // Receive buffer of the MIDI input node, in events.
    static constexpr std::int32_t midiNodeBufferSize = 8192;

    // Takes ownership of the factory's processor.
    explicit JucePlugInProcess (std::unique_ptr<tvrControllableToolbox::AutomatedAudioProcessor> processorFromFactory);
    ~JucePlugInProcess() override;

    // The effect set-up; the library calls it once the process exists. It catches nothing: an
    // error of the library passes on, and what was added before it stays with the process.
    void EffectInit();

    tvrControllableToolbox::AutomatedAudioProcessor& getProcessor() const { return *processor; }
    juce::MidiBuffer& getMidiEventBuffer() { return midiEvents; }
    CEffectMIDIOtherBufferedNode* getMidiInputNode() const { return midiInputNode.get(); }
    CMIDITransport* getMidiTransport() const { return midiTransport.get(); }
    CMIDIPacket* getMidiReceiveBuffer() { return midiReceiveBuffer.get(); }

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // juce::AudioPlayHead
    juce::Optional<PositionInfo> getPosition() const override { return {}; }

private:
    void announceAuxOutputStems();
    void configureProcessor();
    void addControls();
    void logInToMidi();

    std::unique_ptr<tvrControllableToolbox::AutomatedAudioProcessor> processor;
    juce::MidiBuffer midiEvents;
    std::unique_ptr<CMIDIPacket[]> midiReceiveBuffer;
    // Declared after the receive buffer they point at, so they go first.
    std::unique_ptr<CEffectMIDIOtherBufferedNode> midiInputNode;
    std::unique_ptr<CMIDITransport> midiTransport;

    JUCE_DECLARE_NON_COPYABLE (JucePlugInProcess)
};
