// The processor in MIDI trigger mode: incoming notes switch snapshots within the block they arrive
// in, the pitch wheel transposes what plays, and none of it allocates, prepares or releases on the
// audio thread. Measured on the rendered output, pitches by an outside tracker.
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/core/Signals.h"
#include "support/engine/AllocationCounter.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/engine/TestVoice.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/PitchTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

using testsupport::medianPitch;
using testsupport::trackPitches;

float peak (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float m = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        m = std::max (m, buffer.getMagnitude (ch, from, to - from));
    return m;
}

// JUCE's message queue takes memory for a message posted while it is empty, or full beyond its last
// growth. Posted messages are counted apart (the trigger posts its update for the message thread):
// a block is counted after draining the queue, with one message waiting in it.
struct PendingMessage : public juce::AsyncUpdater
{
    PendingMessage() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override {}
};

// The processor in trigger mode, not following the host, with an empty arrangement and a second
// mixer (snapshot 1) added after the host prepared it.
struct TriggerProcessor
{
    CtvrJCantorelAudioProcessor processor;
    CtvrJMixerManager& mixers = processor.getMixerManager();
    CtvrJSnapshotManager& snapshots = processor.getSnapshotManager();
    CtvrJLoopableTransportSource& transport = processor.getTransport();
    CtvrJPositionableMixerAudioSource* arrangement = mixers.getMixer (0);
    CtvrJPositionableMixerAudioSource* snapshotMixer = nullptr;
    juce::AudioBuffer<float> buffer { 10, block };
    juce::MidiBuffer midi;

    TriggerProcessor()
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        processor.setFollowHost (0);
        processor.setMidiTriggerMode (1);
        midi.ensureSize (256);

        snapshotMixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        snapshotMixer->setMultiTrackOutputEnabled (true);
        snapshotMixer->ensureTrack (3);
        mixers.addMixer (snapshotMixer);
        snapshots.addSnapshot(); // selects it: the views' selection plays its mixer
        EXPECT_EQ (mixers.getCurrentMixerIndex(), 1);
        EXPECT_EQ (transport.getSource(), snapshotMixer);
        snapshots.selectSnapshot (0);
        EXPECT_EQ (mixers.getCurrentMixerIndex(), 0);
        EXPECT_EQ (transport.getSource(), arrangement);
    }

    void render (const juce::MidiMessage* message = nullptr)
    {
        midi.clear();
        if (message != nullptr)
            midi.addEvent (*message, 100);
        processor.processBlock (buffer, midi);
    }
};
} // namespace

