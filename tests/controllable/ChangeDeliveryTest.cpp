/*
 * Checks how a parameter change reaches its listeners. A listener added with true runs at once in
 * the writing thread. One added with false runs on the message thread: at once when the write
 * happens there, and otherwise from the float type's queue, which a timer drains. The fixture
 * starts the type timers before each test and, on tear-down, pumps the message loop until that
 * queue is empty before stopping them. Tests without the fixture manage the timers themselves, and
 * the last tests cover the listener list and PostponedChangeScope.
 */
#include "RecordingListener.h"
#include "support/juce/MessageLoop.h"

#include "controllablelib/api/ParameterChangeListenerList.h"
#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/PostponedChangeScope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace tvrControllableLib;
using tvrControllableAPI::ParameterDef;

namespace
{
// Runs a function on a thread of its own and waits for it. The message thread is blocked
// meanwhile, so nothing queued is delivered before the test pumps the loop.
template <typename F>
void onOtherThread (F&& f)
{
    // The function is moved into the thread. join makes the caller wait, so captured locals stay
    // alive and everything written there is visible once this returns.
    std::thread t (std::forward<F> (f));
    t.join();
}

// The downcast reaches the queue and timer members these tests use; dynamic_cast on a reference
// throws std::bad_cast if the singleton is of another class.
ParameterTypeImpl& floatType()
{
    return dynamic_cast<ParameterTypeImpl&> (*parameterTypeSingletons().floatType);
}

class ChangeDelivery : public ::testing::Test
{
protected:
    void SetUp() override { startParameterTypeTimers(); }
    // Draining first keeps an entry queued by one test from reaching the listeners of a later
    // test.
    void TearDown() override
    {
        testsupport::runMessageLoopUntil ([] { return floatType().getNumQueued() == 0; });
        // Balances the start in SetUp; starts and stops are counted, as the ChangeTimers test
        // checks.
        stopParameterTypeTimers();
    }
};
} // namespace

TEST_F (ChangeDelivery, OtherThreadReachesImmediateAtOnceAndMessageThreadOnTick)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener immediate, later;
    // true puts the listener on the list run in the writing thread, false on the list run on the
    // message thread.
    p->addListener (&immediate, true);
    p->addListener (&later, false);

    juce::Thread::ThreadID writer {};
    onOtherThread ([&] {
        writer = juce::Thread::getCurrentThreadId();
        p->getValue()->setDouble (0.5);
        EXPECT_EQ (immediate.calls, 1); // at once, in this thread
    });
    EXPECT_EQ (immediate.threads.at (0), writer);
    // The message thread sat in join, so the queued entry cannot have been delivered yet.
    EXPECT_EQ (later.calls, 0);

    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return later.calls == 1; }, 1000));
    EXPECT_TRUE (later.onMessageThread.at (0));
    // Pumping on shows the entry is delivered once and not again on later ticks.
    testsupport::runMessageLoopFor (60);
    EXPECT_EQ (immediate.calls, 1); // drained entries call only the message-thread list
    EXPECT_EQ (later.calls, 1);

    // Two writes before a tick: two deliveries.
    onOtherThread ([&] {
        p->getValue()->setDouble (0.25);
        p->getValue()->setDouble (0.75);
    });
    // The two writes queue separately rather than merge, so the one earlier call plus two gives 3.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return later.calls == 3; }, 1000));
    EXPECT_EQ (immediate.calls, 3);

    p->removeListener (&immediate, true);
    p->removeListener (&later, false);
}

TEST_F (ChangeDelivery, OnMessageThreadBothListsRunAtOnce)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener immediate, later;
    p->addListener (&immediate, true);
    p->addListener (&later, false);
    // Written on the message thread, so both listeners run inside setDouble and the queue is
    // skipped.
    p->getValue()->setDouble (0.5);
    EXPECT_EQ (immediate.calls, 1);
    EXPECT_EQ (later.calls, 1);
    EXPECT_EQ (floatType().getNumQueued(), 0);
    p->removeListener (&immediate, true);
    p->removeListener (&later, false);
}

TEST_F (ChangeDelivery, NoListenerMeansNothingQueued)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener listener;
    p->addListener (&listener, false);
    p->removeListener (&listener, false);

    // No listener is left, so the write from another thread queues nothing.
    onOtherThread ([&] { p->getValue()->setDouble (0.5); });
    EXPECT_EQ (floatType().getNumQueued(), 0);
    EXPECT_FALSE (p->hasListeners());
}

