/*
 * Tests two typed ways of reaching a parameter's number other than the generic value interface.
 * Typed handles wrap a parameter definition to get and set its value, default, limits and choices
 * as numbers, optionally through a modifier. They also expose the atomic storage through
 * getDirect. Shortcut values bind to a parameter value and walk any chain of forwarding parameters
 * down to the one that stores the number. They then read and write that storage directly, while
 * still applying the chain's modifiers, the storage's limits and its choice index.
 */
#include "controllablelib/handle/ParameterHandles.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/ShortcutValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tvrControllableLib;
using namespace tvrControllableHandle;
using tvrControllableAPI::ParameterDef;

TEST (ParameterHandles, FloatHandleReadsWritesAndSetsLimits)
{
    auto p = parameterTypeSingletons().floatType->createParameter ("tune");
    FloatParamDefHandle handle (p.get());

    // On a fresh parameter, setting the default also sets the current value. Setting the limits
    // afterwards does not move it.
    handle.getDefault().set (0.5);
    EXPECT_DOUBLE_EQ (p->getDefaultValue()->getDouble(), 0.5);
    EXPECT_DOUBLE_EQ (p->getValue()->getDouble(), 0.5);
    handle.getMinimum().set (-1.0);
    handle.getMaximum().set (1.0);
    EXPECT_DOUBLE_EQ (p->getValue()->getDouble(), 0.5); // limits leave the current value alone
    EXPECT_DOUBLE_EQ (handle.getMaximum().get(), 1.0);

    struct Case { double in, out; };
    // Writes are clamped to the limits just set, so 2.5 lands on 1 and -7 on -1. The direct atomic
    // pointer holds the same clamped number.
    for (const auto c : { Case { 0.25, 0.25 }, Case { 2.5, 1.0 }, Case { -7.0, -1.0 } })
    {
        handle.setValue (c.in);
        EXPECT_DOUBLE_EQ (handle.getValue(), c.out) << c.in;
        ASSERT_NE (handle.getDirect(), nullptr);
        EXPECT_DOUBLE_EQ (handle.getDirect()->load(), c.out);
    }

    // Through a modifier: stored linear, shown in decibels.
    auto gain = parameterTypeSingletons().floatType->createParameter ("gain");
    FloatParamDefHandle gainHandle (gain.get());
    // With the decibel modifier the handle works in decibels, while the storage holds 10^(-6/20),
    // about 0.501187.
    gainHandle.setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));
    gainHandle.setValue (-6.0);
    EXPECT_NEAR (gainHandle.getValue(), -6.0, 1e-5); // the modifier works in float precision
    EXPECT_NEAR (gainHandle.getDirect()->load(), 0.501187, 1e-6);

    handle.getChoices().append (0.0);
    handle.getChoices().append (0.75);
    EXPECT_DOUBLE_EQ (handle.getChoices().getChoice (1)->get(), 0.75);
    // An index past the two choices still yields an object, and it reads 0.0.
    EXPECT_DOUBLE_EQ (handle.getChoices().getChoice (9)->get(), 0.0);

    auto list = parameterTypeSingletons().floatListType->createParameter ("marks");
    list->getValueList()->appendDouble (3.5);
    FloatParamDefHandle listHandle (list.get());
    // A list parameter has no single stored number, so getDirect is null and its elements are read
    // through getValueList.
    EXPECT_EQ (listHandle.getDirect(), nullptr);
    EXPECT_DOUBLE_EQ (listHandle.getValueList (0)->get(), 3.5);
}

TEST (ParameterHandles, BoolHandle)
{
    auto p = parameterTypeSingletons().boolType->createParameter ("solo");
    BoolParamDefHandle handle (p.get());
    handle.getDefault().set (true);
    EXPECT_TRUE (p->getDefaultValue()->getBool());
    EXPECT_TRUE (handle.getValue());
    handle.setValue (false);
    EXPECT_FALSE (p->getValue()->getBool());
    ASSERT_NE (handle.getDirect(), nullptr);
    EXPECT_FALSE (handle.getDirect()->load());
}

