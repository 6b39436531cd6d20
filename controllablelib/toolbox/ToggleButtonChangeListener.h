// Shows a parameter's value as a button's toggle state.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class ToggleButtonChangeListener : public ParameterToolboxListener
{
public:
    ToggleButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* control);

    void updateValue (tvrControllableAPI::ParameterValue& value) override;

private:
    juce::Button* control;
};

} // namespace tvrControllableToolbox
