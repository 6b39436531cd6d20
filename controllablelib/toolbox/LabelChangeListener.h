// Shows a parameter's value as a label's text.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class LabelChangeListener : public ParameterToolboxListener
{
public:
    LabelChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::Label* control);

    void updateValue (tvrControllableAPI::ParameterValue& value) override;

private:
    juce::Label* control;
};

} // namespace tvrControllableToolbox
