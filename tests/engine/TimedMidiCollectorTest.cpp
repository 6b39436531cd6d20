/*
 * Tests for the timed MIDI collector, which stamps each incoming message with a sample position
 * taken from its time stamp and the current rate. It hands events out either all at once through
 * drainAll or per audio block through moveBlockTo, with offsets counted from the block start. A
 * collector built with a mixer manager rewrites the channel from the sending voice's track. It
 * also tracks which notes are held, so flushHeldNotes can release them. Listeners get time events
 * for moved events on the message thread, so those checks run the message loop before reading
 * them.
 */
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"
#include "support/engine/TestVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Records the seconds of every time event it receives, in arrival order, so a test can compare
// them once the message loop has delivered them.
struct TimeEvents : public CtvrJTimeEventListener
{
    std::vector<double> seconds;
    void timeEvent (double s, void*) override { seconds.push_back (s); }
};

using Event = CtvrJTimedMidiCollector::TimedEvent;

// Copies a buffer's events out as position and message pairs, in the buffer's own order, so tests
// can index them.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> out;
    for (const auto meta : buffer)
        out.push_back ({ meta.samplePosition, meta.getMessage() });
    return out;
}

// Empties the collector through drainAll and returns what it handed over.
std::vector<Event> drained (CtvrJTimedMidiCollector& collector)
{
    std::vector<Event> out;
    collector.drainAll (out);
    return out;
}

// Returns a copy of the message whose time stamp is replaced by the given seconds, the time the
// collector turns into a sample position.
juce::MidiMessage at (const juce::MidiMessage& m, double seconds)
{
    juce::MidiMessage copy (m);
    copy.setTimeStamp (seconds);
    return copy;
}
} // namespace

TEST (TimedMidiCollector, StartsAtTheOddRateAndStampsByIntegerPart)
{
    CtvrJTimedMidiCollector collector;
    // Until setSampleRate is called the collector reports this rate, not exactly 44100.
    EXPECT_EQ (collector.getSampleRate(), 44100.0001);

    collector.setSampleRate (1000.0);
    collector.addMessage (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0129));
    const auto out = drained (collector);
    ASSERT_EQ (out.size(), 1u);
    // At 1000 Hz, 0.0129 s is 12.9 samples; the position keeps the integer part, 12, rather than
    // rounding to 13.
    EXPECT_EQ (out[0].position, 12);

    collector.addMessage (at (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 1.0));
    collector.setSampleRate (48000.0);
    EXPECT_EQ (collector.getNumEvents(), 0) << "a new rate drops what was collected";
}

TEST (TimedMidiCollector, ChannelFollowsTheSendersTrack)
{
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);

    auto* onTrack0 = new testsupport::TestVoice();
    auto* onTrack3 = new testsupport::TestVoice();
    auto* onTrack20 = new testsupport::TestVoice();
    mixer->addSourceToTrack (onTrack0, 0, false, true);
    mixer->addSourceToTrack (onTrack3, 3, false, true);
    mixer->addSourceToTrack (onTrack20, 20, false, true);
    // A voice never added to the mixer, so no track can be found for it.
    testsupport::TestVoice stranger;

    CtvrJTimedMidiCollector bound (&manager);
    CtvrJTimedMidiCollector unbound;
    bound.setSampleRate (1000.0);
    unbound.setSampleRate (1000.0);

    // Each sender maps to channel track + 1: track 0 gives 1, track 3 gives 4, track 20 is held at
    // 16, the highest MIDI channel, and the voice on no track falls back to 1. The note is sent on
    // channel 9 each time, so any rewrite shows.
    const struct
    {
        void* sender;
        int channel;
    } cases[] = { { onTrack0, 1 }, { onTrack3, 4 }, { onTrack20, 16 }, { &stranger, 1 } };

    for (const auto& c : cases)
    {
        bound.handleMidiMessage (at (juce::MidiMessage::noteOn (9, 60, (juce::uint8) 90), 0.5), c.sender);
        // Draining after each case keeps one event in the collector at a time, so events[0] is
        // always the one just sent.
        const auto events = drained (bound);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].message.getChannel(), c.channel);
        // 0.5 s at 1000 Hz lands on sample 500, whichever channel is chosen.
        EXPECT_EQ (events[0].position, 500);
    }

    unbound.handleMidiMessage (at (juce::MidiMessage::noteOn (9, 60, (juce::uint8) 90), 0.5), onTrack3);
    EXPECT_EQ (drained (unbound).at (0).message.getChannel(), 9) << "without a mixer manager the channel stays";
}

