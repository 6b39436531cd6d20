/*
 * Holds one parameter's list of values. New items are made by the owning parameter's type with
 * this list's kind, so they share its value class. Index-based methods return 1 for an index out
 * of range and 0 on success, and getItem returns null for such an index. assignFrom rebuilds the
 * list inside a PostponedChangeScope, so the clear and the appends end in at most one
 * announcement.
 */
#include "controllablelib/lib/ParameterValueListImpl.h"

#include "controllablelib/api/ParameterType.h"
#include "controllablelib/lib/PostponedChangeScope.h"

namespace tvrControllableLib
{

ParameterValueListImpl::ParameterValueListImpl (tvrControllableAPI::Parameter* owner, int kindToUse)
    : kind (kindToUse), parameter (owner)
{
}

ParameterValueListImpl::Value::Ptr ParameterValueListImpl::getItem (int index) const
{
    // Rejects negative indexes and any index at or above size: with 3 items, index 3 gives null.
    return juce::isPositiveAndBelow (index, items.size()) ? Value::Ptr (items.getUnchecked (index)) : nullptr;
}

int ParameterValueListImpl::setItem (int index, Value& value)
{
    if (! juce::isPositiveAndBelow (index, items.size()))
        return 1;
    // The result of assign is passed back unchanged.
    return items.getUnchecked (index)->assign (value);
}

ParameterValueListImpl::Value::Ptr ParameterValueListImpl::appendNew()
{
    // kind is fixed at construction, for example the choice kind for the parameter's choices list.
    auto item = parameter->getType()->createValue (parameter, kind);
    items.add (item);
    return item;
}

ParameterValueListImpl::Value::Ptr ParameterValueListImpl::appendCopy (Value& value)
{
    auto item = appendNew();
    // The item is added before the assignment, so it stays in the list whatever assign returns.
    item->assign (value);
    return item;
}

ParameterValueListImpl::Value::Ptr ParameterValueListImpl::appendDefault()
{
    // Dereferences the parameter's default value, so that value must exist; ValueHoldingParameter
    // always creates one.
    return appendCopy (*parameter->getDefaultValue());
}

int ParameterValueListImpl::appendDouble (double value)
{
    // The item is appended before the setter runs; the setter's result is what the caller gets
    // back.
    return appendNew()->setDouble (value);
}

int ParameterValueListImpl::appendText (const juce::String& text)
{
    return appendNew()->setText (text);
}

int ParameterValueListImpl::appendInt (int value)
{
    return appendNew()->setInt (value);
}

int ParameterValueListImpl::appendBool (bool value)
{
    return appendNew()->setBool (value);
}

int ParameterValueListImpl::removeItem (Value* value)
{
    // indexOf compares pointers, so only that exact object is removed, not an equal value.
    const int index = items.indexOf (value);
    if (index < 0)
        return 1;
    items.remove (index);
    return 0;
}

int ParameterValueListImpl::removeItemAt (int index)
{
    if (! juce::isPositiveAndBelow (index, items.size()))
        return 1;
    items.remove (index);
    return 0;
}

void ParameterValueListImpl::clear()
{
    items.clear();
}

int ParameterValueListImpl::replaceWith (ParameterValueList* newList)
{
    parameter->replaceList (this, newList);
    return 0;
}

int ParameterValueListImpl::assignFrom (ParameterValueList& other)
{
    // A copy of the source items, so that assigning a list from itself keeps its items.
    const Items source (other.getItems());
    // When the scope is destroyed at return, it restores the parameter's strategy and announces
    // once if anything changed.
    PostponedChangeScope scope;
    scope.postponeParameter (parameter);
    clear();
    for (auto* item : source)
        appendCopy (*item);
    return 0;
}

} // namespace tvrControllableLib
