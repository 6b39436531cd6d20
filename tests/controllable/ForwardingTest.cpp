/*
 * Tests forwarding parameters. A forwarding parameter is a view created from a target parameter,
 * and it reads and writes through the target's storage, optionally through a modifier and a text
 * converter. The fixture builds a linear gain from 0 to 1 and a decibel view of it, and most tests
 * write one side and check the other. Reads of the view recompute from the target, and listeners
 * on the view hear of the target's changes. The tests also cover NaN in the target, the view's own
 * choice and value lists, views of int, string and bool parameters, and releasing either side
 * first.
 */
#include "RecordingListener.h"

#include "controllablelib/lib/DecibelValueConverter.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/ForwardingParameterValues.h"
#include "controllablelib/lib/ParameterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tvrControllableLib;
using tvrControllableAPI::ParameterDef;

namespace
{
// A linear gain from 0 to 1 and its transient view in decibels.
struct GainWithDecibels
{
    GainWithDecibels()
    {
        // The gain is set to 0.5, so the view starts at 20 times log10(0.5), about -6.0206 dB. The
        // default of 1.0 shows as 0 dB.
        gain = parameterTypeSingletons().floatType->createParameter ("gain");
        gain->getMinimum()->setDouble (0.0);
        gain->getMaximum()->setDouble (1.0);
        gain->getDefaultValue()->setDouble (1.0);
        gain->getValue()->setDouble (0.5);
        // A null type keeps the target's type for the view, as the checks of the string, bool and
        // int views below show.
        gainDb = gain->createForwardingParameter ("gainDb", nullptr);
        gainDb->setConverter (new DecibelValueConverter (-40.0, 1));
        // The modifier maps between the stored linear gain and decibels with -40 as the floor, so
        // the gain limits 0 and 1 show as -40 and 0.
        gainDb->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));
        gainDb->setTransient (true);
    }

    ParameterDef::Ptr gain, gainDb;
};
} // namespace

TEST (Forwarding, ReadsAndWritesThroughTheTarget)
{
    GainWithDecibels g;
    EXPECT_NEAR (g.gainDb->getValue()->getDouble(), -6.0206, 1e-4);
    EXPECT_EQ (g.gainDb->getValue()->getText(), "-6.0 dB");
    // The view's limits and default are the target's, passed through the modifier, not numbers
    // stored on the view.
    EXPECT_EQ (g.gainDb->getMaximum()->getDouble(), 0.0);
    EXPECT_EQ (g.gainDb->getMinimum()->getDouble(), -40.0);
    EXPECT_EQ (g.gainDb->getDefaultValue()->getDouble(), 0.0);
    EXPECT_EQ (g.gainDb->getValue()->getKind(), 1);
    EXPECT_EQ (g.gainDb->getMaximum()->getKind(), 5);

    // Each row writes decibels, then checks the stored gain and the read-back. -55 lies below the
    // floor, so it stores 0 and reads back -40. +6 lies above 0 dB and is clamped to the gain's
    // maximum of 1. The -6 row expects 10^(-6/20) exactly as the single-precision modifier gives
    // it, compared with no tolerance.
    const struct { double db; double gain; double shownDb; } writes[] = {
        { -40.0, 0.0, -40.0 }, { -55.0, 0.0, -40.0 }, { 6.0, 1.0, 0.0 }, { 0.0, 1.0, 0.0 }, { -6.0, 0.5011872053146362, -6.0 },
    };
    for (const auto& w : writes)
    {
        // A return of 0 marks each write as accepted, including the rows that get clamped.
        EXPECT_EQ (g.gainDb->getValue()->setDouble (w.db), 0);
        EXPECT_EQ (g.gain->getValue()->getDouble(), w.gain) << w.db;
        EXPECT_NEAR (g.gainDb->getValue()->getDouble(), w.shownDb, 1e-5) << w.db;
    }

    // At the floor getDouble gives -40 but the text is -inf dB, and parsing that text stores a
    // gain of exactly 0.
    EXPECT_EQ (g.gainDb->getValue()->setText ("-inf dB"), 0);
    EXPECT_EQ (g.gain->getValue()->getDouble(), 0.0);
    EXPECT_EQ (g.gainDb->getValue()->getText(), "-inf dB");
}

// The test writes through getStorage, which skips the setters, so nothing is announced. The read
// must still see the change: 20 times log10(0.1) is -20 dB.
TEST (Forwarding, ReadSeesTargetChangeBeforeAnyAnnouncement)
{
    GainWithDecibels g;
    RecordingListener listener;
    g.gainDb->addListener (&listener, false);
    // Change the stored number behind the target's back: no announcement at all.
    auto* stored = dynamic_cast<FloatParameterValue*> (g.gain->getValue());
    ASSERT_NE (stored, nullptr);
    *stored->getStorage() = 0.1;
    EXPECT_NEAR (g.gainDb->getValue()->getDouble(), -20.0, 1e-9);
    g.gainDb->removeListener (&listener, false);
}

// Reading all four values first refreshes the view's local copies. One real change of the target
// then gives exactly two listener calls, and writing the same 0.25 again adds none.
TEST (Forwarding, TargetChangeRunsForwardingListenersTwice)
{
    GainWithDecibels g;
    // Local copies are refreshed by reads; a bound control reads all of them first.
    for (auto* v : { g.gainDb->getValue(), g.gainDb->getMinimum(), g.gainDb->getMaximum(), g.gainDb->getDefaultValue() })
        v->getDouble();
    RecordingListener listener;
    g.gainDb->addListener (&listener, false);
    g.gain->getValue()->setDouble (0.25);
    EXPECT_EQ (listener.calls, 2);
    g.gain->getValue()->setDouble (0.25);
    EXPECT_EQ (listener.calls, 2);
    g.gainDb->removeListener (&listener, false);
}

