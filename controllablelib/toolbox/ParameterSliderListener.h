// Writes a slider's moves into the bound value, or sends them to the host with one gesture per
// drag when the host automates the parameter.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameterSliderListener : public juce::Slider::Listener, public ParameterComponentListener<double>
{
public:
    explicit ParameterSliderListener (std::unique_ptr<ParameterValueProvider> provider);

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
};

} // namespace tvrControllableToolbox
