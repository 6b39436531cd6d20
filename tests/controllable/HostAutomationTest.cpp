/*
 * Tests how parameters are exposed to a JUCE host through AutomatedAudioProcessor. Each registered
 * parameter gets a host parameter whose 0 to 1 value an automation normalizer maps to and from the
 * parameter's range. The tests cover the normalizers alone, registration order and names, clamped
 * host writes that go straight into the storage, texts for the host, value and gesture
 * notifications, handle lifetime, programs given as command lines, and the saved state block. To
 * check the host thread's path, the file replaces global operator new and interposes
 * pthread_mutex_lock. Each counts only on a thread that has set its thread_local flag.
 */
#include "RecordingListener.h"
#include "support/juce/MessageLoop.h"

#include "controllablelib/lib/AutomationNormalizers.h"
#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/DecibelValueConverter.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/UnitAppendingConverter.h"
#include "controllablelib/toolbox/AutomatedAudioProcessor.h"
#include "controllablelib/toolbox/StateBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

using namespace tvrControllableLib;
using namespace tvrControllableToolbox;
using tvrControllableAPI::ParameterDef;

// Counts the allocations of the thread that asks for it.
namespace
{
// These are thread-local, so allocations made by other threads while a host thread counts do not
// add to its total.
thread_local bool countingAllocations = false;
thread_local int allocations = 0;
} // namespace

// Kept out of line, so the compiler does not pair an inlined free with a new-expression.
[[gnu::noinline]] void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocations;
    // malloc of zero bytes may return null, which would make this throw. Asking for one byte
    // instead gives every new a non-null block.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Both delete forms call free, pairing with the malloc in operator new.
[[gnu::noinline]] void operator delete (void* p) noexcept { std::free (p); }
[[gnu::noinline]] void operator delete (void* p, std::size_t) noexcept { std::free (p); }

// Counts the mutex locks of the thread that asks for it; the lock itself is glibc's.
namespace
{
thread_local bool countingLocks = false;
thread_local int locks = 0;
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the next definition of the symbol after this one, and the static looks it up
    // only once. The count is taken before forwarding, so every lock on a counting thread is seen,
    // whether or not it blocks.
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (countingLocks)
        ++locks;
    return next (mutex);
}

namespace
{
// A processor with no audio work, enough to instantiate AutomatedAudioProcessor and read its host
// parameters.
class TestProcessor : public AutomatedAudioProcessor
{
public:
    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// Maps every host value to one fixed value, whatever the range.
struct FixedNormalizer : tvrControllableAPI::AutomationNormalizer
{
    explicit FixedNormalizer (double v) : value (v) {}
    float toNormalized (const double&, const double&, double) const override { return 0.5f; }
    double fromNormalized (float, double, double) const override { return value; }
    double value;
};

ParameterDef::Ptr floatParameter (const juce::String& name, double lo, double hi, double value)
{
    auto p = parameterTypeSingletons().floatType->createParameter (name);
    p->getMinimum()->setDouble (lo);
    p->getMaximum()->setDouble (hi);
    p->getValue()->setDouble (value);
    return p;
}

// The counter is atomic because immediate listeners run on the host thread while the test thread
// reads it.
struct CountingListener : tvrControllableAPI::ParameterChangeListener
{
    void parameterChanged (tvrControllableAPI::Parameter::Ptr) override { ++calls; }
    std::atomic<int> calls { 0 };
};

// Records each value callback and each gesture callback in the order they arrive, as pairs with
// the host index.
struct HostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float value) override { values.add ({ index, value }); }
    void parameterGestureChanged (int index, bool starting) override { gestures.add ({ index, starting }); }
    juce::Array<std::pair<int, float>> values;
    juce::Array<std::pair<int, bool>> gestures;
};

// A linear gain from 0 to 1 and its transient view in decibels, as a voice's volume settings
// hold them: the host sees the decibels, whose values follow the gain's.
struct GainSettings
{
    // The decibel view spans -40 to 0 dB, so a host value h stands for -40 + 40h dB; for example,
    // 0.25 is -30 dB.
    GainSettings()
    {
        gain = settings->addParameter (parameterTypeSingletons().floatType->createParameter ("gain").get(), false);
        gain->getMinimum()->setDouble (0.0);
        gain->getMaximum()->setDouble (1.0);
        gain->getValue()->setDouble (0.5);
        gainDb = settings->addParameter (gain->createForwardingParameter ("gainDb", nullptr).get(), true);
        gainDb->setConverter (new DecibelValueConverter (-40.0, 1));
        gainDb->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));
        gainDb->getValue()->getDouble(); // the decibels follow the gain from here on
    }

    BasicControllable::Ptr settings { new BasicControllable() };
    ParameterDef::Ptr gain, gainDb;
};

