// A bool value: never clamped, tracked against its choices.
#pragma once

#include "controllablelib/lib/ConvertingParameterValue.h"

namespace tvrControllableLib
{

class BoolParameterValue : public ConvertingParameterValue<bool>
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BoolParameterValue>;

    BoolParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse);

    int toStoredValue (bool shown, bool& newStored) override;

protected:
    bool equalsChoice (tvrControllableAPI::ParameterValue& choice) override;
};

} // namespace tvrControllableLib
