// Told when a parameter announced a change.
#pragma once

#include <juce_core/juce_core.h>

namespace tvrControllableAPI
{

class Parameter;

class ParameterChangeListener
{
public:
    virtual ~ParameterChangeListener() = default;
    virtual void parameterChanged (juce::ReferenceCountedObjectPtr<Parameter> parameter) = 0;
};

} // namespace tvrControllableAPI