class HostAutomation : public ::testing::Test
{
protected:
    // The processor is destroyed first. Draining the posted messages then runs any message-thread
    // announcements still queued, before the next test starts.
    void TearDown() override
    {
        processor.reset();
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }

    // Returns the host's view of the automated parameter at this index; indices follow
    // registration order.
    juce::AudioProcessorParameter& host (int index) { return *processor->getParameters()[index]; }

    std::unique_ptr<TestProcessor> processor = std::make_unique<TestProcessor>();
};
} // namespace

TEST (AutomationNormalizers, MapBothWays)
{
    const LinearAutomationNormalizer linear;
    // Linear: -24 in -60 to 12 lies 36 of 72 above the start, which gives 0.5, and 0.5 maps back
    // to -24.
    EXPECT_FLOAT_EQ (linear.toNormalized (-24.0, -60.0, 12.0), 0.5f);
    EXPECT_DOUBLE_EQ (linear.fromNormalized (0.5f, -60.0, 12.0), -24.0);
    EXPECT_EQ (linear.toNormalized (3.0, 3.0, 3.0), 0.0f); // an empty range has no position

    // With a dead band of 0.1, host values from 0.4 to 0.55 all give the midpoint 5. Values of 0.6
    // and above map plainly, as ten times the host value, and 0 stays 0.
    const LinearAutomationNormalizer dead (0.1f);
    struct Case { float host; double expected; };
    for (const auto c : { Case { 0.45f, 5.0 }, Case { 0.55f, 5.0 }, Case { 0.4f, 5.0 }, Case { 0.6f, 10.0 * (double) 0.6f },
                          Case { 0.7f, 10.0 * (double) 0.7f }, Case { 0.0f, 0.0 } })
        EXPECT_DOUBLE_EQ (dead.fromNormalized (c.host, 0.0, 10.0), c.expected) << c.host;

    const PowerFunctionNormalizer power (4.0);
    // With power 4, 0.5 to the fourth is 0.0625, and fromNormalized takes the fourth root to get
    // back 0.5.
    EXPECT_FLOAT_EQ (power.toNormalized (0.5, 0.0, 1.0), 0.0625f);
    EXPECT_NEAR (power.fromNormalized (0.0625f, 0.0, 1.0), 0.5, 1e-12);

    const BoolAutomationNormalizer boolean;
    // The bool normalizer ignores the range: 1.0 gives 1.0f, and 0.25 passes back unchanged.
    EXPECT_EQ (boolean.toNormalized (1.0, 5.0, 7.0), 1.0f);
    EXPECT_EQ (boolean.fromNormalized (0.25f, 5.0, 7.0), 0.25);
}

TEST (AutomationNormalizers, ChoicesSpreadEvenly)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("step");
    for (double c : { 0.0, 10.0, 20.0 })
        p->getChoices()->appendDouble (c);
    const ChoiceAutomationNormalizer choice (p.get());
    struct Case { double value; float expected; };
    // The three choices sit at positions 0, 0.5 and 1. Values above 10 and below 20 give 0.5,
    // values below the first choice give 0, and values above the last give 1.
    for (const auto c : { Case { 10.000001, 0.5f }, Case { 15.0, 0.5f }, Case { 25.0, 1.0f }, Case { -5.0, 0.0f },
                          Case { 0.0, 0.0f }, Case { 20.0, 1.0f } })
        EXPECT_EQ (choice.toNormalized (c.value, 0.0, 0.0), c.expected) << c.value;
    EXPECT_EQ (choice.fromNormalized (0.75f, 0.0, 0.0), 20.0); // 1.5 rounds to 2
    EXPECT_EQ (choice.fromNormalized (0.25f, 0.0, 0.0), 0.0);  // 0.5 rounds to 0
    EXPECT_EQ (choice.fromNormalized (1.0f, 0.0, 0.0), 20.0);

    // One choice: no division by zero.
    auto single = parameterTypeSingletons().floatType->createParameter ("one");
    single->getChoices()->appendDouble (7.0);
    const ChoiceAutomationNormalizer one (single.get());
    // With one choice every value has position 0, and every host value gives that one choice, 7.
    EXPECT_EQ (one.toNormalized (7.0, 0.0, 0.0), 0.0f);
    EXPECT_EQ (one.toNormalized (9.0, 0.0, 0.0), 0.0f);
    EXPECT_EQ (one.fromNormalized (0.9f, 0.0, 0.0), 7.0);

    // Choices emptied later: the minimum, no read past the list.
    single->getChoices()->clear();
    // Once the list is empty, fromNormalized returns the minimum passed to it, -1.
    EXPECT_EQ (one.fromNormalized (0.9f, -1.0, 1.0), -1.0);
}

