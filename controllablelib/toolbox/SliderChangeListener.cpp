/*
 * Shows a parameter on a slider without notifying the slider's listeners, so the update is not
 * written back as a user move.
 */
#include "controllablelib/toolbox/SliderChangeListener.h"

#include "controllablelib/api/ParameterType.h"

namespace tvrControllableToolbox
{

SliderChangeListener::SliderChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Slider* controlToUse)
    : ParameterToolboxListener (std::move (provider), controlToUse), control (controlToUse)
{
}

void SliderChangeListener::updateValue (tvrControllableAPI::ParameterValue& value)
{
    const double shown = value.getDouble();
    if (control->getValue() != shown)
        control->setValue (shown, juce::dontSendNotification);
}

void SliderChangeListener::updateRange (tvrControllableAPI::ParameterValue& minimum, tvrControllableAPI::ParameterValue& maximum)
{
    const double lo = minimum.getDouble();
    const double hi = maximum.getDouble();
    if (rangeSet && control->getMinimum() == lo && control->getMaximum() == hi)
        return;
    rangeSet = true;
    auto* parameter = getProvider().getParameter();
    const bool isInt = parameter != nullptr && parameter->getType()->isInt();
    // Example: limits 0 and 1 for a float parameter give an interval of 0.00001, and limits 0 and
    // 127 for an int parameter give 1.
    control->setRange (lo, hi, isInt ? 1.0 : (hi - lo) / 100000.0);
    control->repaint();
}

} // namespace tvrControllableToolbox
