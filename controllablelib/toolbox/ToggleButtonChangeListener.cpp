/*
 * Shows a parameter's value as a button's toggle state; only the value hook is overridden, so
 * choices and limits have no effect on the button.
 */
#include "controllablelib/toolbox/ToggleButtonChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

ToggleButtonChangeListener::ToggleButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void ToggleButtonChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    const bool state = value.getBool();
    // Set without notification, so the button's click listeners, which write the parameter, do not
    // run.
    if (control->getToggleState() != state)
        control->setToggleState (state, juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
