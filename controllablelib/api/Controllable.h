// An object that owns named parameters.
#pragma once

#include "controllablelib/api/ParameterDef.h"

namespace tvrControllableAPI
{

class Controllable : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Controllable>;
    using Parameters = juce::ReferenceCountedArray<ParameterDef>;

    ~Controllable() override = default;

    // In the order they were added.
    virtual const Parameters& getParameters() const = 0;
    // The first parameter of that exact name, or null.
    virtual ParameterDef::Ptr getParameter (const juce::String& name) const = 0;
    virtual juce::String describe() const = 0;
};

} // namespace tvrControllableAPI
