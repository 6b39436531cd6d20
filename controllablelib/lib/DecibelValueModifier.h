// Decibels over a linear amount, with a floor: at or below it the amount is exactly 0.
#pragma once

#include "controllablelib/lib/LogarithmicValueModifier.h"

namespace tvrControllableLib
{

class DecibelValueModifier : public LogarithmicValueModifier
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DecibelValueModifier>;

    DecibelValueModifier (double floorDb, double factor, double reference);

    int intToShown (const Value& value, int stored, int& shown) const override;
    int doubleToShown (const Value& value, double stored, double& shown) const override;
    int intToStored (const Value& value, int shown, int& stored) const override;
    int doubleToStored (const Value& value, double shown, double& stored) const override;

    double getFloor() const { return floorDb; }

private:
    double floorDb;
};

} // namespace tvrControllableLib