TEST_F (HostAutomation, RegistersInOrderWithNamesAndNormalizers)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    auto on = parameterTypeSingletons().boolType->createParameter ("on");
    auto step = floatParameter ("step", 0.0, 20.0, 10.0);
    for (double c : { 0.0, 10.0, 20.0 })
        step->getChoices()->appendDouble (c);

    // The returned handle is also stored on the parameter, and host indices follow the order of
    // these calls.
    processor->addAutomatedParameter (gain.get(), "Voice 1-Gain", nullptr);
    processor->addAutomatedParameter (on.get(), {}, nullptr);
    auto h = processor->addAutomatedParameter (step.get(), "Step", nullptr);
    ASSERT_EQ (processor->getNumAutomatedParameters(), 3);
    ASSERT_EQ (processor->getParameters().size(), 3);
    EXPECT_EQ (h, step->getAutomationHandle());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (host (i).getParameterIndex(), i);
    // getName cuts the name to the length asked for: five characters of Voice 1-Gain give Voice.
    // An empty name falls back to the parameter's own name.
    EXPECT_EQ (host (0).getName (100), "Voice 1-Gain");
    EXPECT_EQ (host (0).getName (5), "Voice");
    EXPECT_EQ (host (1).getName (100), "on");
    EXPECT_EQ (processor->getAutomatedParameterName (2), "Step");

    // Gain 0 dB is 60 of 72 above -60, the bool starts off, and step 10 is the middle of three
    // choices, which gives 0.5.
    EXPECT_NEAR (host (0).getValue(), 60.0f / 72.0f, 1e-6);
    EXPECT_EQ (host (1).getValue(), 0.0f);
    EXPECT_EQ (host (2).getValue(), 0.5f);
    EXPECT_EQ (host (0).getDefaultValue(), 60.0f / 72.0f); // the default value 0 dB

    host (0).setValue (0.5f);
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), -24.0);
    // The step uses the choice normalizer: 0.75 times 2 is 1.5, which rounds to choice 2. That
    // stores 20, not the 15 a linear map would give.
    host (2).setValue (0.75f);
    EXPECT_DOUBLE_EQ (step->getValue()->getDouble(), 20.0);

    // A second instance numbers its own parameters from 0.
    TestProcessor second;
    auto other = floatParameter ("other", 0.0, 1.0, 0.0);
    second.addAutomatedParameter (other.get(), {}, nullptr);
    EXPECT_EQ (second.getParameters()[0]->getParameterIndex(), 0);
    EXPECT_EQ (second.getAutomatedParameterName (0), "other");
}

