// Shows numbers scaled, with fixed decimals, a unit and optionally a plus sign ("25%", "+2.0st").
#pragma once

#include "controllablelib/lib/DefaultValueConverter.h"

namespace tvrControllableLib
{

class UnitAppendingConverter : public DefaultValueConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<UnitAppendingConverter>;

    UnitAppendingConverter (const juce::String& unit, int decimals, bool plusSign, double displayFactor);

    int intFromText (const juce::String& source, int& target) const override;
    int doubleFromText (const juce::String& source, double& target) const override;
    int textFromInt (int source, juce::String& target) const override;
    int textFromDouble (double source, juce::String& target) const override;

    const juce::String& getUnit() const { return unit; }

protected:
    // The text before the last occurrence of the unit (case ignored), or all of it.
    juce::String withoutUnit (const juce::String& text) const;

private:
    juce::String unit;
    int decimals;
    bool plusSign;
    double displayFactor;
};

} // namespace tvrControllableLib
