/*
 * Builds a parameter's values from its type in a fixed order and lets other objects swap one value
 * or list slot for another. Slots are matched by pointer identity, and every swap announces with
 * sendChange(false). The destructor removes the parameter from its type's change queue.
 */
#include "controllablelib/lib/ValueHoldingParameter.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableLib
{

ValueHoldingParameter::ValueHoldingParameter (const juce::String& nameToUse, tvrControllableAPI::ParameterType* typeToUse,
                                              Value* givenDefault)
    : AbstractParameter (nameToUse), type (typeToUse)
{
    // The limits and choices are created before the default and current values, so they already
    // exist when those values are set.
    converter = type->getDefaultConverter();
    modifier = type->getDefaultModifier();
    minimum = type->createValue (this, Value::kindMinimum);
    maximum = type->createValue (this, Value::kindMaximum);
    choices = type->createValueList (this, Value::kindChoice);
    // A given default is shared as it is; without one, the type's initial value is used.
    defaultValue = givenDefault != nullptr ? Value::Ptr (givenDefault) : type->createInitialValue (this, Value::kindDefault);
    current = type->createValue (this, Value::kindCurrent);
    // The current value starts as a copy of the default through assign.
    current->assign (*defaultValue);
    valueList = type->createValueList (this, Value::kindListItem);
}

ValueHoldingParameter::~ValueHoldingParameter()
{
    // No queued announcement may outlive the parameter.
    type->removeFromQueue (this);
}

int ValueHoldingParameter::replaceValue (Value* oldValue, Value* newValue)
{
    // Pointers are compared; an old value matching no slot changes nothing but still announces
    // below.
    if (oldValue == current.get())
    {
        // Replacing the current value with itself keeps the same pointer.
        if (newValue != current.get())
            current = newValue;
    }
    else if (oldValue == minimum.get())
        minimum = newValue;
    else if (oldValue == maximum.get())
        maximum = newValue;
    else if (oldValue == defaultValue.get())
        defaultValue = newValue;

    sendChange (false);
    return 0;
}

int ValueHoldingParameter::replaceList (ValueList* oldList, ValueList* newList)
{
    if (oldList == valueList.get())
        valueList = newList;
    else if (oldList == choices.get())
    {
        choices = newList;
        // After the choices are swapped, the current value and every list item call
        // updateChoiceIndex against the new list.
        current->updateChoiceIndex();
        for (auto* item : valueList->getItems())
            item->updateChoiceIndex();
    }

    sendChange (false);
    return 0;
}

} // namespace tvrControllableLib
