// Shows decibels with a plus sign, and values at or below a floor as "-inf dB".
#pragma once

#include "controllablelib/lib/UnitAppendingConverter.h"

namespace tvrControllableLib
{

class DecibelValueConverter : public UnitAppendingConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DecibelValueConverter>;

    DecibelValueConverter (double floorDb, int decimals);

    int intFromText (const juce::String& source, int& target) const override;
    int doubleFromText (const juce::String& source, double& target) const override;
    int textFromInt (int source, juce::String& target) const override;
    int textFromDouble (double source, juce::String& target) const override;

    double getFloor() const { return floorDb; }

private:
    juce::String infinityText { "-inf" };
    double floorDb;
};

} // namespace tvrControllableLib
