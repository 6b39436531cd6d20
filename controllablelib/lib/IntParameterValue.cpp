/*
 * Keeps a parameter's int value inside its minimum and maximum before mapping it to stored form,
 * and matches choices by exact int equality.
 */
#include "controllablelib/lib/IntParameterValue.h"

namespace tvrControllableLib
{

IntParameterValue::IntParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
    : ConvertingParameterValue<int> (owner, kindToUse)
{
}

int IntParameterValue::toStoredValue (int shown, int& newStored)
{
    // Limit values skip the clamp. With limits 1 and 8, a shown 0 becomes 1 and a shown 9 becomes
    // 8.
    if (kind != kindMinimum && kind != kindMaximum)
    {
        auto* minimum = parameter->getMinimum();
        if (minimum != nullptr && ! minimum->isUndefined())
        {
            const int lo = minimum->getInt();
            if (lo > shown)
                shown = lo;
        }
        auto* maximum = parameter->getMaximum();
        if (maximum != nullptr && ! maximum->isUndefined())
        {
            const int hi = maximum->getInt();
            if (hi < shown)
                shown = hi;
        }
    }
    return mapToStored (shown, newStored);
}

bool IntParameterValue::equalsChoice (tvrControllableAPI::ParameterValue& choice)
{
    // The comparison is exact, with no tolerance as in the double case.
    return choice.getInt() == getInt();
}

} // namespace tvrControllableLib
