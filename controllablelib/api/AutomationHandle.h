// Links one parameter to one host parameter index.
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

class ParameterDef;
class ParameterValue;

class AutomationHandle : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AutomationHandle>;

    ~AutomationHandle() override = default;

    virtual void beginGesture() = 0;
    virtual void endGesture() = 0;
    virtual void sendBool (bool value) = 0;
    virtual void sendInt (int value) = 0;
    virtual void sendDouble (double value) = 0;
    virtual float getNormalizedValue() = 0;
    virtual float getNormalizedDefault() = 0;
    virtual void setFromHost (float normalizedValue) = 0;
    virtual juce::ReferenceCountedObjectPtr<ParameterDef> getParameter() const = 0;
    virtual juce::String getName() const = 0;
    // A value of the parameter mapped to the host's range 0 to 1.
    virtual float normalize (ParameterValue& value) = 0;
};

} // namespace tvrControllableAPI
