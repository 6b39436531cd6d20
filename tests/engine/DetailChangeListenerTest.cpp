// The per-track detail listener the wiring builds: changes of "tune", "drift", "timing" and
// "shape" reach the PSOLA voices on its track of the current mixer, and the interface hears of
// every change afterwards.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::drainPostedMessages;
using testsupport::FakeVoiceAnalysis;
using testsupport::TestPSOLAVoice;

namespace
{
// Counts change messages. The fixture registers it on every track's detail listener, so the tests
// can see when and how often the interface is told.
struct ChangeCounter : public juce::ChangeListener
{
    // Runs only when a posted change message is delivered, so count rises only while the message
    // loop runs or pending messages are drained.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// At 48 kHz a mark every 200 samples; notes of 0.4 s from 1.0 s, moved by timing on a grid of
// 0.125 s (0.25 beats at 120 BPM).
TestPSOLAVoice* timedVoice (FakeVoiceAnalysis& fake)
{
    // 3 s at 48000 Hz is 144000 samples, which gives 720 marks 200 apart, all at pitch 60. Read as
    // mark indices, note bounds 240, 336 and 432 fall at 240 × 200 / 48000 = 1.0 s, 1.4 s and 1.8
    // s.
    fake.addMarks (0, 3 * 48000, 200, [] (int) { return 60.0f; });
    auto* voice = new TestPSOLAVoice (fake, 3.0, 48000.0);
    voice->addNote (0, 240, 60.0f);
    voice->addNote (240, 336, 62.0f);
    voice->addNote (336, 432, 64.0f);
    // Fixed sizes and a zero random offset keep the note onsets the same from run to run, so any
    // change in onsets comes from the timing setting alone.
    voice->setAllowResizing (false);
    voice->setRandomOffset (0.0);
    // At 120 BPM a beat lasts 0.5 s, so a unit of 0.25 beats gives the 0.125 s grid.
    voice->setTimeQuantizeUnit (0.25f);
    voice->setExternalTempoUnchecked (120.0f);
    return voice;
}

// Collects every note's start time in order, so two layouts compare element by element with vector
// equality.
std::vector<double> onsets (CtvrJPositionablePSOLASource& v)
{
    std::vector<double> result;
    for (int i = 0; i < v.getNumNotes(); ++i)
        result.push_back (v.getPitchObject (i)->getStartTime());
    return result;
}

// A processor whose current mixer holds two PSOLA voices and a plain voice on track 1 and a
// PSOLA voice on track 2; the interface counts the listeners' messages.
struct DetailFixture
{
    DetailFixture()
    {
        // Voices are added to the current mixer before the interface subscribes.
        auto& mixer = *processor.getMixerManager().getCurrentMixer();
        mixer.addSourceToTrack (a = timedVoice (fakeA), 1, false, true);
        mixer.addSourceToTrack (b = timedVoice (fakeB), 1, false, true);
        // A non-PSOLA voice shares track 1 with the two PSOLA voices, so the listener must apply
        // settings to the PSOLA voices while passing this one by.
        mixer.addSourceToTrack (new testsupport::TestVoice(), 1, false, true);
        mixer.addSourceToTrack (other = timedVoice (fakeOther), 2, false, true);
        // Drains the messages posted by the additions, so none of them reaches the counter that is
        // registered next.
        drainPostedMessages();
        // Subscribes to every track's listener, including tracks with no voice, which the last
        // test relies on for tracks 0 and 3.
        for (int t = 0; t < processor.getWiring().getNumTracks(); ++t)
            processor.getWiring().getDetailChangeListener (t)->addChangeListener (&ui);
    }
    // Unregisters in the destructor body, while ui still exists; members are destroyed only after
    // this body runs.
    ~DetailFixture()
    {
        for (int t = 0; t < processor.getWiring().getNumTracks(); ++t)
            processor.getWiring().getDetailChangeListener (t)->removeChangeListener (&ui);
    }

    // Looks up the track's settings on each call and indexes the four parameters in array order: 0
    // tune, 1 drift, 2 timing, 3 shape.
    tvrControllableAPI::ParameterValue* value (int track, int k)
    {
        auto settings = processor.getWiring().getDetailSettings (track);
        const tvrControllableAPI::ParameterDef::Ptr p[] = { settings->getTuneParameter(), settings->getDriftParameter(),
                                                            settings->getTimingParameter(), settings->getShapeParameter() };
        return p[k]->getValue();
    }

