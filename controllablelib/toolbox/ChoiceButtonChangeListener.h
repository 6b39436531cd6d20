// Shows a parameter's value as a button's text.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class ChoiceButtonChangeListener : public ParameterToolboxListener
{
public:
    ChoiceButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* control);

    void updateValue (tvrControllableAPI::ParameterValue& value) override;

private:
    juce::Button* control;
};

} // namespace tvrControllableToolbox
