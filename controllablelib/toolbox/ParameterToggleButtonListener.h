// A toggle button whose state is written into a parameter.
#pragma once

#include "controllablelib/toolbox/ParameterButtonListener.h"

namespace tvrControllableToolbox
{

class ParameterToggleButtonListener : public ParameterButtonListener
{
public:
    explicit ParameterToggleButtonListener (std::unique_ptr<ParameterValueProvider> provider);

    void buttonClicked (juce::Button* button) override;
};

} // namespace tvrControllableToolbox