TEST_F (HostAutomation, HostWritesAreLimitedAndIndicesChecked)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    auto on = parameterTypeSingletons().boolType->createParameter ("on");
    auto count = parameterTypeSingletons().intType->createParameter ("count");
    count->getMinimum()->setInt (0);
    count->getMaximum()->setInt (4);
    processor->addAutomatedParameter (gain.get(), {}, nullptr);
    processor->addAutomatedParameter (on.get(), {}, nullptr);
    processor->addAutomatedParameter (count.get(), {}, nullptr);
    auto level = floatParameter ("level", 0.0, 1.0, 0.5);
    processor->addAutomatedParameter (level.get(), {}, nullptr);

    struct Case { int index; float host; double expected; };
    // Gain rows: 1.5 and -3 clamp to 12 and -60, and NaN gives the range's start. Bool rows: only
    // a value above 0.5 gives true. Count rows over 0 to 4: 0.625 and 0.375 give 2.5 and 1.5, both
    // stored as 2, and 0.9 gives 3.6, stored as 4.
    const Case cases[] = {
        { 0, 1.5f, 12.0 },  { 0, -3.0f, -60.0 },  { 0, std::numeric_limits<float>::quiet_NaN(), -60.0 },
        { 1, 0.5f, 0.0 },   { 1, 0.500001f, 1.0 }, { 1, 0.5f, 0.0 },
        { 2, 0.625f, 2.0 }, { 2, 0.375f, 2.0 },   { 2, 0.9f, 4.0 }, // 2.5 and 1.5 round to even
        // A subnormal host value is the range's start, the smallest normal one is itself.
        { 3, std::numeric_limits<float>::denorm_min(), 0.0 }, { 3, -std::numeric_limits<float>::denorm_min(), 0.0 },
        { 3, std::numeric_limits<float>::min(), (double) std::numeric_limits<float>::min() },
    };
    for (const auto& c : cases)
    {
        processor->setAutomatedParameterFromHost (c.index, c.host);
        EXPECT_DOUBLE_EQ (processor->getAutomationHandle (c.index)->getParameter()->getValue()->getDouble(), c.expected)
            << c.index << " <- " << c.host;
    }

    // Beyond the handles: nothing is read or written.
    for (int index : { 4, 100, -1 })
    {
        // Indices 4, 100 and -1 lie outside the four handles, so the write is dropped and each
        // getter returns 0, an empty string or null.
        processor->setAutomatedParameterFromHost (index, 0.5f);
        EXPECT_EQ (processor->getAutomatedParameterValue (index), 0.0f);
        EXPECT_EQ (processor->getAutomatedParameterDefault (index), 0.0f);
        EXPECT_EQ (processor->getAutomatedParameterText (index), juce::String());
        EXPECT_EQ (processor->getAutomatedParameterName (index), juce::String());
        EXPECT_EQ (processor->getHostParameter (index), nullptr);
    }
}

TEST_F (HostAutomation, HostWritesGoStraightIntoTheStorage)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    auto wild = floatParameter ("wild", -60.0, 12.0, 0.0);
    auto step = floatParameter ("step", 0.0, 20.0, 0.0);
    for (double c : { 0.0, 10.0, 20.0 })
        step->getChoices()->appendDouble (c);
    processor->addAutomatedParameter (gain.get(), {}, nullptr);
    auto* fixed = new FixedNormalizer (100.0);
    processor->addAutomatedParameter (wild.get(), {}, fixed);
    processor->addAutomatedParameter (step.get(), {}, nullptr);
    CountingListener gainCalls, wildCalls;
    gain->addListener (&gainCalls, true);
    wild->addListener (&wildCalls, true);

    // 0.5 maps to -24, which differs from the stored 0, so the immediate listener runs once.
    host (0).setValue (0.5f);
    EXPECT_EQ (gainCalls.calls, 1);
    host (0).setValue (0.5f); // equal to what is stored: nothing to announce
    EXPECT_EQ (gainCalls.calls, 1);

    // No setter, but within the limits: a value beyond them lands on the end.
    host (1).setValue (0.3f);
    EXPECT_DOUBLE_EQ (wild->getValue()->getDouble(), 12.0);
    EXPECT_EQ (wildCalls.calls, 1);

    // A NaN on either side is a change every time.
    fixed->value = std::numeric_limits<double>::quiet_NaN();
    // NaN never compares equal to what is stored, so these two writes announce twice more, 3 calls
    // in all.
    host (1).setValue (0.3f);
    host (1).setValue (0.3f);
    EXPECT_TRUE (std::isnan (wild->getValue()->getDouble()));
    EXPECT_EQ (wildCalls.calls, 3);

    // The choice index follows host writes.
    host (2).setValue (1.0f);
    EXPECT_EQ (step->getValue()->getChoiceIndex(), 2);
    host (2).setValue (0.5f);
    EXPECT_EQ (step->getValue()->getChoiceIndex(), 1);

    gain->removeListener (&gainCalls, true);
    wild->removeListener (&wildCalls, true);
}