TEST (Forwarding, ATargetHoldingNaNIsNotAnnouncedAgainAtEveryRead)
{
    // A listener that reads the forwarding value again, as the widgets and the mixer do. With a
    // NaN counted as a change at every read, each read announced again and the stack
    // overflowed (here the listener stops reading at its 100th call).
    for (const bool immediate : { true, false })
    {
        SCOPED_TRACE (immediate ? "immediate" : "message thread");
        GainWithDecibels g;
        // This first read brings the view's copies up to date before the listener is added.
        g.gainDb->getValue()->getDouble();
        RecordingListener listener;
        listener.onCall = [&] (tvrControllableAPI::Parameter::Ptr) {
            // The cap stops an announcement that repeats at every read from recursing without end.
            // The later check of fewer than 10 calls shows the announcements stop well before the
            // cap.
            if (listener.calls < 100)
                g.gainDb->getValue()->getDouble();
        };
        g.gainDb->addListener (&listener, immediate);
        g.gain->getValue()->setDouble (std::numeric_limits<double>::quiet_NaN());
        EXPECT_TRUE (std::isnan (g.gainDb->getValue()->getDouble()));
        EXPECT_GT (listener.calls, 0);
        EXPECT_LT (listener.calls, 10);
        g.gainDb->removeListener (&listener, immediate);
    }
}

// Appending to the target's choices and value list leaves the view's lists empty. setUndefined on
// the target reads through the view as undefined, with empty text.
TEST (Forwarding, KeepsItsOwnListsAndFollowsUndefined)
{
    GainWithDecibels g;
    g.gain->getChoices()->appendDouble (0.5);
    g.gain->getValueList()->appendDouble (0.5);
    EXPECT_EQ (g.gainDb->getChoices()->size(), 0);
    EXPECT_EQ (g.gainDb->getValueList()->size(), 0);

    g.gain->getValue()->setUndefined();
    EXPECT_TRUE (g.gainDb->getValue()->isUndefined());
    EXPECT_EQ (g.gainDb->getValue()->getText(), "");
}

TEST (Forwarding, OtherTypes)
{
    // A double view of an int parameter: its limits follow the target's, and the target rounds.
    auto steps = parameterTypeSingletons().intType->createParameter ("steps");
    steps->getMaximum()->setInt (10);
    // Passing the float type gives a double view of an int target. The target stores 7.4 as 7,
    // which reads back as 7.0, and 12 lands on the maximum of 10.
    auto view = steps->createForwardingParameter ("stepsView", parameterTypeSingletons().floatType.get());
    EXPECT_NE (dynamic_cast<ForwardingFloatParameterValue*> (view->getValue()), nullptr);
    view->getValue()->setDouble (7.4);
    EXPECT_EQ (steps->getValue()->getInt(), 7);
    EXPECT_EQ (view->getValue()->getDouble(), 7.0);
    view->getValue()->setDouble (12.0);
    EXPECT_EQ (steps->getValue()->getInt(), 10);

    auto label = parameterTypeSingletons().stringType->createParameter ("label");
    auto labelView = label->createForwardingParameter ("labelView", nullptr);
    EXPECT_NE (dynamic_cast<ForwardingStringParameterValue*> (labelView->getValue()), nullptr);
    labelView->getValue()->setText ("lead");
    EXPECT_EQ (label->getValue()->getText(), "lead");

    auto mute = parameterTypeSingletons().boolType->createParameter ("mute");
    auto alias = mute->createForwardingParameter ("muted", nullptr);
    EXPECT_NE (dynamic_cast<ForwardingBoolParameterValue*> (alias->getValue()), nullptr);
    alias->getValue()->setBool (true);
    EXPECT_TRUE (mute->getValue()->getBool());
    EXPECT_EQ (alias->getChoices()->size(), 2); // its own, from its type

    auto count = parameterTypeSingletons().intType->createParameter ("count");
    auto countAlias = count->createForwardingParameter ("countAlias", nullptr);
    EXPECT_NE (dynamic_cast<ForwardingIntParameterValue*> (countAlias->getValue()), nullptr);
    count->getValue()->setInt (3);
    EXPECT_EQ (countAlias->getValue()->getInt(), 3);
}

// The first block drops both local references to the target, yet the view still reads -6.0206 dB.
// The second drops the view, which leaves the target with no listeners, so the later write reaches
// nothing of the view.
TEST (Forwarding, EitherDestructionOrderIsClean)
{
    RecordingListener listener;
    {
        GainWithDecibels g; // target first
        g.gainDb->addListener (&listener, false);
        auto target = g.gain;
        g.gain = nullptr;
        target = nullptr;
        EXPECT_NEAR (g.gainDb->getValue()->getDouble(), -6.0206, 1e-4);
        g.gainDb->removeListener (&listener, false);
    }
    {
        GainWithDecibels g; // forwarding parameter first
        g.gainDb = nullptr;
        EXPECT_FALSE (g.gain->hasListeners());
        g.gain->getValue()->setDouble (0.75); // must not reach a destroyed forwarding value
        EXPECT_EQ (g.gain->getValue()->getDouble(), 0.75);
    }
}
