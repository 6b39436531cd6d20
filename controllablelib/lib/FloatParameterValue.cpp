/*
 * Keeps a parameter's double value inside the parameter's minimum and maximum before mapping it to
 * stored form. It relates the value to the parameter's choices by near-equality for the choice
 * index and by distance for the nearest choice.
 */
#include "controllablelib/lib/FloatParameterValue.h"

#include <cmath>

namespace tvrControllableLib
{

FloatParameterValue::FloatParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
    : ConvertingParameterValue<double> (owner, kindToUse)
{
}

int FloatParameterValue::toStoredValue (double shown, double& newStored)
{
    // The minimum and maximum values themselves skip the clamp, so a limit is never pulled in by
    // the limits. With limits 0 and 10, a shown 12 becomes 10 before mapping.
    if (kind != kindMinimum && kind != kindMaximum)
    {
        auto* minimum = parameter->getMinimum();
        if (minimum != nullptr && ! minimum->isUndefined())
        {
            const double lo = minimum->getDouble();
            if (lo > shown)
                shown = lo;
        }
        auto* maximum = parameter->getMaximum();
        if (maximum != nullptr && ! maximum->isUndefined())
        {
            const double hi = maximum->getDouble();
            if (hi < shown)
                shown = hi;
        }
    }
    return mapToStored (shown, newStored);
}

bool FloatParameterValue::equalsChoice (tvrControllableAPI::ParameterValue& choice)
{
    // The tolerance is absolute: 0.30000001 matches a choice of 0.3, but 0.3001 does not.
    return std::abs (choice.getDouble() - getDouble()) < 1e-7;
}

tvrControllableAPI::ParameterValue* FloatParameterValue::getNearestChoice()
{
    const auto& choices = parameter->getChoices()->getItems();
    if (choices.isEmpty())
        return this;

    const double own = getDouble();
    ParameterValue* nearest = nullptr;
    double nearestDistance = 0.0;
    for (auto* choice : choices)
    {
        if (choice->isUndefined())
            continue;
        const double distance = std::abs (choice->getDouble() - own);
        // Strict less-than keeps the first of several equally near choices.
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = choice;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace tvrControllableLib