TEST (SnapshotTriggerEndToEnd, NotesSwitchAndStopAndTheWheelTransposesBlockExactly)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("a3.wav");
    const double recordingSeconds = 3.0;
    // 220 Hz from the first sample on.
    ASSERT_TRUE (testsupport::writeAudioFile (
        wav, testsupport::noteSequence ({ { 57.0, 0.0, recordingSeconds - 0.05, 0.5 } }, rate, recordingSeconds), rate));

    TriggerProcessor p;
    auto* voice = new CtvrJPositionablePSOLASource (new CtvrJAudioFormatReaderProvider (wav), true, false, true,
                                                    std::make_unique<testsupport::SynchronousAnalysisRunner>());
    ASSERT_EQ (voice->getAnalysisState(), 1);
    p.snapshotMixer->addSourceToTrack (voice, 0, false, true);
    // Would the trigger prepare the mixer again, this voice would count it.
    auto* watcher = new testsupport::TestVoice (recordingSeconds, rate);
    watcher->level = 0.0f;
    p.snapshotMixer->addSourceToTrack (watcher, 1, false, true);
    const int preparedBefore = watcher->prepareCount;
    EXPECT_GE (preparedBefore, 1);
    p.snapshots.setMidiNoteForSnapshot (1, 60);
    p.snapshots.setMidiNoteForSnapshot (0, 62);
    EXPECT_TRUE (testsupport::drainPostedMessages());

    // The arrangement plays somewhere far on, silent.
    p.transport.setPosition (20.0);
    p.transport.start (false);
    p.render();
    EXPECT_EQ (peak (p.buffer, 0, block), 0.0f);

    std::vector<float> out;
    auto keep = [&] { out.insert (out.end(), p.buffer.getReadPointer (0), p.buffer.getReadPointer (0) + block); };

    // The note-on block already comes from the snapshot's mixer, from its start.
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    {
        const PendingMessage pending;
        testsupport::CountAllocations counting;
        p.render (&noteOn);
        EXPECT_EQ (counting.count(), 0) << "the trigger block";
    }
    keep();
    EXPECT_EQ (p.mixers.getCurrentMixerIndex(), 1);
    EXPECT_EQ (p.transport.getSource(), p.snapshotMixer);
    EXPECT_EQ (p.transport.getNextReadPosition(), block);
    EXPECT_GT (peak (p.buffer, 0, block), 0.05f);
    EXPECT_EQ (watcher->prepareCount, preparedBefore);
    EXPECT_EQ (p.arrangement->getSampleRate(), rate) << "the arrangement was released";

    // Then unbent, an octave down, an octave up: 0.6 s each.
    const int segment = (int) (0.6 * rate / block);
    const auto wheelDown = juce::MidiMessage::pitchWheel (1, 0);
    const auto wheelUp = juce::MidiMessage::pitchWheel (1, 16383);
    for (const juce::MidiMessage* event : { (const juce::MidiMessage*) nullptr, &wheelDown, &wheelUp })
    {
        for (int b = 0; b < segment; ++b)
        {
            p.render (b == 0 ? event : nullptr);
            keep();
        }
        EXPECT_TRUE (testsupport::drainPostedMessages());
    }

    // The note-off fades this block out over 256 samples; the next is silent.
    const auto noteOff = juce::MidiMessage::noteOff (1, 60);
    p.render (&noteOff);
    EXPECT_GT (peak (p.buffer, 0, 64), 0.05f);
    EXPECT_EQ (peak (p.buffer, 256, block), 0.0f);
    p.render();
    EXPECT_EQ (peak (p.buffer, 0, block), 0.0f);
    EXPECT_FALSE (p.transport.isPlaying());

    const juce::File rendered = folder.file ("triggered.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (rendered, out, rate));
    const auto pitches = trackPitches (rendered);
    ASSERT_FALSE (pitches.empty()) << "aubiopitch (aubio-tools) must be installed";
    const double s = segment * block / rate;
    const double start = block / rate;
    EXPECT_NEAR (medianPitch (pitches, start + 0.1, start + s - 0.1), 57.0, 0.2) << "220 Hz";
    EXPECT_NEAR (medianPitch (pitches, start + s + 0.1, start + 2 * s - 0.1), 45.0, 0.2) << "110 Hz";
    EXPECT_NEAR (medianPitch (pitches, start + 2 * s + 0.1, start + 3 * s - 0.1), 69.0, 0.2) << "440 Hz";

    // The post-trigger update told the processor what it plays already: nothing moved.
    EXPECT_EQ (p.transport.getSource(), p.snapshotMixer);
    EXPECT_EQ (p.snapshots.getSelectedSnapshotIndex(), 1);

    // A note mapped to the arrangement switches back, again without allocating or preparing.
    const auto back = juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    {
        const PendingMessage pending;
        testsupport::CountAllocations counting;
        p.render (&back);
        EXPECT_EQ (counting.count(), 0) << "the block switching back";
    }
    EXPECT_EQ (p.mixers.getCurrentMixerIndex(), 0);
    EXPECT_EQ (p.transport.getSource(), p.arrangement);
    EXPECT_TRUE (p.transport.isPlaying());
    EXPECT_EQ (p.snapshotMixer->getSampleRate(), rate) << "the snapshot's mixer was released";
    EXPECT_EQ (watcher->prepareCount, preparedBefore);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (p.transport.getSource(), p.arrangement);
    EXPECT_EQ (p.snapshots.getSelectedSnapshotIndex(), 0);
}

TEST (SnapshotTriggerEndToEnd, ASnapshotChosenInTheViewsPlaysItsMixer)
{
    TriggerProcessor p;
    p.transport.setPosition (4.0);
    p.transport.start (false);

    // Null and the current index change nothing.
    p.processor.snapshotSelected (nullptr);
    p.processor.snapshotSelected (p.snapshots.getSnapshot (0));
    EXPECT_EQ (p.mixers.getCurrentMixerIndex(), 0);
    EXPECT_TRUE (p.transport.isPlaying());
    EXPECT_NEAR (p.transport.getCurrentPosition(), 4.0, 1.0e-6);

    p.processor.snapshotSelected (p.snapshots.getSnapshot (1));
    EXPECT_EQ (p.mixers.getCurrentMixerIndex(), 1);
    EXPECT_EQ (p.transport.getSource(), p.snapshotMixer);
    EXPECT_FALSE (p.transport.isPlaying());
    EXPECT_EQ (p.transport.getNextReadPosition(), 0);
    // Both mixers stay ready for the trigger.
    EXPECT_EQ (p.arrangement->getSampleRate(), rate);
    EXPECT_EQ (p.snapshotMixer->getSampleRate(), rate);
}

TEST (SnapshotTriggerEndToEnd, TenOutputBlocksCrossingTheLoopEndAllocateNothing)
{
    TriggerProcessor p;
    auto* voice = new testsupport::TestVoice (10.0, rate);
    voice->slope = 1.0e-5;
    p.arrangement->addSourceToTrack (voice, 1, false, true);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    p.transport.setLoopStart (0.1);
    p.transport.setLoopEnd (0.2);
    p.transport.setLoopEnabled (true);
    p.transport.setPosition (0.0);
    p.transport.start (false);
    EXPECT_TRUE (testsupport::drainPostedMessages());

    int crossings = 0;
    {
        // The first block hands the mixers the host's tempo, which they announce by message.
        const PendingMessage pending;
        testsupport::CountAllocations counting;
        for (int b = 0; b < 60; ++b)
        {
            const auto before = p.transport.getNextReadPosition();
            p.render();
            crossings += p.transport.getNextReadPosition() < before + block ? 1 : 0;
        }
        EXPECT_EQ (counting.count(), 0);
    }
    EXPECT_GE (crossings, 4);
    // The voice's own pair carries the crossing too.
    EXPECT_GT (p.buffer.getMagnitude (4, 0, block), 0.4f);
}
