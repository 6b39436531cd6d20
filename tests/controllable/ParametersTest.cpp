/*
 * Exercises the parameter model through its public interface. Each parameter made from a shared
 * type singleton owns a current value, a default, a minimum, a maximum, a choices list and a value
 * list. The tests check how those members clamp, match choices, convert across types and copy.
 * Call counts from RecordingListener show which operations announce a change and which stay
 * silent, including while a PostponedChangeScope holds changes back. The last tests cover
 * BasicControllable lookup, its describe text and releasing a controllable that still has a
 * listener attached.
 */
#include "RecordingListener.h"

#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/GenericParameterValue.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/PostponedChangeScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tvrControllableLib;
using tvrControllableAPI::ParameterDef;

namespace
{
// Shorthand for the shared type singletons, so every parameter below comes from the same type
// objects.
const ParameterTypeSingletons& types() { return parameterTypeSingletons(); }

// A parameter with a message-thread listener; these tests run on the message thread, so every
// announcement reaches it at once.
struct Watched
{
    // The listener is attached as soon as the parameter exists, so each count starts from zero and
    // no announcement is missed.
    explicit Watched (tvrControllableAPI::ParameterType& type, const char* name = "p") : parameter (type.createParameter (name))
    {
        parameter->addListener (&listener, false);
    }
    // The body runs before any member is destroyed; listener is declared last and so is destroyed
    // first, and removing it here keeps the parameter from holding a pointer to a destroyed
    // listener.
    ~Watched() { parameter->removeListener (&listener, false); }

    ParameterDef::Ptr parameter;
    RecordingListener listener;
};
} // namespace

// A new float parameter has a defined value and default of 0, undefined limits and no choices;
// each member reports its own kind number, and these are the numbers later tests pass to
// createValue and createValueList for the member being replaced.
TEST (Parameter, FreshState)
{
    auto p = types().floatType->createParameter ("tune");
    EXPECT_FALSE (p->getValue()->isUndefined());
    EXPECT_EQ (p->getValue()->getDouble(), 0.0);
    EXPECT_FALSE (p->getDefaultValue()->isUndefined());
    EXPECT_TRUE (p->getMinimum()->isUndefined());
    EXPECT_TRUE (p->getMaximum()->isUndefined());
    EXPECT_EQ (p->getChoices()->size(), 0);
    EXPECT_EQ (p->getValue()->getKind(), 1);
    EXPECT_EQ (p->getDefaultValue()->getKind(), 3);
    EXPECT_EQ (p->getMinimum()->getKind(), 4);
    EXPECT_EQ (p->getMaximum()->getKind(), 5);
    EXPECT_EQ (p->getChoices()->getKind(), 6);
    EXPECT_EQ (p->getValueList()->getKind(), 2);

    // A bool parameter starts with the choices false and true, limits false and true, and a false
    // value sitting at choice index 0.
    auto b = types().boolType->createParameter ("mute");
    ASSERT_EQ (b->getChoices()->size(), 2);
    EXPECT_FALSE (b->getChoices()->getItem (0)->getBool());
    EXPECT_TRUE (b->getChoices()->getItem (1)->getBool());
    EXPECT_FALSE (b->getMinimum()->isUndefined());
    EXPECT_FALSE (b->getMinimum()->getBool());
    EXPECT_TRUE (b->getMaximum()->getBool());
    EXPECT_EQ (b->getValue()->getChoiceIndex(), 0);

    auto s = types().stringType->createParameter ("label");
    EXPECT_EQ (s->getValue()->getText(), "");
    // An undefined text value still holds the digit zero.
    EXPECT_EQ (s->getMinimum()->getText(), "0");
    // Unlike the string type, an undefined float limit reads back as empty text.
    EXPECT_EQ (types().floatType->createParameter ("x")->getMinimum()->getText(), "");
}

// Storing a value clamps it into the current limits: 2.5 becomes the maximum 1.0 and -3.0 becomes
// the minimum 0.0, while the maximum can then be raised to 2.5 as given.
TEST (Parameter, ClampingByKind)
{
    auto p = types().floatType->createParameter ("gain");
    p->getMinimum()->setDouble (0.0);
    p->getMaximum()->setDouble (1.0);

    p->getValue()->setDouble (2.5);
    EXPECT_EQ (p->getValue()->getDouble(), 1.0);
    p->getValue()->setDouble (-3.0);
    EXPECT_EQ (p->getValue()->getDouble(), 0.0);
    p->getMaximum()->setDouble (2.5);
    EXPECT_EQ (p->getMaximum()->getDouble(), 2.5);

    // Minimum above the maximum: the maximum wins.
    p->getMinimum()->setDouble (5.0);
    p->getMaximum()->setDouble (3.0);
    p->getValue()->setDouble (4.0);
    EXPECT_EQ (p->getValue()->getDouble(), 3.0);

    auto i = types().intType->createParameter ("steps");
    i->getMinimum()->setInt (-2);
    i->getMaximum()->setInt (2);
    i->getValue()->setInt (7);
    EXPECT_EQ (i->getValue()->getInt(), 2);
    // Text stored into an int value goes through number conversion, and "0.5" ends up as 0, inside
    // the -2..2 range.
    i->getValue()->setText ("0.5");
    EXPECT_EQ (i->getValue()->getInt(), 0);

    // String limits compare as text: "a" sorts before the minimum "b", so the value is raised to
    // "b".
    auto s = types().stringType->createParameter ("name");
    s->getMinimum()->setText ("b");
    s->getValue()->setText ("a");
    EXPECT_EQ (s->getValue()->getText(), "b");
}

