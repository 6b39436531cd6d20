// Shows a bool parameter as a button's toggle state; any other parameter leaves the button alone.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class ButtonChangeListener : public ParameterToolboxListener
{
public:
    ButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* control);

    void updateValue (tvrControllableAPI::ParameterValue& value) override;

private:
    juce::Button* control;
};

} // namespace tvrControllableToolbox
