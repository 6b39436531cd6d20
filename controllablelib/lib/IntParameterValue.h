// An int value: clamped to the parameter's limits, tracked against its choices.
#pragma once

#include "controllablelib/lib/ConvertingParameterValue.h"

namespace tvrControllableLib
{

class IntParameterValue : public ConvertingParameterValue<int>
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<IntParameterValue>;

    IntParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse);

    int toStoredValue (int shown, int& newStored) override;

protected:
    bool equalsChoice (tvrControllableAPI::ParameterValue& choice) override;
};

} // namespace tvrControllableLib
