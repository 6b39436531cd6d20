// Finds the value a control is bound to: a parameter's current value, or one item of its
// value list.
#pragma once

#include "controllablelib/api/ParameterDef.h"

namespace tvrControllableToolbox
{

class ParameterValueProvider
{
public:
    // A negative index binds the current value. The provider holds no reference: whoever
    // made the binding keeps the parameter alive.
    ParameterValueProvider (tvrControllableAPI::ParameterDef* parameter, int index);
    virtual ~ParameterValueProvider() = default;

    // Null when the index lies beyond the value list.
    tvrControllableAPI::ParameterValue::Ptr getBoundValue() const;
    tvrControllableAPI::ParameterDef* getParameter() const noexcept { return parameter; }
    int getIndex() const noexcept { return index; }

private:
    tvrControllableAPI::ParameterDef* parameter;
    const bool wholeValue;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (ParameterValueProvider)
};

} // namespace tvrControllableToolbox