TEST_F (HostAutomation, HostWriteFromAnotherThreadAllocatesNothingAndLocksOnlyTheQueue)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    auto on = parameterTypeSingletons().boolType->createParameter ("on");
    processor->addAutomatedParameter (gain.get(), {}, nullptr);
    processor->addAutomatedParameter (on.get(), {}, nullptr);
    CountingListener immediate, later, onLater;
    gain->addListener (&immediate, true);
    gain->addListener (&later, false);
    on->addListener (&onLater, false);

    int counted = -1, probed = 0, locked = -1;
    // Every write changes a value. The gain steps through host values 0, 0.1 up to 0.9, each
    // different from the one before, starting from 0 dB. The bool alternates, starting with true
    // against its false start. So 100 writes give 100 announcements for each listener. Locks are
    // counted only around the bool write, whose only listener runs on the message thread.
    std::thread hostThread ([&] {
        allocations = 0;
        countingAllocations = true;
        locks = 0;
        for (int i = 0; i < 100; ++i)
        {
            host (0).setValue ((float) (i % 10) / 10.0f);
            // Only message-thread listeners here: the change goes through the queue alone.
            countingLocks = true;
            host (1).setValue (i % 2 == 0 ? 1.0f : 0.0f);
            countingLocks = false;
        }
        host (1).setValue (0.0f); // unchanged: no lock at all
        countingAllocations = false;
        counted = allocations;
        locked = locks;

        // The counter does see allocations.
        allocations = 0;
        countingAllocations = true;
        // A heap-allocated String proves the counter would have seen an allocation if any of the
        // host writes above had made one.
        auto probe = std::make_unique<juce::String> ("probe of the counter");
        countingAllocations = false;
        probed = allocations;
    });
    hostThread.join();
    // Zero allocations were counted across all 201 host writes, including the immediate listener's
    // calls.
    EXPECT_EQ (counted, 0);
    EXPECT_GT (probed, 0);
    EXPECT_EQ (locked, 100); // the type queue's, once per write

    EXPECT_EQ (immediate.calls, 100); // at once, in the host's thread
    // Message-thread listeners run only while the message loop is pumped. Each must reach 100, so
    // no queued announcement was lost.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return later.calls == 100 && onLater.calls == 100; }));

    gain->removeListener (&immediate, true);
    gain->removeListener (&later, false);
    on->removeListener (&onLater, false);
}

TEST_F (HostAutomation, AHostReadWritesAndAnnouncesNothing)
{
    // The host writes the gain through its decibel view and reads it back on its own thread: the
    // read gives the number written, and the decibel view, whose copy of the gain is stale now,
    // is neither brought up to date nor announced there.
    GainSettings g;
    // The host sees the decibel view: 0.25 on -40 to 0 dB is -30 dB, stored as a gain of
    // 10^(-1.5).
    processor->addAutomatedParameter (g.gainDb.get(), {}, nullptr);
    CountingListener decibels;
    g.gainDb->addListener (&decibels, true);

    float read = -1.0f;
    int announced = -1;
    std::thread hostThread ([&] {
        host (0).setValue (0.25f);
        // The count is taken after the write, so only the two reads are measured.
        const int before = decibels.calls;
        read = host (0).getValue();
        host (0).getValue();
        announced = decibels.calls - before;
    });
    hostThread.join();
    EXPECT_FLOAT_EQ (read, 0.25f);
    EXPECT_EQ (announced, 0);
    // On the message thread the view follows the gain as ever.
    EXPECT_NEAR (g.gainDb->getValue()->getDouble(), -30.0, 1e-5);

    g.gainDb->removeListener (&decibels, true);
}

