// The effect set-up against our stand-in of the RTAS plug-in library, with a small test
// processor: stems, processor configuration, controls, MIDI, replacement of what a process
// already held, and errors of the library passing through.
#include "RtasTestSupport.h"

#include "hosts/rtas/JucePluginControl.h"
#include "platform/rtas/CAOSInfo.h"
#include "platform/rtas/CPluginControl_OnOff.h"
#include "platform/rtas/RtasLibraryError.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

using rtastest::ListeningProcess;
using rtastest::TwoOrTenOutputProcessor;

namespace
{
// Each test builds its own TwoOrTenOutputProcessor with a chosen parameter count, owned by a
// ListeningProcess; processor stays valid only while process lives.
class EffectSetUp : public ::testing::Test
{
protected:
    void SetUp() override { RtasStandIn::reset(); }

    void TearDown() override
    {
        process.reset();
        RtasStandIn::reset();
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }

    // Knobs that affect the process type must be set before.
    void makeProcess (int numParameters)
    {
        auto owned = std::make_unique<TwoOrTenOutputProcessor> (numParameters);
        // Raw pointer kept before ownership moves into the process.
        processor = owned.get();
        process = std::make_unique<ListeningProcess> (std::move (owned));
    }

    std::unique_ptr<ListeningProcess> process;
    TwoOrTenOutputProcessor* processor = nullptr;
};
} // namespace

TEST_F (EffectSetUp, FourStereoStemsComeFirstAndTheProcessorGetsTheirChannels)
{
    makeProcess (2);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    process->EffectInit();
    const auto calls = RtasStandIn::calls();

    // Stems take channels 3 to 10 in pairs after the main pair at 1-2; each is format 1, value 1
    // and two channels wide.
    const struct
    {
        const char* name;
        std::int32_t firstChannel;
    } expected[] = { { "Out 3-4", 3 }, { "Out 5-6", 5 }, { "Out 7-8", 7 }, { "Out 9-10", 9 } };
    ASSERT_EQ (process->GetNumAuxOutputStems(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto* stem = process->GetAuxOutputStem (i);
        EXPECT_STREQ (stem->GetName(), expected[i].name);
        EXPECT_EQ (stem->GetStemFormat(), 1);
        EXPECT_EQ (stem->GetFirstChannel(), expected[i].firstChannel);
        EXPECT_EQ (stem->GetValue(), 1);
        EXPECT_EQ (stem->GetNumChannels(), 2);
    }
    // 4 stems × 2 channels = 8.
    EXPECT_EQ (process->GetAuxOutputStemsChannelTotal(), 8);

    // Main inputs, main outputs plus the stems' eight; the processor's own rate and block size.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 10);
    EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::discreteChannels (10));
    EXPECT_EQ (processor->getSampleRate(), 48000.0);
    EXPECT_EQ (processor->getBlockSize(), 256);

    // Every stem was announced before the processor heard of its new channels, and it heard once.
    const auto configured = rtastest::firstCall (calls, "processor channels");
    // The bound check makes sure the entry exists before it is indexed.
    ASSERT_LT (configured, calls.size());
    EXPECT_EQ (calls[configured], "processor channels 2/10");
    EXPECT_EQ (rtastest::countCalls (calls, "processor channels"), 1);
    EXPECT_EQ (rtastest::countCalls (calls, "AddAuxOutputStem("), 4);
    // rfind (prefix, 0) == 0 is a starts-with test; no control may come before the processor's
    // configuration.
    for (std::size_t i = 0; i < configured; ++i)
        EXPECT_NE (calls[i].rfind ("AddControl", 0), 0u) << "a control before the processor was configured";
    EXPECT_LT (rtastest::firstCall (calls, "AddAuxOutputStem(Out 9-10)"), configured);
}

