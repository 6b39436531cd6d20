/*
 * Writes a toggle button's state into its bound value on each click, or sends it to the host when
 * an automation handle exists; no gesture is begun or ended around that send.
 */
#include "controllablelib/toolbox/ParameterToggleButtonListener.h"

namespace tvrControllableToolbox
{

ParameterToggleButtonListener::ParameterToggleButtonListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterButtonListener (std::move (provider))
{
}

void ParameterToggleButtonListener::buttonClicked (juce::Button* button)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    if (auto handle = getAutomationHandle())
    {
        handle->sendBool (button->getToggleState());
        return;
    }
    setIfDifferent (button->getToggleState());
    button->setToggleState (value->getBool(), juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