TEST (ShortcutValues, FollowForwardingChainsToTheStorage)
{
    auto stored = parameterTypeSingletons().floatType->createParameter ("gain");
    stored->getMaximum()->setDouble (2.0);
    stored->getValue()->setDouble (1.0);
    auto middle = stored->createForwardingParameter ("middle", nullptr);
    auto outer = middle->createForwardingParameter ("outer", nullptr);

    FloatShortcutValue shortcut;
    shortcut.bind (outer->getValue());
    shortcut.refresh();
    // The three values are the outer view, the middle view and the storing value. Rebinding to a
    // shorter chain rebuilds the list, to two values and then to one.
    ASSERT_EQ (shortcut.getValues().size(), 3);
    EXPECT_EQ (shortcut.getStorage(), dynamic_cast<FloatParameterValue&> (*stored->getValue()).getStorage());
    EXPECT_EQ (shortcut.getStorageParameter(), stored.get());
    EXPECT_FALSE (shortcut.getHasChoices());
    EXPECT_FALSE (shortcut.getHasModifiers());
    EXPECT_DOUBLE_EQ (shortcut.read(), 1.0);

    shortcut.rebind (middle->getValue());
    EXPECT_EQ (shortcut.getValues().size(), 2);
    shortcut.rebind (stored->getValue());
    EXPECT_EQ (shortcut.getValues().size(), 1);

    // A write goes past the setters, yet within the storage's limits: beyond the maximum it
    // lands on it.
    EXPECT_TRUE (shortcut.write (5.0));
    // The first write of 5.0 moved the storage to its maximum of 2.0 and returned true. This
    // repeat finds 2.0 already stored and returns false.
    EXPECT_FALSE (shortcut.write (5.0));
    EXPECT_DOUBLE_EQ (stored->getValue()->getDouble(), 2.0);
}

TEST (ShortcutValues, AWriteTheModifiersRoundPastALimitLandsOnIt)
{
    // The decibel modifier's power runs in single precision: +2 dB maps to 1.2589254379,
    // above a maximum of 10^0.1 = 1.2589254118; -40 dB and below map to 0.
    auto linear = parameterTypeSingletons().floatType->createParameter ("gain");
    linear->getMinimum()->setDouble (0.0);
    linear->getMaximum()->setDouble (std::pow (10.0, 0.1));
    auto db = linear->createForwardingParameter ("gainDb", nullptr);
    db->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));

    FloatShortcutValue shortcut;
    shortcut.rebind (db->getValue());
    // +2 dB becomes a single-precision gain just above the maximum and is stored as the maximum
    // itself. -60 dB lies past the -40 floor and stores 0. -6 dB lies inside the range and is
    // stored exactly as the modifier gives it.
    EXPECT_TRUE (shortcut.write (2.0));
    EXPECT_EQ (linear->getValue()->getDouble(), std::pow (10.0, 0.1));
    EXPECT_TRUE (shortcut.write (-60.0));
    EXPECT_EQ (linear->getValue()->getDouble(), 0.0);
    EXPECT_TRUE (shortcut.write (-6.0));
    EXPECT_EQ (linear->getValue()->getDouble(), 0.5011872053146362) << "inside the range, as the modifier gives it";
}

TEST (ShortcutValues, ReadAndWriteThroughTheChainsModifiers)
{
    // Stored linear, the forwarding parameter shows decibels.
    auto linear = parameterTypeSingletons().floatType->createParameter ("gain");
    linear->getChoices()->appendDouble (1.0);
    auto db = linear->createForwardingParameter ("gainDb", nullptr);
    db->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));

    FloatShortcutValue shortcut;
    shortcut.rebind (db->getValue());
    // Both flags come from the chain: the modifier sits on the view and the choice sits on the
    // stored gain.
    EXPECT_TRUE (shortcut.getHasModifiers());
    EXPECT_TRUE (shortcut.getHasChoices());
    EXPECT_TRUE (shortcut.write (-6.0));
    EXPECT_NEAR (linear->getValue()->getDouble(), 0.501187, 1e-6);
    EXPECT_NEAR (shortcut.read(), -6.0, 1e-5);
    // 0.501187 matches no choice, so the index is -1. Writing 0 dB stores 1.0, the only choice,
    // which gives index 0.
    EXPECT_EQ (linear->getValue()->getChoiceIndex(), -1);
    EXPECT_TRUE (shortcut.write (0.0));
    EXPECT_EQ (linear->getValue()->getChoiceIndex(), 0);

    // Unbound: reads the fallback and ignores writes; a value of another type binds nothing.
    IntShortcutValue unbound;
    // Unbound, a read returns 0 and a write returns false. Rebinding an int shortcut to a float
    // value still leaves it unbound.
    EXPECT_EQ (unbound.read(), 0);
    EXPECT_FALSE (unbound.write (3));
    unbound.rebind (linear->getValue());
    EXPECT_FALSE (unbound.isBound());

    auto flag = parameterTypeSingletons().boolType->createParameter ("on");
    BoolShortcutValue boolShortcut (flag->getValue());
    // The bool parameter gets its two choices from its type, and writing true sets the choice
    // index to 1.
    EXPECT_TRUE (boolShortcut.getHasChoices()); // false and true
    EXPECT_TRUE (boolShortcut.write (true));
    EXPECT_TRUE (flag->getValue()->getBool());
    EXPECT_EQ (flag->getValue()->getChoiceIndex(), 1);
}