TEST_F (ChangeDelivery, ParameterDestroyedWhileQueuedIsSkipped)
{
    auto doomed = parameterTypeSingletons().floatType->createParameter ("doomed");
    auto survivor = parameterTypeSingletons().floatType->createParameter ("survivor");
    RecordingListener listener;
    doomed->addListener (&listener, false);
    survivor->addListener (&listener, false);

    onOtherThread ([&] {
        doomed->getValue()->setDouble (1.0);
        survivor->getValue()->setDouble (1.0);
        doomed->getValue()->setDouble (2.0);
    });
    // Three entries, two for doomed and one for survivor, all still waiting because the message
    // thread was blocked.
    EXPECT_EQ (floatType().getNumQueued(), 3);
    doomed->removeListener (&listener, false);
    doomed = nullptr; // blanks its two entries

    // Only survivor's entry calls the listener; the blanked entries are skipped when drained.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return listener.calls == 1; }, 1000));
    // Pumping on confirms that no late call arrives for the blanked entries.
    testsupport::runMessageLoopFor (60);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.names.at (0), "survivor");
    survivor->removeListener (&listener, false);
}

TEST_F (ChangeDelivery, FullQueueDropsAndReportsFromTheTimer)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("flood");
    RecordingListener listener;
    p->addListener (&listener, false);

    bool lastAccepted = true, firstAccepted = false;
    ::testing::internal::CaptureStdout();
    onOtherThread ([&] {
        firstAccepted = floatType().enqueueChange (p.get());
        // One call before the loop plus capacity - 2 in it gives capacity - 1 accepted entries.
        // With a capacity of 65536 that is 65535, so the next call is refused.
        for (int i = 1; i < LockFreeParameterFifo::capacity - 1; ++i)
            floatType().enqueueChange (p.get());
        lastAccepted = floatType().enqueueChange (p.get()); // the 65536th
    });
    const auto printedByWriter = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE (firstAccepted);
    EXPECT_FALSE (lastAccepted);
    EXPECT_EQ (printedByWriter, ""); // nothing printed on the overflowing thread
    // The refused call left the count at capacity - 1, so the queue never fills its last slot.
    EXPECT_EQ (floatType().getNumQueued(), LockFreeParameterFifo::capacity - 1);

    ::testing::internal::CaptureStdout();
    // The overrun is reported on the message thread while the timer drains the queue, not on the
    // writer.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return floatType().getNumQueued() == 0; }, 5000));
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ (printed, "overrun in LockFreeParameterFifo, freespace is 1/65536\n");
    // Every accepted entry is delivered once; the refused one never is.
    EXPECT_EQ (listener.calls, LockFreeParameterFifo::capacity - 1);
    p->removeListener (&listener, false);
}

TEST_F (ChangeDelivery, ClearQueueBlanksEverything)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener listener;
    p->addListener (&listener, false);
    onOtherThread ([&] { p->getValue()->setDouble (0.5); });
    // Blanks the entry queued above without removing it from the count.
    floatType().clearQueue();
    // The blanked entry stays counted until a timer tick drains it, which a busy machine
    // may delay well past the 20 ms interval.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([] { return floatType().getNumQueued() == 0; }, 10000));
    // The blanked entry reached no listener.
    EXPECT_EQ (listener.calls, 0);
    p->removeListener (&listener, false);
}

TEST (ChangeTimers, StartAndStopWithUserCounts)
{
    // Counts the types, over all that inOrder() yields, whose timer is running.
    auto running = [] {
        int n = 0;
        for (auto* type : parameterTypeSingletons().inOrder())
            n += dynamic_cast<ParameterTypeImpl&> (*type).isTimerRunning() ? 1 : 0;
        return n;
    };
    EXPECT_EQ (running(), 0);
    startParameterTypeTimers(); // first instance
    startParameterTypeTimers(); // second instance
    // Eight type timers run after the two starts.
    EXPECT_EQ (running(), 8);
    stopParameterTypeTimers(); // first goes: the second keeps them alive
    EXPECT_EQ (running(), 8);
    // The second stop balances the second start, and every timer stops.
    stopParameterTypeTimers();
    EXPECT_EQ (running(), 0);
}

// Runs without the fixture, so no timer is running when the change is queued.
TEST (ChangeTimers, QueueWaitsWhileNoTimerRuns)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener listener;
    p->addListener (&listener, false);
    onOtherThread ([&] { p->getValue()->setDouble (0.5); });
    // While no timer runs, 60 ms of pumping delivers nothing.
    testsupport::runMessageLoopFor (60);
    EXPECT_EQ (listener.calls, 0);

    // Starting the timers drains the change that waited in the queue.
    startParameterTypeTimers();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return listener.calls == 1; }, 1000));
    stopParameterTypeTimers();
    p->removeListener (&listener, false);
}

