/*
 * On a ctrl-click that was not a drag, returns the parameter to its defined default. When the
 * parameter is automated, the default goes to the host as one begin-send-end gesture; otherwise it
 * is assigned directly.
 */
#include "controllablelib/toolbox/SliderResetMouseListener.h"

namespace tvrControllableToolbox
{

SliderResetMouseListener::SliderResetMouseListener (tvrControllableAPI::ParameterDef* parameterToUse)
    : parameter (parameterToUse)
{
}

void SliderResetMouseListener::mouseUp (const juce::MouseEvent& event)
{
    if (parameter == nullptr || ! event.mouseWasClicked() || ! event.mods.isCtrlDown())
        return;
    tvrControllableAPI::ParameterValue::Ptr defaultValue (parameter->getDefaultValue());
    if (defaultValue == nullptr || defaultValue->isUndefined())
        return;
    if (auto handle = parameter->getAutomationHandle())
    {
        handle->beginGesture();
        handle->sendDouble (defaultValue->getDouble());
        handle->endGesture();
        return;
    }
    // Here the whole default value is assigned, while the host is sent only its getDouble reading.
    parameter->getValue()->assign (*defaultValue);
}

} // namespace tvrControllableToolbox