// The choice index comes from near-equality with the choices: 2.00000001 still matches choice 1
// while 2.000001 does not, so the tolerance lies between those two gaps; no match gives -1.
TEST (Parameter, ChoiceTracking)
{
    auto p = types().floatType->createParameter ("interval");
    for (double c : { 1.0, 2.0, 3.0 })
        p->getChoices()->appendDouble (c);

    const struct { double value; int index; } cases[] = { { 2.00000001, 1 }, { 2.5, -1 }, { 1.0, 0 }, { 3.0, 2 }, { 2.000001, -1 } };
    for (const auto& c : cases)
    {
        p->getValue()->setDouble (c.value);
        EXPECT_EQ (p->getValue()->getChoiceIndex(), c.index) << c.value;
    }

    // 2.5 is equally far from 2 and 3, and the nearest choice returned is 2, the lower one.
    p->getValue()->setDouble (2.5);
    auto* nearest = p->getValue()->getNearestChoice();
    ASSERT_NE (nearest, nullptr);
    EXPECT_EQ (nearest->getDouble(), 2.0);

    // Replacing the choices list recomputes the current value's index.
    auto newChoices = types().floatType->createValueList (p.get(), 6);
    newChoices->appendDouble (2.5);
    p->getChoices()->replaceWith (newChoices.get());
    // The current value 2.5 matches the only new choice, so its index is recomputed as 0.
    EXPECT_EQ (p->getValue()->getChoiceIndex(), 0);

    // With no choices a float value is its own nearest choice, while an int value gets nullptr.
    auto noChoices = types().floatType->createParameter ("plain");
    EXPECT_EQ (noChoices->getValue()->getNearestChoice(), noChoices->getValue());
    EXPECT_EQ (types().intType->createParameter ("i")->getValue()->getNearestChoice(), nullptr);
}

// Only a store that changes the held number announces, with NaN treated as never equal to itself.
TEST (Parameter, Announcements)
{
    Watched w (*types().floatType);
    auto& value = *w.parameter->getValue();

    value.setDouble (0.0); // what it holds already
    EXPECT_EQ (w.listener.calls, 0);
    value.setDouble (0.25);
    EXPECT_EQ (w.listener.calls, 1);
    value.setDouble (0.25);
    EXPECT_EQ (w.listener.calls, 1);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal to every number, itself included, so both stores count as changes and
    // the total goes from 1 to 3.
    value.setDouble (nan);
    value.setDouble (nan);
    EXPECT_EQ (w.listener.calls, 3);
    EXPECT_TRUE (std::isnan (value.getDouble()));

    // An undefined value receiving the number it holds becomes defined silently.
    auto& minimum = *w.parameter->getMinimum();
    minimum.setDouble (0.0);
    EXPECT_FALSE (minimum.isUndefined());
    EXPECT_EQ (w.listener.calls, 3);

    // setUndefined announces every time and keeps the number.
    value.setDouble (0.5);
    minimum.setUndefined();
    minimum.setUndefined();
    EXPECT_EQ (w.listener.calls, 6);
    EXPECT_TRUE (minimum.isUndefined());
    EXPECT_EQ (minimum.getDouble(), 0.0);

    // Setters and modifiers announce nothing.
    w.parameter->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));
    w.parameter->setConverter (types().intType->getDefaultConverter().get());
    EXPECT_EQ (w.listener.calls, 6);
}

// -6 is stored as about 0.50119, which is 10^(-6/20), and reads back as -6 within 1e-5; -80 lies
// below the -40 passed first to the constructor, so it is stored as 0 and shown as -40, both as a
// double and as an int.
TEST (Parameter, ModifierMapsStoredAndShown)
{
    auto p = types().floatType->createParameter ("gainDb");
    p->setModifier (new DecibelValueModifier (-40.0, 20.0, 1.0));
    // getStoredValue exists only on the concrete double value class, so the test casts down to it
    // and stops if the type made another class.
    auto* value = dynamic_cast<GenericParameterValue<double>*> (p->getValue());
    ASSERT_NE (value, nullptr);

    p->getValue()->setDouble (-6.0);
    // Compared exactly, so the stored number must match this value bit for bit, not just nearly.
    EXPECT_EQ (value->getStoredValue(), 0.5011872053146362);
    EXPECT_NEAR (p->getValue()->getDouble(), -6.0, 1e-5);
    p->getValue()->setDouble (-80.0);
    EXPECT_EQ (value->getStoredValue(), 0.0);
    EXPECT_EQ (p->getValue()->getDouble(), -40.0);
    EXPECT_EQ (p->getValue()->getInt(), -40);
}