TEST (ListenerList, AddedTwiceCalledOnceAndRemovedOnce)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener listener;
    p->addListener (&listener, false);
    // Adding the same listener twice keeps one entry: one call per change, and one removal empties
    // the list.
    p->addListener (&listener, false);
    p->getValue()->setDouble (0.5);
    EXPECT_EQ (listener.calls, 1);
    p->removeListener (&listener, false);
    EXPECT_FALSE (p->hasListeners());
    p->getValue()->setDouble (0.25);
    EXPECT_EQ (listener.calls, 1);
}

TEST (ListenerList, ListenersMayRemoveThemselvesAndOthersDuringDelivery)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    // Several listeners, so that removals hit both sides of the walk's position.
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (int i = 0; i < 6; ++i)
        listeners.push_back (std::make_unique<RecordingListener>());
    for (auto& l : listeners)
    {
        auto* self = l.get();
        // When called, each listener removes itself and the first listener, so the list shrinks
        // both behind and ahead of the walk. The lambda captures p and listeners by reference;
        // both outlive every delivery.
        self->onCall = [self, &p, &listeners] (auto) {
            p->removeListener (self, false);
            p->removeListener (listeners.front().get(), false);
        };
        p->addListener (self, false);
    }

    p->getValue()->setDouble (0.5);
    int called = 0;
    for (auto& l : listeners)
        called += l->calls;
    // Delivery reaches at least one of the six listeners and, as checked next, calls none of them
    // twice.
    EXPECT_GE (called, 1);
    EXPECT_LE (called, 6);
    for (auto& l : listeners)
        EXPECT_LE (l->calls, 1);

    // Whoever was not reached has been removed by someone else, or is still on the list.
    p->getValue()->setDouble (0.25);
    for (auto& l : listeners)
        EXPECT_LE (l->calls, 1);
    for (auto& l : listeners)
        p->removeListener (l.get(), false);
}

TEST (ListenerList, PostedDeliveriesCoalesce)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("gain");
    RecordingListener listener;
    // A list of its own built around p. Without the fixture, the call below is posted to the
    // message thread rather than taken from the timer-drained queue.
    tvrControllableAPI::ParameterChangeListenerList list (p.get());
    list.add (&listener);
    onOtherThread ([&] {
        // Two posts made before the message loop runs end in a single call.
        list.deliverOnMessageThread (p.get());
        list.deliverOnMessageThread (p.get());
    });
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return listener.calls == 1; }, 1000));
    // Pumping on shows that no second call follows.
    testsupport::runMessageLoopFor (30);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.onMessageThread.at (0));
}

TEST (PostponedChangeScope, AnnouncesEachChangedParameterOnceLastPostponedFirst)
{
    BasicControllable::Ptr settings (new BasicControllable());
    auto first = settings->addParameter (parameterTypeSingletons().floatType->createParameter ("first").get(), false);
    auto second = settings->addParameter (parameterTypeSingletons().intType->createParameter ("second").get(), false);
    auto quiet = settings->addParameter (parameterTypeSingletons().boolType->createParameter ("quiet").get(), false);
    RecordingListener listener;
    for (auto* p : settings->getParameters())
        p->addListener (&listener, false);
    // Saved to check that each scope puts the strategy back.
    const auto original = first->getChangeStrategy();

    {
        PostponedChangeScope scope;
        // While the scope lives, changes to the controllable's parameters are held back and not
        // announced.
        scope.postponeControllable (*settings);
        first->getValue()->setDouble (1.0);
        first->getMinimum()->setDouble (-1.0);
        first->getValue()->setUndefined();
        second->getValue()->setInt (3);
        quiet->getValue()->setBool (false); // unchanged
        EXPECT_EQ (listener.calls, 0);
    }
    // Leaving the scope announces each changed parameter once, however often it changed, in
    // reverse order of postponement; quiet did not change and is not announced.
    EXPECT_THAT (listener.names, ::testing::ElementsAre ("second", "first"));
    EXPECT_EQ (first->getChangeStrategy(), original);

    // A parameter entered twice gets its own strategy back.
    {
        PostponedChangeScope scope;
        scope.postponeControllable (*settings);
        // first is postponed a second time by the same scope.
        scope.postponeParameter (first.get());
        first->getValue()->setDouble (2.0);
    }
    EXPECT_EQ (first->getChangeStrategy(), original);
    // One announcement for first, added to the earlier two, gives 3.
    EXPECT_EQ (listener.calls, 3);
    // With the scope gone, a change is announced at once again.
    first->getValue()->setDouble (3.0);
    EXPECT_EQ (listener.calls, 4);

    for (auto* p : settings->getParameters())
        p->removeListener (&listener, false);
}
