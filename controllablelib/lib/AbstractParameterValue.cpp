/*
 * Shared behaviour of parameter values: marking a value undefined, copying another value according
 * to the owning parameter's type, and handing a replacement to the parameter. Each change is
 * announced through whatever change strategy the parameter holds at that moment. With no strategy,
 * nothing is announced.
 */
#include "controllablelib/lib/AbstractParameterValue.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableLib
{

AbstractParameterValue::AbstractParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
    : parameter (owner), kind (kindToUse)
{
}

void AbstractParameterValue::announceChange()
{
    if (auto strategy = parameter->getChangeStrategy())
        strategy->announceChange();
}

int AbstractParameterValue::setUndefined()
{
    undefined = true;
    announceChange();
    return 0;
}

int AbstractParameterValue::assign (ParameterValue& other)
{
    // The choice index is copied before the undefined check, so an undefined source still passes
    // on its index when the parameter has choices.
    if (auto* choices = parameter->getChoices(); choices != nullptr && choices->size() > 0)
        choiceIndex = other.getChoiceIndex();

    if (other.isUndefined())
        return setUndefined();

    auto* type = parameter->getType();
    if (type->isFloat())
        return setDouble (other.getDouble());
    if (type->isString())
        return setText (other.getText());
    if (type->isInt())
        return setInt (other.getInt());
    if (type->isBool())
        return setBool (other.getBool());
    // A type that is none of float, text, int or bool returns status 1 without setting the value.
    return 1;
}

int AbstractParameterValue::replaceWith (ParameterValue* newValue)
{
    parameter->replaceValue (this, newValue);
    return 0;
}

} // namespace tvrControllableLib