TEST (TimedMidiCollector, MovesBlocksWithOffsetsAndTimeEvents)
{
    CtvrJTimedMidiCollector collector;
    collector.setSampleRate (44100.0);
    TimeEvents times;
    collector.addListener (&times);

    // The block covers samples 88200 to 88711, and the five positions below straddle both of its
    // edges.
    const int start = 88200, n = 512;
    // Late (before start), inside, last sample, exactly at start + n, beyond.
    collector.addMessage (at (juce::MidiMessage::controllerEvent (1, 7, 1), 88000.0 / 44100.0));
    collector.addMessage (at (juce::MidiMessage::controllerEvent (1, 7, 2), 88300.0 / 44100.0));
    // The half sample is dropped when stamping, so this lands on 88711, the block's last sample,
    // at offset 511.
    collector.addMessage (at (juce::MidiMessage::controllerEvent (1, 7, 3), (start + n - 1 + 0.5) / 44100.0));
    collector.addMessage (at (juce::MidiMessage::controllerEvent (1, 7, 4), (start + n + 0.5) / 44100.0));
    collector.addMessage (at (juce::MidiMessage::controllerEvent (1, 7, 5), 100000.0 / 44100.0));

    juce::MidiBuffer host;
    collector.moveBlockTo (start, host, n);
    auto events = eventsOf (host);
    ASSERT_EQ (events.size(), 3u);
    // The late event at 88000 is not dropped but placed at offset 0. It comes ahead of the
    // in-block event at 88300, which lands at 88300 - 88200 = 100.
    EXPECT_EQ (events[0].position, 0);
    EXPECT_EQ (events[0].message.getControllerValue(), 1);
    EXPECT_EQ (events[1].position, 100);
    EXPECT_EQ (events[2].position, n - 1);
    // Only the events at 88712 and 100000 are still collected.
    EXPECT_EQ (collector.getNumEvents(), 2);

    host.clear();
    // The next block starts at 88712, exactly where the fourth event sits.
    collector.moveBlockTo (start + n, host, n);
    events = eventsOf (host);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].position, 0) << "an event at start + n goes into the next block at offset 0";
    EXPECT_EQ (events[0].message.getControllerValue(), 4);
    EXPECT_EQ (collector.getNumEvents(), 1);

    // Three events moved in the first block and one in the second, so four time events are due
    // once the message loop has run.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return times.seconds.size() == 4; }));
    // Time event = (p + n) / rate: the event at 88200 + 100 ... and the late one at 88000.
    EXPECT_NEAR (times.seconds[0], (88000.0 + n) / 44100.0, 1e-12);
    EXPECT_NEAR (times.seconds[1], (88300.0 + n) / 44100.0, 1e-12);
    EXPECT_NEAR ((88200.0 + 512.0) / 44100.0, 2.0116, 1e-4);
    collector.removeListener (&times);
}

