#include "hosts/rtas/JucePlugInProcess.h"

#include "hosts/rtas/JucePluginControl.h"
#include "platform/rtas/CAOSInfo.h"
#include "platform/rtas/CEffectType.h"
#include "platform/rtas/CPluginControl_OnOff.h"
#include "platform/rtas/DigiExt.h"
#include "platform/rtas/RtasFourCharCode.h"

namespace
{
// Stems after the main stereo pair: channels 3-4 (voice 1) up to 9-10 (voice 4).
constexpr int firstStemChannel = 3;
constexpr int stemChannelEnd = 11;
// "Out 9-10" and its terminator fit; every stem name is shorter.
constexpr int stemNameBytes = 11;

constexpr std::int32_t masterBypassControlNumber = 1;
constexpr std::int32_t midiNodeKindLocal = 0;
constexpr std::uint16_t midiNodeAllChannels = 0xffff;
// The type's name query: the limit, and a buffer for the length byte and that many characters.
constexpr std::int32_t typeNameLimit = 63;
constexpr int typeNameBytes = 64;
constexpr int midiEventBytes = 2048;
} // namespace

JucePlugInProcess::JucePlugInProcess (std::unique_ptr<tvrControllableToolbox::AutomatedAudioProcessor> processorFromFactory)
    : processor (std::move (processorFromFactory)), midiReceiveBuffer (new CMIDIPacket[(std::size_t) midiNodeBufferSize])
{
    jassert (processor != nullptr);
}

JucePlugInProcess::~JucePlugInProcess()
{
    // The processor is destroyed after this body, when the process is already half gone: it
    // must not find the process as its play head or among its listeners while it goes.
    if (processor != nullptr)
    {
        processor->removeListener (this);
        if (processor->getPlayHead() == this)
            processor->setPlayHead (nullptr);
    }
}

void JucePlugInProcess::EffectInit()
{
    // The stems come first: the processor's output count includes their channels.
    announceAuxOutputStems();
    configureProcessor();
    addControls();
    logInToMidi();

    // Built whatever the log-in said; the one held before goes.
    midiTransport = std::make_unique<CMIDITransport> (midiWorld);

    processor->setPlayHead (this);
    processor->addListener (this);

    midiEvents.ensureSize (midiEventBytes);
}

void JucePlugInProcess::announceAuxOutputStems()
{
    for (int channel = firstStemChannel; channel < stemChannelEnd; channel += 2)
    {
        char name[stemNameBytes];
        const auto text = "Out " + juce::String (channel) + "-" + juce::String (channel + 1);
        text.copyToUTF8 (name, sizeof (name));

        auto stem = std::make_unique<CAOSInfo> (CAOSInfo::stemFormatStereo, (std::int32_t) channel, name, 1);
        AddAuxOutputStem (stem.get());
        stem.release(); // the process holds it now
    }
}

void JucePlugInProcess::configureProcessor()
{
    const int inputs = GetNumMainInputChannels();
    const int mainOutputs = GetNumMainOutputChannels();
    const int outputs = mainOutputs + (int) GetAuxOutputStemsChannelTotal();
    processor->setPlayConfigDetails (inputs, outputs, processor->getSampleRate(), processor->getBlockSize());
}

void JucePlugInProcess::addControls()
{
    auto bypass = std::make_unique<CPluginControl_OnOff> (rtasFourCharCode ("bypa"), "Master Bypass\nMastrByp\nMByp\nByp",
                                                          false, true);
    AddControl (bypass.get());
    bypass.release();
    DefineMasterBypassControlIndex (masterBypassControlNumber);

    for (int index = 0; index < processor->getNumAutomatedParameters(); ++index)
    {
        auto control = std::make_unique<JucePluginControl> (*processor, index);
        AddControl (control.get());
        control.release();
    }
}

void JucePlugInProcess::logInToMidi()
{
    if (LogInMIDI() != 0)
        return;
    auto* effectType = dynamic_cast<CEffectType*> (GetProcessType());
    if (effectType == nullptr)
        return;

    unsigned char name[typeNameBytes];
    effectType->GetProcessTypeName (typeNameLimit, name);
    DigiExt::pascalToCString (name, reinterpret_cast<char*> (name));

    // Replaces the node held before only here, on success.
    midiInputNode = std::make_unique<CEffectMIDIOtherBufferedNode> (&midiWorld, midiNodeBufferSize, midiNodeKindLocal,
                                                                     reinterpret_cast<const char*> (name),
                                                                     midiReceiveBuffer.get());
    midiInputNode->Initialize (midiNodeAllChannels, true);
}
