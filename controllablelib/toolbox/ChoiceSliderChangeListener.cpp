/*
 * Moves a slider to the parameter's choice index and sets the slider's range to step through the
 * choice list.
 */
#include "controllablelib/toolbox/ChoiceSliderChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

ChoiceSliderChangeListener::ChoiceSliderChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Slider* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void ChoiceSliderChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    const int index = value.getChoiceIndex();
    // -1 is what getChoiceIndex gives for a value that matches no choice.
    if (index != -1)
        control->setValue ((double) index, juce::dontSendNotification);
}

void ChoiceSliderChangeListener::updateChoices (tvrControllableAPI::ParameterValueList& choices)
{
    // The step is 1, so there is one position per choice: four choices give the range 0 to 3.
    control->setRange (0.0, (double) (choices.size() - 1), 1.0);
}

} // namespace tvrControllableToolbox