TEST_F (HostAutomation, HostCallsOnOtherThreadsMeetRestoresOfTheState)
{
    // The message thread restores two states in turn (each changes the gain, so every restore
    // postpones and then announces) while a host thread writes and reads both parameters as
    // fast as it can. Nothing the host calls may meet what a restore puts in or takes away.
    GainSettings g;
    // Both the view and the gain are host parameters, so host writes through the view and straight
    // to the gain both overlap the restores.
    processor->addAutomatedParameter (g.gainDb.get(), {}, nullptr);
    processor->addAutomatedParameter (g.gain.get(), {}, nullptr);
    CountingListener later;
    g.gain->addListener (&later, false);
    g.gainDb->addListener (&later, false);

    XmlStateSerializer::Ptr serializer (new XmlStateSerializer());
    serializer->addControllable (g.settings.get(), "volume");
    std::unique_ptr<juce::XmlElement> states[2];
    // The two saved states differ only in the gain, 0.25 and 0.75, so each restore changes it.
    for (int k = 0; k < 2; ++k)
    {
        g.gain->getValue()->setDouble (k == 0 ? 0.25 : 0.75);
        states[k] = serializer->createStateXml();
    }

    // In rounds of fewer writes than the parameter type's queue holds: the message thread
    // drains it between them.
    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> hostDone { false };
        std::thread hostThread ([&] {
            // The seed depends on the round, so a failing round repeats the same sequence of
            // calls.
            std::minstd_rand random ((unsigned) round + 1);
            for (int call = 0; call < 20000; ++call)
            {
                const int index = (int) (random() % 2);
                host (index).setValue ((float) (random() % 101) / 100.0f);
                const float value = host (index).getValue();
                // Whatever a restore is doing at the time, a host read must stay within the 0 to 1
                // host range.
                EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << value;
            }
            hostDone = true;
        });
        int restores = 0;
        // Restores alternate between the two states until the host thread finishes its 20000
        // calls, so at least one restore overlaps it.
        for (; ! hostDone.load(); ++restores)
            serializer->restoreFromXml (*states[restores % 2]);
        hostThread.join();
        EXPECT_GT (restores, 0);
        ASSERT_TRUE (testsupport::drainPostedMessages());
    }

    // The last restore holds once the host has stopped.
    serializer->restoreFromXml (*states[0]);
    EXPECT_DOUBLE_EQ (g.gain->getValue()->getDouble(), 0.25);
    // State 0 holds a gain of 0.25, which the view shows as 20 times log10(0.25), about -12.0412
    // dB.
    EXPECT_NEAR (g.gainDb->getValue()->getDouble(), -12.0412, 1e-4);

    ASSERT_TRUE (testsupport::drainPostedMessages());
    g.gain->removeListener (&later, false);
    g.gainDb->removeListener (&later, false);
}

TEST_F (HostAutomation, SendsAndGesturesReachTheHost)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    auto count = parameterTypeSingletons().intType->createParameter ("count");
    count->getMaximum()->setInt (10);
    auto on = parameterTypeSingletons().boolType->createParameter ("on");
    auto g = processor->addAutomatedParameter (gain.get(), {}, nullptr);
    auto c = processor->addAutomatedParameter (count.get(), {}, nullptr);
    auto o = processor->addAutomatedParameter (on.get(), {}, nullptr);
    HostListener listener;
    for (auto* p : processor->getParameters())
        p->addListener (&listener);

    // Only the gain sends inside a gesture, so the host sees just one begin and one end, both for
    // index 0.
    g->beginGesture();
    g->sendDouble (-24.0);
    g->endGesture();
    c->sendDouble (7.9); // truncated toward zero
    o->sendBool (true);

    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), -24.0);
    EXPECT_EQ (count->getValue()->getInt(), 7);
    EXPECT_TRUE (on->getValue()->getBool());
    // -24 is the middle of -60 to 12, which gives 0.5; 7 of 0 to 10 gives 0.7; true gives 1.
    ASSERT_EQ (listener.values.size(), 3);
    EXPECT_EQ (listener.values[0], std::make_pair (0, 0.5f));
    EXPECT_EQ (listener.values[1], std::make_pair (1, 0.7f));
    EXPECT_EQ (listener.values[2], std::make_pair (2, 1.0f));
    ASSERT_EQ (listener.gestures.size(), 2);
    EXPECT_EQ (listener.gestures[0], std::make_pair (0, true));
    EXPECT_EQ (listener.gestures[1], std::make_pair (0, false));

    for (auto* p : processor->getParameters())
        p->removeListener (&listener);
}