// Append returns 0 on success; the index-based calls return 1 for any index outside 0..size-1 and
// leave the list as it was.
TEST (ValueList, IndicesAndAppends)
{
    Watched w (*types().floatType);
    auto& list = *w.parameter->getValueList();

    EXPECT_EQ (list.appendDouble (0.0), 0); // the new item's first store keeps 0: no announcement
    EXPECT_EQ (w.listener.calls, 0);
    // The second append stores 1.5 over the new item's 0, so exactly one announcement follows.
    EXPECT_EQ (list.appendDouble (1.5), 0);
    EXPECT_EQ (w.listener.calls, 1);
    ASSERT_EQ (list.size(), 2);

    auto& other = *w.parameter->getDefaultValue();
    // -1, 2 (one past the last of two items) and 100 cover below, just above and far above the
    // valid range.
    for (int bad : { -1, 2, 100 })
    {
        EXPECT_EQ (list.setItem (bad, other), 1) << bad;
        EXPECT_EQ (list.removeItemAt (bad), 1) << bad;
        EXPECT_EQ (list.getItem (bad), nullptr) << bad;
    }
    EXPECT_EQ (list.size(), 2);
    // other is the parameter's default value, not a list item, so removing it fails with 1.
    EXPECT_EQ (list.removeItem (&other), 1);

    // setItem copies other's number into item 1 rather than inserting other itself, so item 1 now
    // holds the default 0.
    EXPECT_EQ (list.setItem (1, other), 0);
    EXPECT_EQ (list.getItem (1)->getDouble(), 0.0);
    EXPECT_EQ (list.removeItemAt (0), 0);
    EXPECT_EQ (list.size(), 1);

    list.clear();
    EXPECT_EQ (list.size(), 0);
}

// assignFrom copies every item and announces once for the whole list, not once per item.
TEST (ValueList, AssignFromAnnouncesOnce)
{
    Watched target (*types().floatType, "target");
    auto source = types().floatType->createParameter ("source");
    for (double v : { 1.0, 2.0, 3.0 })
        source->getValueList()->appendDouble (v);

    target.parameter->getValueList()->assignFrom (*source->getValueList());
    EXPECT_EQ (target.listener.calls, 1);
    ASSERT_EQ (target.parameter->getValueList()->size(), 3);
    EXPECT_EQ (target.parameter->getValueList()->getItem (2)->getDouble(), 3.0);
    // The copied item carries kind 2, the kind the value list itself reports.
    EXPECT_EQ (target.parameter->getValueList()->getItem (2)->getKind(), 2);

    // Assigning a list from itself keeps its items.
    target.parameter->getValueList()->assignFrom (*target.parameter->getValueList());
    EXPECT_EQ (target.parameter->getValueList()->size(), 3);

    // Zeros change no new item's stored value: nothing to announce.
    auto zeros = types().floatType->createParameter ("zeros");
    zeros->getValueList()->appendDouble (0.0);
    // Resets the count so the zeros assignment is judged on its own.
    target.listener.calls = 0;
    target.parameter->getValueList()->assignFrom (*zeros->getValueList());
    EXPECT_EQ (target.listener.calls, 0);
}

// Assignment converts between types: the number 0.75 becomes the text "0.75", and for a bool it
// becomes true, which is choice index 1 of false and true.
TEST (Parameter, AssignAcrossTypes)
{
    auto d = types().floatType->createParameter ("d");
    auto t = types().stringType->createParameter ("t");
    auto b = types().boolType->createParameter ("b");

    d->getValue()->setDouble (0.75);
    t->getValue()->assign (*d->getValue());
    EXPECT_EQ (t->getValue()->getText(), "0.75");
    b->getValue()->assign (*d->getValue());
    EXPECT_TRUE (b->getValue()->getBool());
    EXPECT_EQ (b->getValue()->getChoiceIndex(), 1);

    d->getMinimum()->assign (*t->getMinimum()); // undefined copies as undefined
    EXPECT_TRUE (d->getMinimum()->isUndefined());
}

