// Steps a parameter through its choices with a slider whose positions are the choice indices.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameteChoiceSliderListener : public juce::Slider::Listener, public ParameterComponentListener<int>
{
public:
    explicit ParameteChoiceSliderListener (std::unique_ptr<ParameterValueProvider> provider);

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
};

} // namespace tvrControllableToolbox
