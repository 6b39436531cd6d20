/*
 * Turns slider moves into parameter changes, and every callback does nothing while the binding has
 * no value. When an automation handle exists, moves go to the host and each drag is wrapped in a
 * begin and end gesture. Otherwise the move is written into the bound value and the slider is set
 * back to what was stored.
 */
#include "controllablelib/toolbox/ParameterSliderListener.h"

namespace tvrControllableToolbox
{

ParameterSliderListener::ParameterSliderListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<double> (std::move (provider))
{
}

void ParameterSliderListener::sliderValueChanged (juce::Slider* slider)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    // Returns before any local write, so the stored value and the slider change only when the host
    // sets the parameter.
    if (auto handle = getAutomationHandle())
    {
        // The host sets the parameter, and the parameter moves the slider.
        handle->sendDouble (slider->getValue());
        return;
    }
    setIfDifferent (slider->getValue());
    // Shows the value as stored, limits applied.
    slider->setValue (value->getDouble(), juce::dontSendNotification);
}

void ParameterSliderListener::sliderDragStarted (juce::Slider*)
{
    if (getBoundValue() == nullptr)
        return;
    if (auto handle = getAutomationHandle())
        handle->beginGesture();
}

void ParameterSliderListener::sliderDragEnded (juce::Slider*)
{
    if (getBoundValue() == nullptr)
        return;
    if (auto handle = getAutomationHandle())
        handle->endGesture();
}

} // namespace tvrControllableToolbox
