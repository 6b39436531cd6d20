/*
 * Turns decibel numbers into text and back. Anything at or below the floor becomes the infinity
 * text plus the unit, and any text starting with the infinity text reads as the floor itself.
 */
#include "controllablelib/lib/DecibelValueConverter.h"

namespace tvrControllableLib
{

DecibelValueConverter::DecibelValueConverter (double floorToUse, int decimalsToUse)
    : UnitAppendingConverter (" dB", decimalsToUse, true, 1.0), floorDb (floorToUse)
{
}

int DecibelValueConverter::intFromText (const juce::String& source, int& target) const
{
    if (source.startsWith (infinityText))
    {
        // Example: with floor -60.4, an int reading of the infinity text gives -60.
        target = juce::roundToInt (floorDb);
        return 0;
    }
    return UnitAppendingConverter::intFromText (source, target);
}

int DecibelValueConverter::doubleFromText (const juce::String& source, double& target) const
{
    if (source.startsWith (infinityText))
    {
        target = floorDb;
        return 0;
    }
    return UnitAppendingConverter::doubleFromText (source, target);
}

int DecibelValueConverter::textFromInt (int source, juce::String& target) const
{
    // The floor itself counts as infinity: with floor -60, -60 shows as the infinity text, while
    // -59 goes to the unit-appending converter.
    if (floorDb >= source)
    {
        target = infinityText + getUnit();
        return 0;
    }
    return UnitAppendingConverter::textFromInt (source, target);
}

int DecibelValueConverter::textFromDouble (double source, juce::String& target) const
{
    if (floorDb >= source)
    {
        target = infinityText + getUnit();
        return 0;
    }
    return UnitAppendingConverter::textFromDouble (source, target);
}

} // namespace tvrControllableLib