TEST_F (EffectSetUp, MasterBypassIsControlOneAndParametersFollowInOrder)
{
    // Zero, one and many parameters; the bypass is control 1 in each case, so the count is
    // numParameters + 1.
    for (const int numParameters : { 0, 1, 24 })
    {
        SCOPED_TRACE (numParameters);
        makeProcess (numParameters);
        process->EffectInit();

        ASSERT_EQ (process->GetNumControls(), numParameters + 1);
        // Controls are numbered from 1 here, so GetControl (1) is the bypass.
        const auto* bypass = dynamic_cast<const CPluginControl_OnOff*> (process->GetControl (1));
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (rtasFourCharCodeText (bypass->GetID()), "bypa");
        EXPECT_EQ (bypass->GetNames(), "Master Bypass\nMastrByp\nMByp\nByp");
        EXPECT_FALSE (bypass->GetDefaultOn());
        EXPECT_TRUE (bypass->IsAutomatable());
        // The bypass uses the library's texts, as the "library texts" entry in the real-processor
        // call log shows.
        EXPECT_FALSE (bypass->HasOwnTexts());
        EXPECT_EQ (process->GetMasterBypassControlIndex(), 1);

        for (int j = 0; j < numParameters; ++j)
        {
            // Parameter j is control j + 2; e.g. with 24 parameters, parameter 23 is control 25.
            const auto* control = dynamic_cast<const JucePlugInProcess::JucePluginControl*> (process->GetControl (j + 2));
            ASSERT_NE (control, nullptr) << j;
            EXPECT_EQ (&control->getProcessor(), processor);
            EXPECT_EQ (control->getParameterIndex(), j);
            EXPECT_EQ (control->GetNames(), "p" + std::to_string (j));
        }
        // Released, and the call record cleared, before the next count builds a fresh process.
        process.reset();
        RtasStandIn::clearCalls();
    }
}

TEST_F (EffectSetUp, ParameterCountIsAskedAgainBeforeEveryControl)
{
    makeProcess (2);
    // A parameter that appears while the controls are added still gets its control.
    RtasStandIn::knobs().afterControlAdded = [this] (std::int32_t number) {
        if (number == 3)
            processor->addNumberedParameter();
    };
    process->EffectInit();
    ASSERT_EQ (process->GetNumControls(), 4);
    const auto* last = dynamic_cast<const JucePlugInProcess::JucePluginControl*> (process->GetControl (4));
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getParameterIndex(), 2);
}

