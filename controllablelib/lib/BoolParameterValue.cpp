/*
 * Stores a bool through the parameter's mapping with no limits, and counts the value equal to a
 * choice when their bool readings match.
 */
#include "controllablelib/lib/BoolParameterValue.h"

namespace tvrControllableLib
{

BoolParameterValue::BoolParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
    : ConvertingParameterValue<bool> (owner, kindToUse)
{
}

int BoolParameterValue::toStoredValue (bool shown, bool& newStored)
{
    return mapToStored (shown, newStored);
}

bool BoolParameterValue::equalsChoice (tvrControllableAPI::ParameterValue& choice)
{
    return choice.getBool() == getBool();
}

} // namespace tvrControllableLib
