/*
 * Tests how the processor follows a host play head and routes MIDI. A fake play head sets the
 * host's time, play state and tempo before each block. Each test then checks what reaches the
 * transport, the mixer manager, the MIDI input collector and the MIDI handed back to the host.
 * Later tests cover the arrangement length rule, the processor's fixed identity and default mixer,
 * and the instance hooks. Stops requested on the audio thread take effect only after the message
 * loop runs, so those tests pump it.
 */
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One block of 441 samples at this rate lasts exactly 0.01 s, which the position checks below rely
// on.
constexpr double rate = 44100.0;
constexpr int blockSize = 441;

// Each test gets a fresh processor prepared at 44.1 kHz, with the fake head attached and one voice
// on track 0.
struct Fixture : public ::testing::Test
{
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    // Ten channels, matching the processor's output count checked in ProcessorIdentity.
    juce::AudioBuffer<float> buffer { 10, blockSize };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        // The rate and block size are set before the play head is attached and before material is
        // added.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&head);
        // Material to play, so that the transport's position moves as it plays.
        processor.getMixerManager().getCurrentMixer()->addSourceToTrack (new testsupport::TestVoice (60.0, rate), 0, false, true);
    }

    // Members are destroyed in reverse order, so head goes before processor; detaching first keeps
    // the processor from holding a pointer to a destroyed head.
    void TearDown() override { processor.setPlayHead (nullptr); }

    // One block at the host's time; returns the MIDI handed back to the host.
    std::vector<juce::MidiMessage> block (double seconds, bool playing, const juce::MidiBuffer& input = {})
    {
        // The fake head reports these values for the next block only, until they are set again.
        head.seconds = seconds;
        head.playing = playing;
        // Input is copied into midi because processBlock replaces the buffer's contents with the
        // MIDI sent to the host.
        midi = input;
        processor.processBlock (buffer, midi);
        std::vector<juce::MidiMessage> out;
        // Each returned message carries its sample offset within the block as its timestamp, not a
        // time in seconds.
        for (const auto meta : midi)
        {
            out.push_back (meta.getMessage());
            out.back().setTimeStamp (meta.samplePosition);
        }
        return out;
    }

    // Controller 123 is the MIDI all-notes-off message. Every one found must be on channel 1 at
    // sample 0, so a misplaced one fails the test even if the count is right.
    static int countAllNotesOff (const std::vector<juce::MidiMessage>& out)
    {
        int count = 0;
        for (const auto& m : out)
            if (m.isControllerOfType (123))
            {
                EXPECT_EQ (m.getChannel(), 1);
                EXPECT_EQ (m.getTimeStamp(), 0.0);
                ++count;
            }
        return count;
    }

    CtvrJLoopableTransportSource& transport() { return processor.getTransport(); }
};

using ProcessorHostFollowing = Fixture;
} // namespace

// The host stays stopped throughout, so each time is compared against 1.0.
TEST_F (ProcessorHostFollowing, FirstBlockIsAJumpAndSmallDifferencesAreNot)
{
    auto out = block (1.0, false);
    EXPECT_EQ (countAllNotesOff (out), 1) << "the first block always counts as a jump";
    EXPECT_DOUBLE_EQ (transport().getCurrentPosition(), 1.0);

    EXPECT_EQ (countAllNotesOff (block (1.001, false)), 0) << "0.001 s is no jump";
    EXPECT_DOUBLE_EQ (transport().getCurrentPosition(), 1.0);

    EXPECT_EQ (countAllNotesOff (block (1.0011, false)), 1) << "0.0011 s is one";
    // The transport is positioned in whole samples, so it may miss 1.0011 by up to one sample
    // (about 22.7 microseconds).
    EXPECT_NEAR (transport().getCurrentPosition(), 1.0011, 1.0 / rate);
}

