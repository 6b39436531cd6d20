/*
 * Checks how the message, MIDI and time-event broadcasters deliver to their listeners. A posted
 * message is never delivered inside the sending call. It reaches only the listeners registered
 * both when it was posted and when the queue runs, and it arrives on the message thread even if it
 * was posted from another thread. sendMessageSync calls every listener at once, even one that
 * removes itself during delivery. Each test registers recorders, sends, and then runs the queued
 * messages with drainMessages or runMessageLoopUntil before it reads what the recorders hold.
 */
#include "engine/CtvrJMessageBroadcaster.h"
#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJTimeEventBroadcaster.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// One handleMessage call as the listener saw it, recorded in arrival order.
struct Received
{
    juce::String name;
    void* source;
    float value;
    int number;
    // Taken at call time, so a test can check which thread delivered the message.
    bool onMessageThread;
};

// Records every call and then runs onMessage, which lets a test act from inside delivery, such as
// removing the listener while the broadcaster is still walking its set.
struct RecordingListener : public CtvrJMessageListener
{
    std::vector<Received> received;
    std::function<void()> onMessage;

    void handleMessage (const juce::String& name, void* source, float value, int number) override
    {
        received.push_back ({ name, source, value, number,
                              juce::MessageManager::getInstance()->isThisTheMessageThread() });

        // An empty std::function is skipped, so recording works without a hook.
        if (onMessage)
            onMessage();
    }
};

// Lets queued messages run; the tests only ever wait for messages posted before this call.
void drainMessages() { ASSERT_TRUE (testsupport::drainPostedMessages()); }

// Gives the received names in arrival order, so a whole sequence can be compared in one check.
std::vector<juce::String> namesOf (const RecordingListener& l)
{
    std::vector<juce::String> names;

    for (auto& r : l.received)
        names.push_back (r.name);

    return names;
}
} // namespace

TEST (Messaging, DeliveryFollowsRegistrationAtDeliveryTime)
{
    CtvrJMessageBroadcaster broadcaster;
    RecordingListener removedBeforeDelivery, addedAfterPosting, kept;
    broadcaster.addListener (&removedBeforeDelivery);
    broadcaster.addListener (&kept);

    // The post comes first, then the removal and the addition, all before the queue runs. Of the
    // three listeners, only kept is registered at both moments.
    broadcaster.sendMessage ("Posted", nullptr, 0.0f, 0);
    broadcaster.removeListener (&removedBeforeDelivery);
    broadcaster.addListener (&addedAfterPosting);
    EXPECT_TRUE (kept.received.empty()) << "delivery never happens on the sending call";

    drainMessages();
    EXPECT_TRUE (removedBeforeDelivery.received.empty());
    EXPECT_TRUE (addedAfterPosting.received.empty());
    ASSERT_EQ (kept.received.size(), 1u);
    EXPECT_EQ (kept.received[0].name, "Posted");
}

TEST (Messaging, TwoSendsToTwoListenersArriveInOrderOncePerRegistration)
{
    CtvrJMessageBroadcaster broadcaster;
    RecordingListener a, b;
    int sourceTag = 0;
    broadcaster.addListener (&a);
    // The test expects the second add of a, and the nullptr add, to leave exactly one delivery per
    // message for each real listener.
    broadcaster.addListener (&a); // registering twice changes nothing
    broadcaster.addListener (&b);
    broadcaster.addListener (nullptr);

    broadcaster.sendMessage ("AudioView_ScrubbingOn", &sourceTag, 1.5f, 7);
    broadcaster.sendMessage ("AudioView_ScrubbingOff", &sourceTag, 2.5f, 8);
    drainMessages();

    // Order is checked through the names. The payload is checked on the second message, so that
    // its fields are known not to be those of the first.
    for (auto* l : { &a, &b })
    {
        ASSERT_EQ (l->received.size(), 2u);
        EXPECT_EQ (namesOf (*l), (std::vector<juce::String> { "AudioView_ScrubbingOn", "AudioView_ScrubbingOff" }));
        EXPECT_EQ (l->received[1].source, &sourceTag);
        EXPECT_FLOAT_EQ (l->received[1].value, 2.5f);
        EXPECT_EQ (l->received[1].number, 8);
    }
}

