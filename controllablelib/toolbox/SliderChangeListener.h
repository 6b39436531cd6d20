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
    // Whole steps for an int parameter, a hundred thousand steps otherwise. Once set, a slider
    // that still spans exactly these limits keeps its interval, even one set by hand; the first
    // update always sets it, as a fresh slider may span the limits by chance (0 to 10).
    void updateRange (tvrControllableAPI::ParameterValue& minimum, tvrControllableAPI::ParameterValue& maximum) override;

private:
    juce::Slider* control;
    bool rangeSet = false;
};

} // namespace tvrControllableToolbox