    // Declared before processor, so these analyses are destroyed after it and after the voices its
    // mixer holds.
    FakeVoiceAnalysis fakeA, fakeB, fakeOther;
    CtvrJCantorelAudioProcessor processor;
    // Non-owning pointers to voices handed to the mixer; the fixture never deletes them.
    TestPSOLAVoice *a = nullptr, *b = nullptr, *other = nullptr;
    ChangeCounter ui;
};
} // namespace

TEST (DetailChangeListener, ChangesReachTheVoicesOnItsTrackOnly)
{
    DetailFixture f;
    // Gives the track-2 voice distinct values first, so any write leaking from track 1 would show.
    f.other->setGlobalTune (0.3f);
    f.other->setGlobalDrift (0.7f);
    f.other->setGlobalFormantShift (1.0f);
    // Reads the stored shape back instead of assuming 1.0, because the voice may store the value
    // in a different form.
    const float otherShape = f.other->getGlobalFormantShift();

    // Sets tune, drift and shape on track 1; timing is left alone.
    f.value (1, 0)->setDouble (0.5);
    f.value (1, 1)->setDouble (1.5);
    f.value (1, 3)->setDouble (-2.0);
    // The listener applies changes through posted messages, so the voices see them only after the
    // drain.
    drainPostedMessages();

    for (auto* v : { f.a, f.b })
    {
        EXPECT_FLOAT_EQ (v->getGlobalTune(), 0.5f);
        EXPECT_FLOAT_EQ (v->getGlobalDrift(), 1.5f);
        // Shape is given in semitones and arrives as a ratio: -2 gives 2^(-2/12) ≈ 0.891.
        EXPECT_FLOAT_EQ (v->getGlobalFormantShift(), std::pow (2.0f, -2.0f / 12.0f));
    }
    EXPECT_FLOAT_EQ (f.other->getGlobalTune(), 0.3f);
    EXPECT_FLOAT_EQ (f.other->getGlobalDrift(), 0.7f);
    EXPECT_FLOAT_EQ (f.other->getGlobalFormantShift(), otherShape);
}

TEST (DetailChangeListener, TimingMovesNotesOnlyWhenItDiffersFromTheVoices)
{
    DetailFixture f;
    // The voices already at 0.3; with another random offset a repeated call would move the notes.
    for (auto* v : { f.a, f.b })
    {
        // Puts the voices' timing at the value the parameter is about to be given.
        v->setGlobalTimeVariation (0.3f);
        v->setRandomOffset (0.05);
    }
    const auto before = onsets (*f.a);

    // Equal to the voices' own 0.3, so the listener must skip the call; unchanged onsets prove no
    // call was made.
    f.value (1, 2)->setDouble (0.3);
    drainPostedMessages();
    EXPECT_EQ (onsets (*f.a), before) << "the same value: no call";

    // -0.4 differs from 0.3, so every PSOLA voice on track 1 gets it and its notes move.
    f.value (1, 2)->setDouble (-0.4);
    drainPostedMessages();
    for (auto* v : { f.a, f.b })
        EXPECT_FLOAT_EQ (v->getGlobalTimeVariation(), -0.4f);
    EXPECT_NE (onsets (*f.a), before);
    // The track-2 voice keeps its default of 0.
    EXPECT_FLOAT_EQ (f.other->getGlobalTimeVariation(), 0.0f);
}

TEST (DetailChangeListener, AMixerSwitchReappliesAllFour)
{
    DetailFixture f;
    // All four values are set while the fresh voice does not yet exist, so it can only get them
    // when the mixer is switched.
    f.value (2, 0)->setDouble (0.8);
    f.value (2, 1)->setDouble (0.2);
    f.value (2, 2)->setDouble (0.5);
    f.value (2, 3)->setDouble (3.0);
    drainPostedMessages();

    // A snapshot mixer with a fresh voice on track 2.
    auto& manager = f.processor.getMixerManager();
    auto* snapshot = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
    FakeVoiceAnalysis fake;
    auto* fresh = timedVoice (fake);
    snapshot->addSourceToTrack (fresh, 2, false, true);
    manager.addMixer (snapshot);
    // The added mixer is the last one, at index getNumMixers() - 1.
    manager.setCurrentMixer (manager.getNumMixers() - 1, true);
    drainPostedMessages();

    EXPECT_FLOAT_EQ (fresh->getGlobalTune(), 0.8f);
    EXPECT_FLOAT_EQ (fresh->getGlobalDrift(), 0.2f);
    EXPECT_FLOAT_EQ (fresh->getGlobalTimeVariation(), 0.5f);
    // 3 semitones arrive as 2^(3/12) ≈ 1.189.
    EXPECT_FLOAT_EQ (fresh->getGlobalFormantShift(), std::pow (2.0f, 3.0f / 12.0f));
    // Switches back to the fixture's mixer before teardown.
    manager.setCurrentMixer (0, true);
    drainPostedMessages();
}

TEST (DetailChangeListener, TheInterfaceHearsOfEveryChangeLaterEvenWithoutVoices)
{
    DetailFixture f;
    // Tracks 0 and 3 show that a notice is posted even when no voice takes the change.
    for (int track : { 0, 1, 3 }) // 0 and 3 hold no voice
    {
        const int before = f.ui.count;
        // Gives each track its own value (0.1, 0.2 and 0.4), so every set is a real change.
        f.value (track, 0)->setDouble (0.1 * (track + 1));
        // No increment straight after the set: the interface is notified through a posted message,
        // not during the call.
        EXPECT_EQ (f.ui.count, before) << "asynchronous";
        // Runs the loop until the counter rises or the limit passes; track is printed on failure.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return f.ui.count > before; }, 10000)) << track;
    }
}
