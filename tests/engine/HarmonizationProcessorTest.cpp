// The harmonization model inside the processor: host MIDI reaches the manager through the input
// collector and the message loop, and a disabled harmony voice leaves its output pair silent.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::RecordingHarmonyMainController;
using testsupport::RecordingSubController;
using testsupport::TestHarmonyVoice;

namespace
{
// The play head and the processor share this rate and block size, so block n starts at n * 512 /
// 44100 seconds; block 3, for example, starts at about 0.0348 s.
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// Collects every message the manager passes on to its MIDI listeners, so the checks below can wait
// for the three host notes and then inspect them.
struct MidiRecorder : public CtvrJMidiListener
{
    void handleMidiMessage (const juce::MidiMessage& message, void*) override { messages.push_back (message); }
    std::vector<juce::MidiMessage> messages;
};

// Returns the louder RMS of the two channels of a stereo pair, channels 2 * pair and 2 * pair + 1.
// Pair 1 is channels 2 and 3. These checks read track 0 at pair 1 and track 1 at pair 2.
double pairLevel (const juce::AudioBuffer<float>& b, int pair)
{
    return juce::jmax (b.getRMSLevel (2 * pair, 0, b.getNumSamples()), b.getRMSLevel (2 * pair + 1, 0, b.getNumSamples()));
}
} // namespace

TEST (HarmonizationInProcessor, HostNotesReachTheManagerAndADisabledVoiceFallsSilent)
{
    FakeVoiceAnalysis fake;
    // Places a mark every 200 samples over 88200 samples (2 s at 44100 Hz), each at pitch 60, so
    // both steady voices built from it sound throughout.
    fake.addMarks (0, 88200, 200, [] (int) { return 60.0f; });

    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    // The rate details are set and prepareToPlay runs before the play head is attached and before
    // any block is processed.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.setPlayHead (&head);

    auto& manager = processor.getHarmonizationManager();
    auto* arrangement = processor.getMixerManager().getMixer (0);
    auto* melody = TestHarmonyVoice::steady (fake);
    auto* harmony = TestHarmonyVoice::steady (fake);
    // The melody goes on track 0 and the harmony on track 1. Their outputs are measured at pairs 1
    // and 2 below.
    arrangement->addSourceToTrack (melody, 0, false, true);
    arrangement->addSourceToTrack (harmony, 1, false, true);
    auto* controller = new RecordingHarmonyMainController();
    manager.addMainController (controller);
    // The melody reaches the manager through the main controller and the harmony through the
    // sub-controller. Each voice is also given the manager directly.
    controller->setMelodySource (melody, false);
    melody->setHarmonizationManager (&manager);
    auto* sub = new RecordingSubController();
    controller->addSubController (sub);
    sub->addVoice (harmony);
    harmony->setHarmonizationManager (&manager);

    MidiRecorder resent;
    // The call is qualified so the recorder joins the MIDI broadcaster's listener list.
    manager.CtvrJMidiBroadcaster::addListener (&resent);

    // The buffer has every output channel of the processor, so pairs 1 and 2 exist to be measured.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    int block = 0;
    // Each call moves the host position on by one block and marks it playing. It then clears the
    // MIDI buffer, so the three notes below go into the first block only.
    auto play = [&]
    {
        head.seconds = (double) block++ * blockSize / rate;
        head.playing = true;
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
    };

    // Three host notes in one block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The three notes arrive on channels 1 and 2 with velocities 100, 80 and 60, at sample offsets
    // 0, 10 and 20.
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 80), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 60), 20);
    play();
    // The notes reach the manager only after the message loop has run, so this waits until three
    // rebroadcast messages have arrived or the helper's limit of 10000 passes.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return resent.messages.size() >= 3; }, 10000));
    EXPECT_TRUE (testsupport::drainPostedMessages());

    const auto& held = manager.getHeldNotes();
    // The held-note bit set must hold exactly these three note numbers and nothing else.
    EXPECT_TRUE (held[60] && held[64] && held[67]);
    EXPECT_EQ (held.countNumberOfSetBits(), 3);
    ASSERT_EQ (resent.messages.size(), 3u);
    for (auto& m : resent.messages)
    {
        EXPECT_TRUE (m.isNoteOn());
        // Every rebroadcast note comes out on channel 1 at velocity 127, whatever channel and
        // velocity it arrived with.
        EXPECT_EQ (m.getChannel(), 1);
        EXPECT_EQ (m.getVelocity(), 127);
    }
    // No region is in MIDI input mode: the main controller takes the chord at the play time.
    ASSERT_FALSE (controller->chordCalls.empty());
    EXPECT_EQ (controller->chordCalls.back().notes, held);
    // The chord's time lies between zero and the transport position reached after the first block.
    EXPECT_GE (controller->chordCalls.back().seconds, 0.0);
    EXPECT_LE (controller->chordCalls.back().seconds, processor.getTransport().getCurrentPosition());
    // The whole chord goes to the main controller, and the sub-controller receives no per-voice
    // calls.
    EXPECT_TRUE (sub->voiceCalls.empty());

    // Both voices sound; then the harmony voice is disabled and its pair falls silent at once.
    double melodyLevel = 0.0, harmonyLevel = 0.0;
    // Twenty blocks (about 0.23 s) are played, and the loudest level of each pair is kept.
    for (int b = 0; b < 20; ++b)
    {
        play();
        melodyLevel = juce::jmax (melodyLevel, pairLevel (buffer, 1));
        harmonyLevel = juce::jmax (harmonyLevel, pairLevel (buffer, 2));
    }
    ASSERT_GT (melodyLevel, 0.05);
    ASSERT_GT (harmonyLevel, 0.05);

    // Disabling takes effect from the very next block. Pair 2 must read exactly zero at once,
    // while the melody on pair 1 keeps sounding.
    harmony->setEnabled (false);
    for (int b = 0; b < 5; ++b)
    {
        play();
        EXPECT_EQ (pairLevel (buffer, 2), 0.0);
        EXPECT_GT (pairLevel (buffer, 1), 0.05);
    }

    EXPECT_TRUE (testsupport::drainPostedMessages());
    // The recorder and the play head are locals declared after the processor and are destroyed
    // before it. Detaching them first keeps the manager and the processor from holding pointers to
    // them.
    manager.CtvrJMidiBroadcaster::removeListener (&resent);
    processor.setPlayHead (nullptr);
    // The processor's destructor deletes the voices with their controllers still bound.
}