TEST_F (ProcessorHostFollowing, HostStartAndStop)
{
    block (5.0, false);
    ASSERT_FALSE (transport().isPlaying());

    // Start: all-notes-off and the transport runs from the host's position.
    auto out = block (5.0, true);
    EXPECT_EQ (countAllNotesOff (out), 1);
    EXPECT_TRUE (transport().isPlaying());

    // The next block where the host is expected: no jump, no message.
    const double next = transport().getCurrentPosition();
    // One block past the start: 5.0 + 441 / 44100 = 5.01 s.
    EXPECT_NEAR (next, 5.0 + (double) blockSize / rate, 1e-9);
    EXPECT_EQ (countAllNotesOff (block (next, true)), 0);

    // Stop: all-notes-off now, the transport stops later on the message thread.
    const double stoppedAt = transport().getCurrentPosition();
    out = block (stoppedAt, false);
    EXPECT_EQ (countAllNotesOff (out), 1);
    // The stop is posted rather than applied in the audio callback, so the transport still reports
    // playing here.
    EXPECT_TRUE (transport().isPlaying()) << "the block in hand still plays";
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! transport().isPlaying(); }));
}

// The host stops and jumps in the same block. The test expects the transport to play that block
// out and then stay put.
TEST_F (ProcessorHostFollowing, JumpWhileStoppingLeavesTheTransportWhereItIs)
{
    block (2.0, false);
    block (2.0, true);
    const double playedTo = transport().getCurrentPosition();

    // The host stops and its position jumps back in the same block.
    const auto out = block (0.5, false);
    EXPECT_GE (countAllNotesOff (out), 1);
    // The transport ends up one block (0.01 s) past where it had played to, not at the host's 0.5
    // s.
    EXPECT_NEAR (transport().getCurrentPosition(), playedTo + (double) blockSize / rate, 1e-9);
}

// With host following off, the processor neither sends all-notes-off nor moves, starts or stops
// the transport.
TEST_F (ProcessorHostFollowing, NotFollowingTheHost)
{
    processor.setFollowHost (0);
    EXPECT_TRUE (block (3.0, false).empty());
    EXPECT_DOUBLE_EQ (transport().getCurrentPosition(), 0.0) << "a jump only updates the expected time";

    EXPECT_TRUE (block (3.0, true).empty());
    EXPECT_FALSE (transport().isPlaying());

    transport().start (false);
    EXPECT_TRUE (block (3.5, false).empty());
    // Posted messages are drained first, so a stop posted by the processor would already have run
    // before the check.
    ASSERT_TRUE (testsupport::drainPostedMessages());
    EXPECT_TRUE (transport().isPlaying()) << "a host stop does not stop it";
    transport().stop (false);
}

// With no play head, a block leaves the transport stopped at 0 and the host tempo at 120.
TEST_F (ProcessorHostFollowing, NoPlayHeadRunsOnDefaults)
{
    processor.setPlayHead (nullptr);
    midi.clear();
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (transport().isPlaying());
    EXPECT_DOUBLE_EQ (transport().getCurrentPosition(), 0.0);
    EXPECT_FLOAT_EQ (processor.getMixerManager().getHostTempo(), 120.0f);
}

TEST_F (ProcessorHostFollowing, TempoInRangeIsPassedOnOnce)
{
    auto& manager = processor.getMixerManager();
    const struct
    {
        double bpm;
        float expected;
    } cases[] = { { 399.9, 399.9f }, { 400.0, 399.9f }, { 0.0, 399.9f }, { -20.0, 399.9f }, { 90.0, 90.0f } };

    // t never changes, so only the tempo differs between blocks.
    double t = 0.0;
    for (const auto& c : cases)
    {
        head.bpm = c.bpm;
        block (t, false);
        EXPECT_FLOAT_EQ (manager.getHostTempo(), c.expected) << c.bpm;
    }

    // The same tempo again is not handed on: a value set elsewhere survives.
    manager.setHostTempo (60.0f);
    head.bpm = 90.0;
    block (t, false);
    EXPECT_FLOAT_EQ (manager.getHostTempo(), 60.0f);
}