TEST_F (HostAutomation, TextsOfDoublesAreCutToEightCharacters)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, -12.3456789);
    gain->setConverter (new UnitAppendingConverter (" dB", 7, true, 1.0));
    auto whole = floatParameter ("whole", -60.0, 12.0, -12.5);
    whole->setConverter (new UnitAppendingConverter (" dB", 1, true, 1.0));
    auto round = floatParameter ("round", -60.0, 120.0, 100.0);
    round->setConverter (new UnitAppendingConverter (" percent", 0, false, 1.0));
    auto name = parameterTypeSingletons().stringType->createParameter ("name");
    name->getValue()->setText ("a long text. really");
    // Registering in this order gives host indices 0 to 3 to gain, whole, round and name.
    for (auto* p : { gain.get(), whole.get(), round.get(), name.get() })
        processor->addAutomatedParameter (p, {}, nullptr);

    EXPECT_EQ (gain->getValue()->getText(), "-12.3456789 dB");
    // With seven decimals the text is -12.3456789 dB, and the host text keeps only its first eight
    // characters.
    EXPECT_EQ (processor->getAutomatedParameterText (0), "-12.3456");
    EXPECT_EQ (host (0).getCurrentValueAsText(), "-12.3456");
    EXPECT_EQ (processor->getAutomatedParameterText (1), "-12.5 dB");     // 8 characters: whole
    EXPECT_EQ (processor->getAutomatedParameterText (2), "100 percent");  // no "."
    EXPECT_EQ (processor->getAutomatedParameterText (3), "a long text. really"); // not a double

    // Other values are shown as the converter shows them; texts map back.
    EXPECT_EQ (host (1).getText (1.0f, 100), "+12.0 dB");
    // Host value 1.0 is the maximum of 12, shown with its sign. -24.0 dB lies in the middle of -60
    // to 12, so it maps to 0.5.
    EXPECT_FLOAT_EQ (host (1).getValueForText ("-24.0 dB"), 0.5f);
}

TEST_F (HostAutomation, DestructionBreaksTheParameterHandleCycle)
{
    auto gain = floatParameter ("gain", -60.0, 12.0, 0.0);
    // The count before registering. The handle holds a reference to the parameter while the
    // parameter holds the handle, so both outlive the local handle below.
    const int before = gain->getReferenceCount();
    tvrControllableAPI::AutomationHandle* raw = nullptr;
    {
        auto handle = processor->addAutomatedParameter (gain.get(), {}, nullptr);
        raw = handle.get();
        EXPECT_EQ (gain->getAutomationHandle().get(), raw);
    }
    // With the local handle gone, the parameter's count stays raised until the processor is
    // destroyed.
    EXPECT_GT (gain->getReferenceCount(), before);
    processor.reset();
    // Destroying the processor clears the parameter's handle and returns its count to where it
    // was.
    EXPECT_EQ (gain->getAutomationHandle(), nullptr);
    EXPECT_EQ (gain->getReferenceCount(), before); // the handle is gone with its reference
}

TEST_F (HostAutomation, ProgramsApplyTheirCommandLine)
{
    BasicControllable::Ptr settings (new BasicControllable());
    auto gain = settings->addParameter (floatParameter ("gain", -60.0, 12.0, 0.0).get(), false);
    // Same name ignoring case: the later command line replaces the earlier one, and the program
    // with an empty command line still counts, which gives two programs.
    processor->addProgram ("Quiet", "--gain=-30 ");
    processor->addProgram ("quiet", "--gain=-40 "); // same name, ignoring case
    processor->addProgram ("Empty", {});
    ASSERT_EQ (processor->getNumPrograms(), 2);
    EXPECT_EQ (processor->getCurrentProgram(), -1);
    EXPECT_EQ (processor->getProgramName (5), juce::String());

    // Programs are applied through the program serializer. With no controllable added to it yet,
    // selecting a program changes nothing.
    processor->setCurrentProgram (0); // nothing registered yet: no change
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), 0.0);
    processor->getProgramSerializer().addControllable (settings.get(), {});
    processor->setCurrentProgram (0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // Program 0 carries the later command line, so the gain becomes -40.
    EXPECT_DOUBLE_EQ (gain->getValue()->getDouble(), -40.0);
    EXPECT_FALSE (processor->isSuspended());
}

