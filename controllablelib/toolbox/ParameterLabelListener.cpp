/*
 * Stores a label's edited text in the parameter, then rewrites the label from the stored value
 * without notification, so text the converter rejects or reformats shows as actually held.
 */
#include "controllablelib/toolbox/ParameterLabelListener.h"

namespace tvrControllableToolbox
{

ParameterLabelListener::ParameterLabelListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<juce::String> (std::move (provider))
{
}

void ParameterLabelListener::labelTextChanged (juce::Label* label)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    setIfDifferent (label->getText());
    label->setText (value->getText(), juce::dontSendNotification);
}

} // namespace tvrControllableToolbox