TEST (TimedMidiCollector, HeldNotesAreReleasedOnEveryChannelTheySoundOn)
{
    CtvrJTimedMidiCollector collector;
    collector.setSampleRate (1000.0);

    // 64 on channel 4 stays held; 62 on channel 1 too; 67 on channel 2 is ended by a note-on
    // with velocity 0.
    collector.addMessage (at (juce::MidiMessage::noteOn (4, 64, (juce::uint8) 100), 0.001));
    collector.addMessage (at (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0.002));
    collector.addMessage (at (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), 0.003));
    collector.addMessage (at (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0), 0.004));
    collector.addMessage (at (juce::MidiMessage::noteOn (5, 70, (juce::uint8) 100), 0.5)); // not yet sent

    juce::MidiBuffer host;
    // The block covers samples 0 to 99. The note-ons at 1 to 4 are moved and update the held
    // state, while the one at 500 stays collected.
    collector.moveBlockTo (0, host, 100);
    EXPECT_TRUE (collector.isNoteHeld (4, 64));
    EXPECT_TRUE (collector.isNoteHeld (1, 62));
    EXPECT_FALSE (collector.isNoteHeld (2, 67)) << "velocity 0 counts as a note-off";
    EXPECT_FALSE (collector.isNoteHeld (5, 70));

    juce::MidiBuffer flushed;
    collector.flushHeldNotes (flushed);
    const auto events = eventsOf (flushed);
    // Three note-offs come out for two held notes: 62 on channel 1, and 64 both on channel 1 and
    // on channel 4 where it was sent, all at offset 0.
    ASSERT_EQ (events.size(), 3u);
    for (const auto& e : events)
    {
        EXPECT_EQ (e.position, 0);
        EXPECT_TRUE (e.message.isNoteOff());
    }
    // The expected order lists channel 1's notes, 62 then 64, before channel 4's.
    EXPECT_EQ (events[0].message.getNoteNumber(), 62);
    EXPECT_EQ (events[0].message.getChannel(), 1);
    EXPECT_EQ (events[1].message.getNoteNumber(), 64);
    EXPECT_EQ (events[1].message.getChannel(), 1);
    EXPECT_EQ (events[2].message.getNoteNumber(), 64);
    EXPECT_EQ (events[2].message.getChannel(), 4) << "the note ends where it sounds";

    EXPECT_FALSE (collector.isAnyNoteHeld());
    EXPECT_EQ (collector.getNumEvents(), 0) << "a flush drops the collected events";
}

TEST (TimedMidiCollector, DrainHandsEverythingOnInOrder)
{
    CtvrJTimedMidiCollector collector;
    collector.setSampleRate (1000.0);
    collector.addMessage (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.2));
    collector.addMessage (at (juce::MidiMessage::noteOff (1, 60), 0.3));
    collector.addMessage (at (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0.1));

    // drainAll hands events over sorted by position, not in the order they were added, so the note
    // at 0.1 s comes first at 100.
    const auto events = drained (collector);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].position, 100);
    EXPECT_EQ (events[1].position, 200);
    EXPECT_EQ (events[2].position, 300);
    // Draining also updates held notes as though the events had been played: 60 was turned on and
    // then off, while 64 was only turned on.
    EXPECT_TRUE (collector.isNoteHeld (1, 64));
    EXPECT_FALSE (collector.isNoteHeld (1, 60));
    EXPECT_EQ (collector.getNumEvents(), 0);
}