TEST_F (HostAutomation, StateBlockIsPinnedByGoldenBytes)
{
    BasicControllable::Ptr settings (new BasicControllable());
    auto gain = settings->addParameter (floatParameter ("gain", -60.0, 12.0, -6.0).get(), false);
    auto on = settings->addParameter (parameterTypeSingletons().boolType->createParameter ("on").get(), false);

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    // With nothing registered the block is not written at all, so its size stays 0.
    EXPECT_EQ (block.getSize(), 0u); // nothing registered: the block is left alone

    processor->getStateSerializer().addControllable (settings.get(), "track0.volume");
    processor->getStateInformation (block);
    // The expected block has eight header bytes: four fixed ones, then the length of the text plus
    // its zero byte, low byte first. The XML text follows, with its zero byte. Doubles are written
    // with ten decimals.
    const char text[] = "<state><c prefix=\"track0.volume\"><p name=\"gain\" value=\"-6.0000000000\"/>"
                        "<p name=\"on\" value=\"false\"/></c></state>";
    const auto textBytes = sizeof (text) - 1;
    juce::MemoryBlock golden;
    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, (juce::uint8) (textBytes + 1), 0, 0, 0 };
    golden.append (header, sizeof (header));
    golden.append (text, sizeof (text)); // the text and its zero byte
    EXPECT_EQ (block, golden);

    // Into a second processor, whose save gives the same bytes.
    TestProcessor second;
    BasicControllable::Ptr other (new BasicControllable());
    auto otherGain = other->addParameter (floatParameter ("gain", -60.0, 12.0, 0.0).get(), false);
    auto otherOn = other->addParameter (parameterTypeSingletons().boolType->createParameter ("on").get(), false);
    otherOn->getValue()->setBool (true);
    second.getStateSerializer().addControllable (other.get(), "track0.volume");
    // The second processor's parameters start at different values (gain 0, on true), so the
    // restore changes both, and saving again must give the same bytes.
    second.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_DOUBLE_EQ (otherGain->getValue()->getDouble(), -6.0);
    EXPECT_FALSE (otherOn->getValue()->getBool());
    juce::MemoryBlock again;
    second.getStateInformation (again);
    EXPECT_EQ (again, golden);

    // A foreign block changes nothing.
    const char foreign[] = "CPRP0000<state/>";
    // A block whose header does not match leaves the gain as it was restored.
    second.setStateInformation (foreign, (int) sizeof (foreign));
    EXPECT_DOUBLE_EQ (otherGain->getValue()->getDouble(), -6.0);
}

TEST (StateBlock, ReaderStaysWithinTheBlock)
{
    const juce::String text ("<state a=\"1\"/>");
    const auto n = (juce::uint32) text.getNumBytesAsUTF8();
    // Builds the four fixed bytes, then the length field low byte first, then the text without its
    // zero byte, and the zero byte if asked.
    auto makeBlock = [&] (juce::uint32 length, bool withZero) {
        std::vector<juce::uint8> bytes = { 0x56, 0x43, 0x32, 0x21 };
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((juce::uint8) (length >> (8 * i)));
        bytes.insert (bytes.end(), text.toRawUTF8(), text.toRawUTF8() + n);
        if (withZero)
            bytes.push_back (0);
        return bytes;
    };
    struct Case { const char* what; juce::uint32 length; bool withZero; bool parses; };
    // A length that reaches at least the end of the text, or runs past the data, still parses
    // within the bytes given. A length that cuts the text, or a length of zero, does not.
    const Case cases[] = {
        { "length with the zero byte", n + 1, true, true },
        { "length without it", n, true, true },
        { "no zero byte at all", n, false, true },
        { "length beyond the data", 0xffffffffu, false, true },
        { "length beyond the data, zero byte", n + 1000, true, true },
        { "length cutting the text", n - 3, true, false },
        { "length zero", 0, true, false },
    };
    for (const auto& c : cases)
    {
        // An exact-size heap copy, so a read past the end shows in the sanitizer build.
        const auto bytes = makeBlock (c.length, c.withZero);
        std::unique_ptr<juce::uint8[]> exact (new juce::uint8[bytes.size()]);
        std::copy (bytes.begin(), bytes.end(), exact.get());
        auto xml = StateBlock::read (exact.get(), bytes.size());
        EXPECT_EQ (xml != nullptr, c.parses) << c.what;
        if (xml != nullptr)
        {
            EXPECT_EQ (xml->getIntAttribute ("a"), 1) << c.what;
        }
    }

    auto good = makeBlock (n + 1, true);
    // Each of these reads gives null: one header byte changed, only the eight header bytes given,
    // a null pointer, or text that is not valid UTF-8.
    good[0] = 0x57;
    EXPECT_EQ (StateBlock::read (good.data(), good.size()), nullptr);
    EXPECT_EQ (StateBlock::read (good.data(), 8), nullptr);
    EXPECT_EQ (StateBlock::read (nullptr, 100), nullptr);
    const juce::uint8 invalidUtf8[] = { 0x56, 0x43, 0x32, 0x21, 4, 0, 0, 0, '<', 0xff, 0xfe, '>' };
    EXPECT_EQ (StateBlock::read (invalidUtf8, sizeof (invalidUtf8)), nullptr);
}
