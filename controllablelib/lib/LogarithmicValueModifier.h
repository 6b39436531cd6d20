// Shows a stored quantity on a logarithmic scale: shown = factor * log_base (stored / reference).
#pragma once

#include "controllablelib/lib/ValueModifierImpl.h"

namespace tvrControllableLib
{

class LogarithmicValueModifier : public ValueModifierImpl
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LogarithmicValueModifier>;

    LogarithmicValueModifier (double base, double factor, double reference);

    int intToShown (const Value& value, int stored, int& shown) const override;
    int doubleToShown (const Value& value, double stored, double& shown) const override;
    int intToStored (const Value& value, int shown, int& stored) const override;
    int doubleToStored (const Value& value, double shown, double& stored) const override;

    // The smallest stored amount the double mapping takes a logarithm of: 1e-16 as a float holds it.
    static constexpr double smallestStored = static_cast<double> (1e-16f);

protected:
    double shownOf (double stored) const;
    double storedOf (double shown) const;
    double storedOfInt (double shown) const;

    double base, factor, reference;
};

} // namespace tvrControllableLib