// Four rounds put the self-removing listener at each position in the set in turn. Every listener,
// the leaver included, must still be called exactly once.
TEST (Messaging, SyncSendContinuesPastListenerThatRemovesItself)
{
    CtvrJMessageBroadcaster broadcaster;
    RecordingListener listeners[4];

    for (auto& l : listeners)
        broadcaster.addListener (&l);

    // Whichever position it has in the set, the self-removing listener must not cut the walk.
    for (int leaving = 0; leaving < 4; ++leaving)
    {
        for (auto& l : listeners)
        {
            l.received.clear();
            l.onMessage = nullptr;
            // Re-adding restores the listener that left in the last round. For the others, a
            // repeated add changes nothing, as the second test shows.
            broadcaster.addListener (&l);
        }

        // leaving is captured by value, so the hook removes the listener chosen for this round.
        listeners[leaving].onMessage = [&, leaving] { broadcaster.removeListener (&listeners[leaving]); };
        broadcaster.sendMessageSync ("Now", nullptr, 0.0f, leaving);

        for (auto& l : listeners)
        {
            ASSERT_EQ (l.received.size(), 1u) << "self-removing listener " << leaving;
            EXPECT_TRUE (l.received[0].onMessageThread);
        }
    }
}

TEST (Messaging, PostFromAnotherThreadIsDeliveredOnMessageThread)
{
    CtvrJMessageBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.addListener (&listener);

    std::thread sender ([&] { broadcaster.sendMessage ("FromWorker", nullptr, 3.0f, 1); });
    // Joining first means the post has finished before the loop starts waiting for the message.
    sender.join();

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! listener.received.empty(); }));
    EXPECT_TRUE (listener.received[0].onMessageThread);
    EXPECT_EQ (listener.received[0].name, "FromWorker");
}

// The broadcaster dies with a message still queued. The listener outlives it and must receive
// nothing when the queue runs.
TEST (Messaging, DestroyedListDeliversNothing)
{
    RecordingListener listener;

    {
        CtvrJMessageBroadcaster broadcaster;
        broadcaster.addListener (&listener);
        broadcaster.sendMessage ("Orphan", nullptr, 0.0f, 0);
    }

    drainMessages();
    EXPECT_TRUE (listener.received.empty());
}

namespace
{
struct MidiRecorder : public CtvrJMidiListener
{
    std::vector<std::pair<juce::MidiMessage, void*>> received;
    void handleMidiMessage (const juce::MidiMessage& m, void* sender) override { received.emplace_back (m, sender); }
};

struct TimeRecorder : public CtvrJTimeEventListener
{
    std::vector<std::pair<double, void*>> received;
    void timeEvent (double seconds, void* sender) override { received.emplace_back (seconds, sender); }
};
} // namespace

TEST (Messaging, MidiAndTimeEventsCarryPayloadAndSender)
{
    CtvrJMidiBroadcaster midi;
    CtvrJTimeEventBroadcaster time;
    MidiRecorder midiA, midiB;
    TimeRecorder timeA, timeRemoved;
    int sender = 0;

    midi.addListener (&midiA);
    midi.addListener (&midiB);
    time.addListener (&timeA);
    time.addListener (&timeRemoved);

    midi.sendMidiMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 1.25, &sender);
    time.sendTimeEvent (2.5);
    // Removed after sending but before the queue runs, so, as with plain messages, these two
    // listeners must get nothing.
    time.removeListener (&timeRemoved);
    midi.removeListener (&midiB);
    drainMessages();

    ASSERT_EQ (midiA.received.size(), 1u);
    EXPECT_TRUE (midiB.received.empty());
    EXPECT_TRUE (midiA.received[0].first.isNoteOn());
    EXPECT_EQ (midiA.received[0].first.getChannel(), 3);
    EXPECT_EQ (midiA.received[0].first.getNoteNumber(), 64);
    EXPECT_DOUBLE_EQ (midiA.received[0].first.getTimeStamp(), 1.25);
    EXPECT_EQ (midiA.received[0].second, &sender);

    ASSERT_EQ (timeA.received.size(), 1u);
    EXPECT_TRUE (timeRemoved.received.empty());
    EXPECT_DOUBLE_EQ (timeA.received[0].first, 2.5);
    // A time event carries the time broadcaster itself as its sender, because sendTimeEvent takes
    // no sender argument.
    EXPECT_EQ (timeA.received[0].second, static_cast<void*> (&time));
}
