// A double value: clamped to the parameter's limits, tracked against its choices.
#pragma once

#include "controllablelib/lib/ConvertingParameterValue.h"

namespace tvrControllableLib
{

class FloatParameterValue : public ConvertingParameterValue<double>
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FloatParameterValue>;

    FloatParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse);

    // The choice with the smallest distance (the first of equally near ones); this value when
    // there are no choices, null when every choice is undefined.
    ParameterValue* getNearestChoice() override;
    int toStoredValue (double shown, double& newStored) override;

protected:
    bool equalsChoice (tvrControllableAPI::ParameterValue& choice) override;
};

} // namespace tvrControllableLib