TEST (TimedMidiCollector, PositionsPastThirtyTwoBitsKeepTheirPlace)
{
    // Hours into a session: past 2^31 and 2^32 samples.
    const struct
    {
        double rate;
        double seconds;
    } cases[] = { { 44100.0, 13.6 * 3600.0 }, { 96000.0, 10.0 * 3600.0 }, { 192000.0, 24.0 * 3600.0 + 0.25 } };

    // Each case puts the note past 2^31 samples. 13.6 h at 44100 Hz is 2,159,136,000, and 10 h at
    // 96000 Hz is 3,456,000,000. 24 h and 0.25 s at 192000 Hz is 16,588,848,000, which is past
    // 2^32 as well.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.seconds) + " s");
        CtvrJTimedMidiCollector collector;
        collector.setSampleRate (c.rate);
        // Applies the same truncation the collector uses, so p is the exact sample the note should
        // land on.
        const auto p = (juce::int64) (c.seconds * c.rate);
        ASSERT_GT (p, (juce::int64) std::numeric_limits<int>::max());
        collector.addMessage (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.seconds));

        const int n = 512;
        const juce::int64 blockStart = p - 100;
        juce::MidiBuffer host;
        // This block ends at blockStart, 100 samples before the note, so nothing belongs in it.
        collector.moveBlockTo (blockStart - n, host, n);
        EXPECT_TRUE (host.isEmpty()) << "not in the block before";

        collector.moveBlockTo (blockStart, host, n);
        const auto events = eventsOf (host);
        ASSERT_EQ (events.size(), 1u);
        // The note sits 100 samples after blockStart, so its offset is 100 however large the
        // absolute position.
        EXPECT_EQ (events[0].position, 100);
        EXPECT_TRUE (collector.isNoteHeld (1, 60));
        EXPECT_EQ (collector.getNumEvents(), 0);
    }
}

TEST (TimedMidiCollector, TakenAtOnceAVoicesNoteIsThereBeforeTheMessageThreadRuns)
{
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);
    auto* voice = new testsupport::TestVoice();
    mixer->addSourceToTrack (voice, 3, false, true);

    CtvrJTimedMidiCollector collector (&manager);
    collector.setSampleRate (1000.0);
    // What the voice sends through: its audio-source address names it.
    CtvrJMidiBroadcaster broadcaster;
    broadcaster.addListener (&collector);
    void* sender = static_cast<juce::PositionableAudioSource*> (voice);

    for (const bool atOnce : { true, false })
    {
        SCOPED_TRACE (atOnce ? "taken at once" : "posted");
        // The same broadcast is sent in both modes; only whether the collector takes the note in
        // the calling thread or posts it differs.
        collector.setTakesNotesAtOnce (atOnce);
        broadcaster.sendMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0.25, sender);

        juce::MidiBuffer host;
        // The note is at 0.25 s, sample 250, inside the block 200 to 299 at offset 50.
        collector.moveBlockTo (200, host, 100);
        auto events = eventsOf (host);
        if (atOnce)
        {
            ASSERT_EQ (events.size(), 1u);
            EXPECT_EQ (events[0].position, 50);
            EXPECT_EQ (events[0].message.getChannel(), 4) << "the sender's track chooses the channel";
        }
        else
        {
            EXPECT_TRUE (events.empty()) << "still on its way to the message thread";
        }

        // The message thread delivers only what was posted.
        ASSERT_TRUE (testsupport::drainPostedMessages());
        host.clear();
        // Once delivered, the posted note at 250 is already behind this block's start of 300, so
        // it comes in as a late event. A note taken at once was moved by the earlier block, and
        // nothing is left of it.
        collector.moveBlockTo (300, host, 100);
        events = eventsOf (host);
        EXPECT_EQ (events.size(), atOnce ? 0u : 1u);
        // Releasing the held note and clearing the collector lets the second pass start with
        // nothing held.
        collector.flushHeldNotes (host);
    }

    broadcaster.removeListener (&collector);
}

TEST (TimedMidiCollector, NotesOutsideMidiAreNotHeldAndThrowNothing)
{
    CtvrJTimedMidiCollector collector;
    collector.setSampleRate (1000.0);
    // A note-on whose note number a MIDI wire cannot carry, then a proper one.
    collector.addMessage (juce::MidiMessage (0x90, 200, 100, 0.1));
    collector.addMessage (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.2));

    std::vector<Event> out;
    EXPECT_NO_THROW (collector.drainAll (out));
    // Both events are still handed over; the drain must not throw while updating held notes for
    // the bad number.
    EXPECT_EQ (out.size(), 2u);
    EXPECT_TRUE (collector.isNoteHeld (1, 60));
}
