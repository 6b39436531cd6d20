/*
 * Mirrors a parameter value into a label, writing the value's text without notification so the
 * label's own listeners do not react to it.
 */
#include "controllablelib/toolbox/LabelChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

LabelChangeListener::LabelChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Label* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void LabelChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    control->setText (value.getText(), juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
