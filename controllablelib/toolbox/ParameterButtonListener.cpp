/*
 * Flips a bool parameter on each click, either through the host or locally.
 */
#include "controllablelib/toolbox/ParameterButtonListener.h"

namespace tvrControllableToolbox
{

ParameterButtonListener::ParameterButtonListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<bool> (std::move (provider))
{
}

void ParameterButtonListener::buttonClicked (juce::Button* button)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    // When automated, the inverted value only goes to the host; the button's state is not touched
    // here.
    if (auto handle = getAutomationHandle())
    {
        handle->sendBool (! value->getBool());
        return;
    }
    setCurrent (! value->getBool());
    // The button follows the stored value, not the click, so a refused set shows the old state.
    button->setToggleState (value->getBool(), juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
