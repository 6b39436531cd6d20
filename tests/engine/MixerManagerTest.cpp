/*
 * Tests for the mixer manager: an ordered list of mixers with one current index, lookups at and
 * past the ends of the list, and how removal moves the current index. They also cover tuning and
 * tempo settings passed down to mixers and their voices, change notifications, and reading the
 * current mixer from another thread while mixers are appended. Mixers are created with new and
 * handed to the manager; the tests never delete them.
 */
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts callbacks. Posted messages reach it only when the message loop runs.
struct ChangeCounter : public juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Mixers are created on the heap for the manager to take.
CtvrJPositionableMixerAudioSource* newMixer() { return new CtvrJPositionableMixerAudioSource (juce::Colours::red); }
} // namespace

TEST (MixerManager, CurrentMixerAndLookups)
{
    CtvrJMixerManager manager (true);
    EXPECT_EQ (manager.getCurrentMixer(), nullptr);
    EXPECT_EQ (manager.getMixer (0), nullptr);

    auto* m0 = newMixer();
    auto* m1 = newMixer();
    auto* m2 = newMixer();
    manager.addMixer (m0);
    manager.addMixer (m2);
    // Inserting at 1 puts m1 between m0 and m2.
    manager.insertMixer (1, m1);
    EXPECT_EQ (manager.getNumMixers(), 3);
    EXPECT_EQ (manager.indexOfMixer (m1), 1);
    EXPECT_EQ (manager.indexOfMixer (nullptr), -1);

    manager.setCurrentMixer (1, false);
    EXPECT_EQ (manager.getCurrentMixer(), m1);
    EXPECT_EQ (manager.getMixer (3), m1) << "an index at the count gives the current mixer";
    EXPECT_EQ (manager.getMixer (-1), nullptr);

    // 3 equals the count, one past the last index, so the current index stays 1.
    manager.setCurrentMixer (3, false);
    EXPECT_EQ (manager.getCurrentMixerIndex(), 1) << "out-of-range index ignored";

    // −1 clears the current mixer.
    manager.setCurrentMixer (-1, false);
    EXPECT_EQ (manager.getCurrentMixerIndex(), -1);
    EXPECT_EQ (manager.getCurrentMixer(), nullptr);
}

TEST (MixerManager, RemovingMixersMovesCurrentWhenNeeded)
{
    CtvrJMixerManager manager (true);
    ChangeCounter counter;
    manager.addChangeListener (&counter);

    for (int i = 0; i < 4; ++i)
        manager.addMixer (newMixer());

    auto* m3 = manager.getMixer (3);
    manager.setCurrentMixer (2, false);

    // Before the current one: the index stays (and now names the next mixer).
    manager.removeMixer (1, true);
    EXPECT_EQ (manager.getCurrentMixerIndex(), 2);
    EXPECT_EQ (manager.getCurrentMixer(), m3);
    // Draining the queue and zeroing the count keep the next step's message apart from this one.
    ASSERT_TRUE (testsupport::drainPostedMessages());
    counter.count = 0;

    // The current last one: the previous becomes current, with a change message.
    manager.removeMixer (2, true);
    // The list was m0, the third mixer and m3. Index 2 was both current and last, so removing it
    // moves current to 1.
    EXPECT_EQ (manager.getCurrentMixerIndex(), 1);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return counter.count > 0; }));

    // Index 7 lies past the two mixers left, so nothing is removed.
    manager.removeMixer (7, true);
    EXPECT_EQ (manager.getNumMixers(), 2);
    manager.removeChangeListener (&counter);
}

TEST (MixerManager, SharedSettingsAndTuning)
{
    CtvrJMixerManager manager (true);
    EXPECT_FLOAT_EQ (manager.getTargetTuningFreq(), 440.0f);
    manager.setTargetTuningFreq (445.0f);
    EXPECT_FLOAT_EQ (manager.getTargetTuningFreq(), 445.0f);

    // These are set before any mixer exists. A mixer added later takes them, and so do its voices.
    manager.setHostTempo (90.0f);
    manager.setHostTempoSyncEnabled (true);
    manager.setTargetTuningFreqCompensationEnabled (true);

    auto* mixer = newMixer();
    auto* voice = new testsupport::TestVoice();
    mixer->addSourceToTrack (voice, 0, false, true);
    manager.addMixer (mixer);

    EXPECT_FLOAT_EQ (mixer->getHostTempo(), 90.0f);
    EXPECT_FLOAT_EQ (mixer->getTargetTuningFreq(), 445.0f);
    EXPECT_TRUE (mixer->isHostTempoSyncEnabled());
    EXPECT_TRUE (manager.isTargetTuningFreqCompensationEnabled());
    EXPECT_FLOAT_EQ (voice->getExternalTempo(), 90.0f);

    // The new tempo reaches the voice, whose stretch factor follows to 2.
    manager.setHostTempo (60.0f);
    EXPECT_FLOAT_EQ (voice->getStretchFactor(), 2.0f);

    // Mixer 0 answers for the tuning once there is one.
    mixer->setTargetTuningFreq (430.0f);
    EXPECT_FLOAT_EQ (manager.getTargetTuningFreq(), 430.0f);
}

TEST (MixerManager, MixerChangeIsPassedOnAtOnce)
{
    CtvrJMixerManager manager (true);
    ChangeCounter counter;
    manager.addChangeListener (&counter);
    auto* mixer = newMixer();
    manager.addMixer (mixer);
    ASSERT_TRUE (testsupport::drainPostedMessages());
    counter.count = 0;

    // Called directly with the mixer as source. The count is read without running the message
    // loop, so the listener is told during the call.
    manager.changeListenerCallback (mixer);
    EXPECT_EQ (counter.count, 1);
    manager.removeChangeListener (&counter);
}

TEST (MixerManager, AudioThreadWalksWhileMixersAreAdded)
{
    CtvrJMixerManager manager (true);
    manager.addMixer (newMixer());
    manager.setCurrentMixer (0, false);
    std::atomic<bool> done { false };

    // Stands in for an audio thread. It keeps setting the tempo, cycling from 100 to 201, and
    // reading the current mixer, which must never be null while the main thread appends 200
    // mixers.
    std::thread audio ([&] {
        float tempo = 100.0f;

        while (! done)
        {
            manager.setHostTempo (tempo);
            tempo = tempo > 200.0f ? 100.0f : tempo + 1.0f;
            EXPECT_NE (manager.getCurrentMixer(), nullptr);
        }
    });

    for (int i = 0; i < 200; ++i)
        manager.addMixer (newMixer());

    done = true;
    audio.join();
    // One mixer from the start plus the 200 added.
    EXPECT_EQ (manager.getNumMixers(), 201);
}