// Inside a PostponedChangeScope an ordinary store is held back, but replaceValue, replaceWith and
// sendChange still announce at once; the held store arrives only with restoreAndAnnounce.
TEST (Parameter, ReplaceValueBypassesPostponing)
{
    Watched w (*types().floatType);
    PostponedChangeScope scope;
    scope.postponeParameter (w.parameter.get());

    w.parameter->getValue()->setDouble (0.5);
    EXPECT_EQ (w.listener.calls, 0);

    // Kind 1 is the kind getValue reports, so the replacement can take the current value's place;
    // replaceValue returns 0 and the parameter then hands out the replacement.
    auto replacement = types().floatType->createValue (w.parameter.get(), 1);
    replacement->setDouble (0.75);
    EXPECT_EQ (w.parameter->replaceValue (w.parameter->getValue(), replacement.get()), 0);
    EXPECT_EQ (w.listener.calls, 1);
    EXPECT_EQ (w.parameter->getValue(), replacement.get());

    auto newList = types().floatType->createValueList (w.parameter.get(), 2);
    w.parameter->getValueList()->replaceWith (newList.get());
    EXPECT_EQ (w.listener.calls, 2);
    EXPECT_EQ (w.parameter->getValueList(), newList.get());

    // sendChange also goes past the scope and announces directly.
    w.parameter->sendChange (false);
    EXPECT_EQ (w.listener.calls, 3);

    scope.restoreAndAnnounce(); // the postponed setDouble
    EXPECT_EQ (w.listener.calls, 4);
}

// createCopy carries the name, limits, default, value, choices and value list over, but not the
// description or the transient flag, which come back empty and false.
TEST (Parameter, CreateCopy)
{
    auto p = types().floatType->createParameter ("pan");
    p->setDescription ("Pan");
    p->setTransient (true);
    p->getMinimum()->setDouble (-1.0);
    p->getMaximum()->setDouble (1.0);
    p->getDefaultValue()->setDouble (0.25);
    p->getValue()->setDouble (-0.5);
    p->getChoices()->appendDouble (-0.5);
    p->getValueList()->appendDouble (0.75);

    auto copy = p->createCopy();
    EXPECT_EQ (copy->getName(), "pan");
    EXPECT_EQ (copy->getValue()->getDouble(), -0.5);
    EXPECT_EQ (copy->getMinimum()->getDouble(), -1.0);
    EXPECT_EQ (copy->getMaximum()->getDouble(), 1.0);
    EXPECT_EQ (copy->getDefaultValue()->getDouble(), 0.25);
    ASSERT_EQ (copy->getChoices()->size(), 1);
    // The copied value -0.5 matches the single copied choice, so its index is 0.
    EXPECT_EQ (copy->getValue()->getChoiceIndex(), 0);
    ASSERT_EQ (copy->getValueList()->size(), 1);
    EXPECT_EQ (copy->getValueList()->getItem (0)->getDouble(), 0.75);
    EXPECT_EQ (copy->getDescription(), "");
    EXPECT_FALSE (copy->isTransient());

    auto b = types().boolType->createParameter ("solo");
    // A copied bool still has exactly two choices.
    EXPECT_EQ (b->createCopy()->getChoices()->size(), 2);
}

// describe writes a header with the count and then one name=value line per parameter in the order
// added; names may repeat, and lookup is by exact, case-sensitive name.
TEST (Controllable, LookupAndDescribe)
{
    BasicControllable::Ptr empty (new BasicControllable());
    EXPECT_EQ (empty->describe(), "controllable defines 0 parameters:\n");

    BasicControllable::Ptr settings (new BasicControllable());
    // addParameter returns the parameter the controllable holds, and getParameter hands back that
    // same pointer.
    auto tune = settings->addParameter (types().floatType->createParameter ("tune").get(), false);
    settings->addParameter (types().boolType->createParameter ("mute").get(), true);
    // A second "tune" is accepted; getParameter("tune") still returns the first, and describe
    // lists both, the second at its starting 0.
    settings->addParameter (types().floatType->createParameter ("tune").get(), false);
    tune->getValue()->setDouble (0.5);

    EXPECT_EQ (settings->getParameter ("tune"), tune);
    EXPECT_EQ (settings->getParameter ("Tune"), nullptr);
    EXPECT_TRUE (settings->getParameter ("mute")->isTransient());
    EXPECT_EQ (settings->describe(), "controllable defines 3 parameters:\ntune=0.5\nmute=false\ntune=0\n");
}

TEST (Controllable, TearDownWithListeners)
{
    RecordingListener listener;
    {
        BasicControllable::Ptr settings (new BasicControllable());
        auto p = settings->addParameter (types().floatType->createParameter ("tune").get(), false);
        p->addListener (&listener, false);
        // Dropping the test's reference leaves the controllable as the last holder, so the
        // parameter is released with it at the end of the block while the listener is still
        // attached.
        p = nullptr;
        // Released under the message manager's lock on the message thread: must not deadlock.
    }
    SUCCEED();
}
