// The effect set-up over the plug-in's own processor, as a host of the 32-bit shell would see
// it: the stand-in's whole call sequence, the processor's channels, the 24 parameter controls,
// a rendered block, and a state that the set-up leaves alone.
#include "RtasTestSupport.h"

#include "engine/CtvrJCantorelAudioProcessor.h"
#include "hosts/rtas/JucePluginControl.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds the plug-in's own processor and hands ownership to a JucePlugInProcess; the raw processor
// pointer stays valid only while process holds it.
class RealProcessorSetUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RtasStandIn::reset();
        auto owned = std::make_unique<CtvrJCantorelAudioProcessor>();
        // Taken before the move, after which owned is empty.
        processor = owned.get();
        process = std::make_unique<JucePlugInProcess> (std::move (owned));
    }

    void TearDown() override
    {
        process.reset();
        RtasStandIn::reset();
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }

    std::unique_ptr<JucePlugInProcess> process;
    CtvrJCantorelAudioProcessor* processor = nullptr;
};
} // namespace

TEST_F (RealProcessorSetUp, LibrarySeesTheWholeSetUpInOrder)
{
    process->EffectInit();

    std::vector<std::string> expected;
    // Four stems at channels 3, 5, 7 and 9; c = 3 gives "CAOSInfo(1, 3, Out 3-4, 1)" and then
    // "AddAuxOutputStem(Out 3-4)".
    for (int c = 3; c < 11; c += 2)
    {
        const auto name = "Out " + std::to_string (c) + "-" + std::to_string (c + 1);
        expected.push_back ("CAOSInfo(1, " + std::to_string (c) + ", " + name + ", 1)");
        expected.push_back ("AddAuxOutputStem(" + name + ")");
    }
    expected.insert (expected.end(), { "GetNumMainInputChannels", "GetNumMainOutputChannels", "GetAuxOutputStemsChannelTotal",
                                       "CPluginControl_OnOff(bypa, Master Bypass\nMastrByp\nMByp\nByp, off, automatable, "
                                       "library texts)",
                                       "AddControl(1)", "DefineMasterBypassControlIndex(1)" });
    // One control per processor parameter, numbered 2 to 25 after the bypass at 1.
    for (int n = 2; n <= 25; ++n)
        expected.push_back ("AddControl(" + std::to_string (n) + ")");
    expected.insert (expected.end(), { "LogInMIDI", "GetProcessType", "GetProcessTypeName(63)", "DigiExt#7187",
                                       "CEffectMIDIOtherBufferedNode(8192, 0, cantorel2)", "Initialize(65535, true)",
                                       "CMIDITransport" });
    // Whole-vector equality: an extra, missing or reordered call fails.
    EXPECT_EQ (RtasStandIn::calls(), expected);
}

TEST_F (RealProcessorSetUp, ProcessorKeepsItsTenOutputsAndHostParametersBecomeControls)
{
    // Set before the set-up, which must keep this rate and block size.
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    process->EffectInit();

    // No input bus to give two inputs to: it stays without, and its one output bus keeps the ten
    // channels that the stems and the main pair make.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 10);
    EXPECT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::discreteChannels (10));
    EXPECT_TRUE (processor->checkBusesLayoutSupported (processor->getBusesLayout()));
    EXPECT_EQ (processor->getSampleRate(), 44100.0);
    EXPECT_EQ (processor->getBlockSize(), 512);

    // The bypass plus the processor's 24 parameters.
    ASSERT_EQ (process->GetNumControls(), 25);
    for (int j = 0; j < 24; ++j)
    {
        // Control j + 2 wraps parameter j and carries the name the processor gives it at up to 100
        // characters.
        const auto* control = dynamic_cast<const JucePlugInProcess::JucePluginControl*> (process->GetControl (j + 2));
        ASSERT_NE (control, nullptr) << j;
        EXPECT_EQ (control->getParameterIndex(), j);
        EXPECT_EQ (control->GetNames(), processor->getParameters()[j]->getName (100).toStdString()) << j;
    }
    EXPECT_EQ (process->GetControl (2)->GetNames(), "Voice 1-Gain");
    EXPECT_EQ (process->GetControl (8)->GetNames(), "Voice 2-Gain");
    EXPECT_EQ (process->GetControl (25)->GetNames(), "Voice 4-Shape");
    // The set-up installs the process as the processor's play head.
    EXPECT_EQ (processor->getPlayHead(), process.get());
}

TEST_F (RealProcessorSetUp, RendersAllTenChannelsAndKeepsItsState)
{
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    process->EffectInit();

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    // The serialised state is byte-identical before and after the set-up.
    EXPECT_EQ (before, after);

    constexpr int blockSize = 512;
    // Falls back to 44100 Hz if the processor reports no rate, since this test never sets one.
    processor->prepareToPlay (processor->getSampleRate() > 0 ? processor->getSampleRate() : 44100.0, blockSize);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    ASSERT_EQ (buffer.getNumChannels(), 10);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.75f, blockSize);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // No material: every channel written, and silent.
    for (int ch = 0; ch < 10; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "channel " << ch + 1 << ", sample " << i;
}