TEST_F (ProcessorHostFollowing, HostMidiGoesToTheInputCollectorNeverToTheOutput)
{
    // This puts the transport at 2.5 s, so both notes below are stamped 2.5 * 44100 = 110250
    // whatever their sample offsets (10 and 200).
    block (2.5, false);

    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 10);
    input.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 200);

    // Host MIDI is never echoed back to the host, in either mode.
    EXPECT_TRUE (block (2.5, false, input).empty());
    std::vector<CtvrJTimedMidiCollector::TimedEvent> drained;
    processor.getMidiInputCollector().drainAll (drained);
    std::vector<juce::int64> positions;
    for (const auto& e : drained)
        positions.push_back (e.position);
    // Stamped with the transport position, not their place in the block.
    EXPECT_EQ (positions, (std::vector<juce::int64> { (juce::int64) (2.5 * rate), (juce::int64) (2.5 * rate) }));

    // In trigger mode the notes are offered as snapshot triggers instead of being collected.
    processor.setMidiTriggerMode (1);
    EXPECT_TRUE (block (2.5, false, input).empty());
    EXPECT_EQ (processor.getMidiInputCollector().getNumEvents(), 0) << "trigger mode keeps MIDI from the collector";
}

// Each case goes through both modes. In collector mode a passing event is collected once; in
// trigger mode nothing is collected, and only a passing note-on starts the transport.
TEST_F (ProcessorHostFollowing, MalformedHostMidiIsDroppedAtTheInput)
{
    // Bytes as a host's MIDI port may hand them over; the first byte must be a status, the
    // others data below 128, as many as the status asks for.
    const struct
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        bool passes;
    } cases[] = {
        { "note-on", { 0x90, 60, 100 }, true },
        { "note-off", { 0x83, 60, 0 }, true },
        { "pitch wheel", { 0xe0, 0x00, 0x40 }, true },
        { "program change", { 0xc0, 5 }, true },
        { "clock", { 0xf8 }, true },
        { "system exclusive", { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 }, true },
        { "note number above 127", { 0x90, 0xc8, 100 }, false },
        { "velocity above 127", { 0x90, 60, 0xc8 }, false },
        { "both above 127", { 0x80, 0xff, 0x80 }, false },
        { "controller value above 127", { 0xb0, 7, 0x90 }, false },
        { "note-on one byte short", { 0x90, 60 }, false },
        { "system exclusive without its end", { 0xf0, 0x7e, 0x7f }, false },
        { "system exclusive with a status inside", { 0xf0, 0x7e, 0x90, 0xf7 }, false },
    };

    // The transport is placed at 1.0 s once, so later blocks at the same time are not jumps.
    block (1.0, false);
    for (const bool triggerMode : { false, true })
    {
        processor.setMidiTriggerMode (triggerMode ? 1 : 0);
        // Note 60 recalls snapshot 1, whose mixer is the arrangement's only one: a trigger that
        // gets through starts the transport.
        processor.getSnapshotManager().addSnapshot();
        // The new snapshot is index 1 on each pass, because it is removed again at the end of the
        // loop body.
        processor.getSnapshotManager().setMidiNoteForSnapshot (1, 60);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (triggerMode ? ", trigger mode" : ""));
            // The transport is stopped before each case, so a running transport can only come from
            // that case's trigger.
            transport().stop (false);
            juce::MidiBuffer input;
            input.addEvent (c.bytes.data(), (int) c.bytes.size(), 0);
            // The buffer must hold every case, including malformed ones, so that rejection is
            // tested at the processor's input and not in the buffer.
            ASSERT_EQ (input.getNumEvents(), 1);

            block (1.0, false, input);
            std::vector<CtvrJTimedMidiCollector::TimedEvent> drained;
            processor.getMidiInputCollector().drainAll (drained);
            if (triggerMode)
            {
                EXPECT_TRUE (drained.empty());
                // A status byte whose high nibble is 0x90 is a note-on; only those that pass are
                // expected to start the transport.
                const bool triggers = c.passes && (c.bytes[0] & 0xf0) == 0x90;
                EXPECT_EQ (transport().isPlaying(), triggers);
            }
            else
            {
                EXPECT_EQ (drained.size(), c.passes ? 1u : 0u);
            }
        }
        processor.getSnapshotManager().removeSnapshot (1);
    }
}

