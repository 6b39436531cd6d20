// Shows a parameter's choice index on a slider that steps through its choices.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class ChoiceSliderChangeListener : public ParameterToolboxListener
{
public:
    ChoiceSliderChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Slider* control);

    // A value that is none of the choices leaves the slider where it is.
    void updateValue (tvrControllableAPI::ParameterValue& value) override;
    void updateChoices (tvrControllableAPI::ParameterValueList& choices) override;

private:
    juce::Slider* control;
};

} // namespace tvrControllableToolbox
