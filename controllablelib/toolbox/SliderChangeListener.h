// Shows a parameter's value and limits on a slider.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class SliderChangeListener : public ParameterToolboxListener
{
public:
    SliderChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Slider* control);

    void updateValue (tvrControllableAPI::ParameterValue& value) override;
    // Whole steps for an int parameter, a hundred thousand steps otherwise; a slider that
    // already spans exactly these limits keeps its own interval.
    void updateRange (tvrControllableAPI::ParameterValue& minimum, tvrControllableAPI::ParameterValue& maximum) override;

private:
    juce::Slider* control;
};

} // namespace tvrControllableToolbox