TEST_F (EffectSetUp, MidiNodeOnlyAfterALogInToAnEffectTypeTheRestAlways)
{
    // 63 + 7 = 70 characters; the node's name must be the first 63, matching the 63 passed to
    // GetProcessTypeName.
    const std::string seventy = std::string (63, 'n') + "1234567";
    // A node only when the MIDI log-in returns 0 and the process is of the effect type; any
    // non-zero result, positive or negative, or another type leaves it out.
    const struct
    {
        std::int32_t logIn;
        bool effectType;
        std::string typeName;
        bool node;
    } cases[] = {
        { 0, true, "cantorel2 stereo", true },
        { 0, true, seventy, true },
        { 1, true, "cantorel2 stereo", false },
        { -20000, true, "cantorel2 stereo", false },
        { 0, false, "cantorel2 stereo", false },
        { 3, false, "cantorel2 stereo", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.logIn) + (c.effectType ? " effect " : " other ") + c.typeName);
        RtasStandIn::reset();
        // Knobs are set after the reset and before makeProcess, as the fixture requires.
        RtasStandIn::knobs().midiLogInResult = c.logIn;
        RtasStandIn::knobs().processTypeIsEffectType = c.effectType;
        RtasStandIn::knobs().processTypeName = c.typeName;
        makeProcess (1);
        process->EffectInit();
        const auto calls = RtasStandIn::calls();

        EXPECT_EQ (rtastest::countCalls (calls, "LogInMIDI"), 1);
        auto* node = process->getMidiInputNode();
        if (c.node)
        {
            ASSERT_NE (node, nullptr);
            EXPECT_EQ (node->GetMIDIWorld(), &process->GetMIDIWorld());
            EXPECT_EQ (node->GetBufferSize(), 8192);
            EXPECT_EQ (node->GetNodeKind(), 0);
            // substr (0, 63) leaves short names whole and cuts the 70-character one to 63.
            EXPECT_EQ (node->GetName(), c.typeName.substr (0, 63));
            EXPECT_EQ (node->GetReceiveBuffer(), process->getMidiReceiveBuffer());
            EXPECT_TRUE (node->IsInitialized());
            // 0xffff is the 65535 passed to Initialize.
            EXPECT_EQ (node->GetChannelMask(), 0xffff);
            EXPECT_TRUE (node->IsEnabled());
            EXPECT_EQ (rtastest::countCalls (calls, "GetProcessTypeName(63)"), 1);
            // The type name is fetched before the DigiExt#7187 call.
            EXPECT_LT (rtastest::firstCall (calls, "GetProcessTypeName"), rtastest::firstCall (calls, "DigiExt#7187"));
        }
        else
        {
            EXPECT_EQ (node, nullptr);
            EXPECT_EQ (rtastest::countCalls (calls, "CEffectMIDIOtherBufferedNode("), 0);
        }

        // Transport, play head and listener are set up in every case, with or without a node.
        ASSERT_NE (process->getMidiTransport(), nullptr);
        EXPECT_EQ (&process->getMidiTransport()->GetMIDIWorld(), &process->GetMIDIWorld());
        EXPECT_EQ (processor->getPlayHead(), process.get());
        // No position is known before any processing.
        EXPECT_FALSE (process->getPosition().hasValue());
        const int heard = process->changesHeard;
        // updateHostDisplay notifies the processor's listeners; one more change heard shows the
        // process is registered as one of them.
        processor->updateHostDisplay();
        EXPECT_EQ (process->changesHeard, heard + 1) << "the process is not one of the processor's listeners";
        // 2048 bytes of events fit without the buffer growing: one event of 4 + 2 + 2042 bytes.
        auto& events = process->getMidiEventBuffer();
        const auto* storage = events.data.getRawDataPointer();
        EXPECT_NE (storage, nullptr);
        const std::vector<juce::uint8> sysex (2040, 0x11);
        // createSysExMessage adds the F0 and F7 framing bytes, so the 2040 data bytes become the
        // 2042 of the comment above.
        events.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 0);
        EXPECT_EQ (events.data.size(), 2048);
        // An unchanged pointer shows the storage was reserved in advance rather than grown by this
        // event.
        EXPECT_EQ (events.data.getRawDataPointer(), storage);
        process.reset();
    }
}

TEST_F (EffectSetUp, ASecondSetUpReplacesTheTransportAndOnSuccessTheNode)
{
    // Live-instance counts are compared with these, so objects left over from other tests do not
    // matter.
    const auto nodesBefore = CEffectMIDIOtherBufferedNode::LiveInstances();
    const auto transportsBefore = CMIDITransport::LiveInstances();
    const struct
    {
        std::int32_t logIn;
        bool newNode;
    } cases[] = { { 0, true }, { 1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logIn);
        RtasStandIn::reset();
        makeProcess (0);
        process->EffectInit();
        auto* firstNode = process->getMidiInputNode();
        ASSERT_NE (firstNode, nullptr);
        ASSERT_NE (process->getMidiTransport(), nullptr);

        // Only the second set-up sees this log-in result.
        RtasStandIn::knobs().midiLogInResult = c.logIn;
        RtasStandIn::clearCalls();
        process->EffectInit();
        const auto calls = RtasStandIn::calls();

        // The new transport is built, then the old one goes; the same for the node on success.
        const auto built = rtastest::firstCall (calls, "CMIDITransport");
        const auto deleted = rtastest::firstCall (calls, "~CMIDITransport");
        EXPECT_LT (built, deleted);
        EXPECT_LT (deleted, calls.size());
        // Only one transport is live afterwards: the old one was deleted, not leaked.
        EXPECT_EQ (CMIDITransport::LiveInstances() - transportsBefore, 1);
        if (c.newNode)
        {
            EXPECT_LT (rtastest::firstCall (calls, "CEffectMIDIOtherBufferedNode("),
                       rtastest::firstCall (calls, "~CEffectMIDIOtherBufferedNode"));
            EXPECT_EQ (rtastest::countCalls (calls, "~CEffectMIDIOtherBufferedNode"), 1);
        }
        else
        {
            // On a failed log-in the first node stays, still initialised, and no node is built or
            // deleted.
            EXPECT_EQ (process->getMidiInputNode(), firstNode);
            EXPECT_TRUE (firstNode->IsInitialized());
            EXPECT_EQ (rtastest::countCalls (calls, "CEffectMIDIOtherBufferedNode("), 0);
            EXPECT_EQ (rtastest::countCalls (calls, "~CEffectMIDIOtherBufferedNode"), 0);
        }
        EXPECT_NE (process->getMidiInputNode(), nullptr);
        // Exactly one node is live in both cases.
        EXPECT_EQ (CEffectMIDIOtherBufferedNode::LiveInstances() - nodesBefore, 1);

        process.reset();
        // Destroying the process releases both the node and the transport.
        EXPECT_EQ (CEffectMIDIOtherBufferedNode::LiveInstances(), nodesBefore);
        EXPECT_EQ (CMIDITransport::LiveInstances(), transportsBefore);
    }
}

