// A button that toggles a bool parameter on every click.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameterButtonListener : public juce::Button::Listener, public ParameterComponentListener<bool>
{
public:
    explicit ParameterButtonListener (std::unique_ptr<ParameterValueProvider> provider);

    void buttonClicked (juce::Button* button) override;
};

} // namespace tvrControllableToolbox
