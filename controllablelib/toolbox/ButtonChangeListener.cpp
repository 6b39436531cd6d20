/*
 * Mirrors a bool parameter's value on a button's toggle state, and ignores parameters of any other
 * type.
 */
#include "controllablelib/toolbox/ButtonChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

ButtonChangeListener::ButtonChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Button* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void ButtonChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    auto* parameter = getProvider().getParameter();
    if (parameter == nullptr || ! parameter->getType()->isBool())
        return;
    const bool state = value.getBool();
    // The state is set only when it differs, and without notification, so the button's own
    // listener does not send the value back to the parameter.
    if (control->getToggleState() != state)
        control->setToggleState (state, juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
