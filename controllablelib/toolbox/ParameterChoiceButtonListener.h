// A button that moves a parameter on to its next choice with every click, wrapping around.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameterChoiceButtonListener : public juce::Button::Listener, public ParameterComponentListener<juce::String>
{
public:
    explicit ParameterChoiceButtonListener (std::unique_ptr<ParameterValueProvider> provider);

    void buttonClicked (juce::Button* button) override;
};

} // namespace tvrControllableToolbox