// A voice on track 3 has its notes sent to the host on channel 4, the track index plus one.
TEST_F (ProcessorHostFollowing, VoiceNotesReachTheHostAndAreReleasedOnTheirChannel)
{
    auto* mixer = processor.getMixerManager().getCurrentMixer();
    auto* voice = new testsupport::TestVoice();
    mixer->addSourceToTrack (voice, 3, false, true);
    ASSERT_EQ (mixer->getTrackOfSource (voice), 3);

    block (1.0, false);
    auto& collector = processor.getMidiOutputCollector();
    auto note = juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100);
    // The collector takes times in seconds: 100 samples after the 1.0 s block start, so the note
    // appears at sample offset 100.
    note.setTimeStamp (1.0 + 100.0 / rate);
    collector.handleMidiMessage (note, voice);

    auto out = block (1.0, true);
    bool sent = false;
    for (const auto& m : out)
        if (m.isNoteOn())
        {
            sent = true;
            EXPECT_EQ (m.getChannel(), 4);
            EXPECT_EQ (m.getTimeStamp(), 100.0);
        }
    EXPECT_TRUE (sent);

    // A jump releases it on channel 1 and on channel 4.
    out = block (7.0, true);
    int offOn1 = 0, offOn4 = 0;
    for (const auto& m : out)
        if (m.isNoteOff() && m.getNoteNumber() == 64)
        {
            offOn1 += m.getChannel() == 1 ? 1 : 0;
            offOn4 += m.getChannel() == 4 ? 1 : 0;
        }
    EXPECT_EQ (offOn1, 1);
    EXPECT_EQ (offOn4, 1);
    // The transport is left running by this test, so it is stopped here.
    transport().stop (false);
}

TEST (ProcessorArrangement, LengthInThirtySecondSteps)
{
    // The cases fit the next 30 s step strictly above the material (45 and 47 give 60, 60 gives
    // 90, 150 gives 180), with no material giving 120.
    const struct
    {
        double material, length;
    } cases[] = { { 45.0, 60.0 }, { 47.0, 60.0 }, { 60.0, 90.0 }, { 0.0, 120.0 }, { 150.0, 180.0 } };
    for (const auto& c : cases)
        EXPECT_EQ (CtvrJCantorelAudioProcessor::arrangementLengthFor (c.material), c.length) << c.material;
}

TEST (ProcessorArrangement, FollowsTheMaterialOfTheCurrentMixer)
{
    CtvrJCantorelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    auto* mixer = processor.getMixerManager().getCurrentMixer();
    // 47 s of material on track 2 should give a 60 s arrangement.
    mixer->addSourceToTrack (new testsupport::TestVoice (47.0, rate), 2, false, true);
    // The timer notices the sample rate and has the mixer manager announce a change.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor.getArrangementLength() == 60.0; }, 3000));
}

TEST (ProcessorIdentity, NameChannelsAndDefaultMixer)
{
    CtvrJCantorelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "cantorel2");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    // Ten outputs and no audio inputs. The processor both takes and sends MIDI.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 10);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());

    auto* mixer = processor.getMixerManager().getCurrentMixer();
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (processor.getMixerManager().getNumMixers(), 1);
    EXPECT_EQ (mixer->getNumTracks(), 4);
    EXPECT_TRUE (mixer->isMultiTrackOutputEnabled());
    EXPECT_EQ (mixer->getTrackColour (1), juce::Colour ((juce::uint8) 238, (juce::uint8) 55, (juce::uint8) 50));
    // The default mixer reports its voices' notes to the processor's MIDI output collector, which
    // feeds the MIDI sent to the host.
    EXPECT_EQ (mixer->getMidiListener(), &processor.getMidiOutputCollector());
}

namespace
{
// Shared counters for the hooks, reset at the start of the test.
int added = 0, removed = 0;
void countAdded() { ++added; }
void countRemoved() { ++removed; }
} // namespace

TEST (ProcessorIdentity, InstanceHooksPairUp)
{
    added = removed = 0;
    // The hooks are read when a processor is constructed. Clearing them afterwards keeps second
    // from counting, and first still reports its removal on destruction.
    CtvrJCantorelAudioProcessor::setInstanceHooks (&countAdded, &countRemoved);
    {
        CtvrJCantorelAudioProcessor first;
        CtvrJCantorelAudioProcessor::setInstanceHooks (nullptr, nullptr);
        CtvrJCantorelAudioProcessor second;
        EXPECT_EQ (added, 1);
    }
    EXPECT_EQ (removed, 1) << "each processor undoes what its own construction did";
}
