/*
 * Maps stored linear amounts to shown decibels and back through a base-10 logarithmic modifier.
 * Shown values never go below the floor, and any shown value at or below the floor is stored as
 * zero.
 */
#include "controllablelib/lib/DecibelValueModifier.h"

namespace tvrControllableLib
{

DecibelValueModifier::DecibelValueModifier (double floorToUse, double factorToUse, double referenceToUse)
    : LogarithmicValueModifier (10.0, factorToUse, referenceToUse), floorDb (floorToUse)
{
}

int DecibelValueModifier::intToShown (const Value&, int stored, int& shown) const
{
    // A stored int of zero or less has no logarithm and shows as the rounded floor.
    if (stored <= 0)
    {
        shown = juce::roundToInt (floorDb);
        return 0;
    }
    const double db = shownOf (stored);
    shown = db < floorDb ? juce::roundToInt (floorDb) : juce::roundToInt (db);
    return 0;
}

int DecibelValueModifier::doubleToShown (const Value&, double stored, double& shown) const
{
    // Stored values are raised to smallestStored first, so zero or a negative number never reaches
    // the logarithm.
    const double db = shownOf (juce::jmax (stored, smallestStored));
    shown = db < floorDb ? floorDb : db;
    return 0;
}

int DecibelValueModifier::intToStored (const Value&, int shown, int& stored) const
{
    stored = shown <= floorDb ? 0 : juce::roundToInt (storedOfInt (shown));
    return 0;
}

int DecibelValueModifier::doubleToStored (const Value&, double shown, double& stored) const
{
    stored = shown <= floorDb ? 0.0 : storedOf (shown);
    return 0;
}

} // namespace tvrControllableLib
