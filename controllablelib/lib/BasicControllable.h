// A controllable that owns the parameters added to it; the base of the settings classes.
#pragma once

#include "controllablelib/lib/AbstractControllable.h"

namespace tvrControllableLib
{

class BasicControllable : public AbstractControllable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BasicControllable>;

    BasicControllable() = default;
    ~BasicControllable() override;

    const Parameters& getParameters() const override { return parameters; }

    // Marks the parameter transient or not, appends it and returns it.
    virtual tvrControllableAPI::ParameterDef::Ptr addParameter (tvrControllableAPI::ParameterDef* parameter, bool isTransient);

private:
    Parameters parameters;
};

} // namespace tvrControllableLib
