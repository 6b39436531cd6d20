// The definition side of a parameter: what its owner configures.
#pragma once

#include "controllablelib/api/Parameter.h"

namespace tvrControllableAPI
{

class ParameterDef : public Parameter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterDef>;

    virtual void setDescription (const juce::String& text) = 0;
    virtual void setRemark (const juce::String& text) = 0;
    // Neither announces a change.
    virtual void setConverter (ValueConverter* converter) = 0;
    virtual void setModifier (ValueModifier* modifier) = 0;
    virtual void setTransient (bool isTransient) = 0;
};

} // namespace tvrControllableAPI
