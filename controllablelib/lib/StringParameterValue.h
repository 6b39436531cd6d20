// A text value: clamped between the limits' texts (every kind, the limits included).
#pragma once

#include "controllablelib/lib/ConvertingParameterValue.h"

namespace tvrControllableLib
{

class StringParameterValue : public ConvertingParameterValue<juce::String>
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StringParameterValue>;

    StringParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse);

    int toStoredValue (juce::String shown, juce::String& newStored) override;

protected:
    bool equalsChoice (tvrControllableAPI::ParameterValue& choice) override;
};

} // namespace tvrControllableLib
