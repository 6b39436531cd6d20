/*
 * Turns slider moves into choice selections by rounding the position to a choice index. When the
 * host automates the parameter, the choice is sent to the host in the parameter's own type and
 * nothing is stored here. Otherwise the value is set locally and the slider snapped to the index
 * actually stored. Drag start and end bracket the host gesture.
 */
#include "controllablelib/toolbox/ParameteChoiceSliderListener.h"

#include <cmath>

namespace tvrControllableToolbox
{

ParameteChoiceSliderListener::ParameteChoiceSliderListener (std::unique_ptr<ParameterValueProvider> provider)
    : ParameterComponentListener<int> (std::move (provider))
{
}

void ParameteChoiceSliderListener::sliderValueChanged (juce::Slider* slider)
{
    auto value = getBoundValue();
    if (value == nullptr)
        return;
    // Halves to the even neighbour, as the converters round.
    const int index = (int) std::nearbyint (slider->getValue());

    // An index beyond the choices, or a parameter that is neither float, int nor bool, sends
    // nothing.
    if (auto handle = getAutomationHandle())
    {
        auto choice = getParameter()->getChoices()->getItem (index);
        if (choice == nullptr)
            return;
        auto* type = getParameter()->getType();
        if (type->isFloat())
            handle->sendDouble (choice->getDouble());
        else if (type->isInt())
            handle->sendInt (choice->getInt());
        else if (type->isBool())
            handle->sendBool (choice->getBool());
        return;
    }

    // Example: position 2.4 gives index 2 and the slider snaps to 2. If the stored value matches
    // no choice (-1), the slider stays where it was dragged.
    setIfDifferent (index);
    const int shown = value->getChoiceIndex();
    if (shown != -1)
        slider->setValue ((double) shown, juce::dontSendNotification);
}

void ParameteChoiceSliderListener::sliderDragStarted (juce::Slider*)
{
    if (getBoundValue() == nullptr)
        return;
    // Gestures are only reported when the host automates the parameter.
    if (auto handle = getAutomationHandle())
        handle->beginGesture();
}

void ParameteChoiceSliderListener::sliderDragEnded (juce::Slider*)
{
    if (getBoundValue() == nullptr)
        return;
    if (auto handle = getAutomationHandle())
        handle->endGesture();
}

} // namespace tvrControllableToolbox
