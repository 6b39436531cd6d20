/*
 * Puts the parameter value's text on a button as its label, whatever the parameter's type.
 */
#include "controllablelib/toolbox/ChoiceButtonChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

ChoiceButtonChangeListener::ChoiceButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void ChoiceButtonChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    // This runs on every change, so the button always shows the current value's text.
    control->setButtonText (value.getText());
}

} // namespace tvrControllableToolbox