TEST_F (EffectSetUp, LibraryErrorsPassOutAndKeepWhatWasAddedBefore)
{
    const auto stemsBefore = CAOSInfo::LiveInstances();
    const auto controlsBefore = CPluginControl::LiveInstances();

    // Refused at the fifth control: bypass and parameters 0-2 stay, the fourth parameter's
    // control is released, nothing after the controls runs.
    RtasStandIn::knobs().failAtControl = 5;
    makeProcess (24);
    EXPECT_THROW (process->EffectInit(), RtasLibraryError);
    EXPECT_EQ (process->GetNumControls(), 4);
    // The refused fifth control is not left live; only the four the process holds are.
    EXPECT_EQ (CPluginControl::LiveInstances() - controlsBefore, 4);
    // Stems and processor configuration come before the controls, so they are complete; play head
    // and transport come after, so they are absent.
    EXPECT_EQ (process->GetNumAuxOutputStems(), 4);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 10);
    EXPECT_EQ (processor->getPlayHead(), nullptr);
    EXPECT_EQ (process->getMidiTransport(), nullptr);
    EXPECT_EQ (rtastest::countCalls (RtasStandIn::calls(), "LogInMIDI"), 0);
    process.reset();
    // Destroying the process releases every control and stem it held.
    EXPECT_EQ (CPluginControl::LiveInstances(), controlsBefore);
    EXPECT_EQ (CAOSInfo::LiveInstances(), stemsBefore);

    // Refused at the third stem: two stems stay, the third record is released, the processor
    // is not configured and no control exists.
    RtasStandIn::reset();
    // Stems come first, so failing at the third leaves only "Out 3-4" and "Out 5-6", and the
    // processor keeps its two outputs.
    RtasStandIn::knobs().failAtStem = 3;
    makeProcess (24);
    EXPECT_THROW (process->EffectInit(), RtasLibraryError);
    ASSERT_EQ (process->GetNumAuxOutputStems(), 2);
    EXPECT_STREQ (process->GetAuxOutputStem (1)->GetName(), "Out 5-6");
    EXPECT_EQ (CAOSInfo::LiveInstances() - stemsBefore, 2);
    EXPECT_EQ (process->GetNumControls(), 0);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    process.reset();
    EXPECT_EQ (CAOSInfo::LiveInstances(), stemsBefore);
}

TEST_F (EffectSetUp, ProcessLetsGoOfTheProcessorBeforeItGoes)
{
    makeProcess (1);
    process->EffectInit();
    ASSERT_EQ (processor->getPlayHead(), process.get());
    // The processor is given this variable to fill when it is destroyed; seeding it with the
    // process's own address makes an unchanged value fail.
    juce::AudioPlayHead* playHeadAtDestruction = process.get();
    processor->playHeadAtDestruction = &playHeadAtDestruction;
    process.reset();
    EXPECT_EQ (playHeadAtDestruction, nullptr);
}
