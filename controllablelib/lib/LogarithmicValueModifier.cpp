#include "controllablelib/lib/LogarithmicValueModifier.h"

#include <cmath>

namespace tvrControllableLib
{

LogarithmicValueModifier::LogarithmicValueModifier (double baseToUse, double factorToUse, double referenceToUse)
    : base (baseToUse), factor (factorToUse), reference (referenceToUse)
{
}

double LogarithmicValueModifier::shownOf (double stored) const
{
    return factor * std::log (stored / reference) / std::log (base);
}

double LogarithmicValueModifier::storedOf (double shown) const
{
    // The power runs in single precision; callers see its rounding (0.1 is 0.10000000149...).
    const float power = std::pow (static_cast<float> (base), static_cast<float> (shown / factor));
    return reference * static_cast<double> (power);
}

double LogarithmicValueModifier::storedOfInt (double shown) const
{
    return reference * std::pow (base, shown / factor);
}

int LogarithmicValueModifier::intToShown (const Value&, int stored, int& shown) const
{
    // Zero and below have no logarithm: they show what the smallest stored amount shows,
    // never an int made from infinity or NaN.
    shown = juce::roundToInt (shownOf (stored > 0 ? static_cast<double> (stored) : smallestStored));
    return 0;
}

int LogarithmicValueModifier::doubleToShown (const Value&, double stored, double& shown) const
{
    shown = shownOf (juce::jmax (stored, smallestStored));
    return 0;
}

int LogarithmicValueModifier::intToStored (const Value&, int shown, int& stored) const
{
    stored = juce::roundToInt (storedOfInt (shown));
    return 0;
}

int LogarithmicValueModifier::doubleToStored (const Value&, double shown, double& stored) const
{
    stored = storedOf (shown);
    return 0;
}

} // namespace tvrControllableLib
