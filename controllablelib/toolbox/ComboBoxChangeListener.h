// Lists a parameter's choices in a combo box and selects its value. Items are found by their
// ID, the choice index + 1, so that a choice without text (which gets no item) shifts no other.
#pragma once

#include "controllablelib/toolbox/ParameterToolboxListener.h"

namespace tvrControllableToolbox
{

class ComboBoxChangeListener : public ParameterToolboxListener
{
public:
    ComboBoxChangeListener (std::unique_ptr<ParameterValueProvider> provider, juce::ComboBox* control);

    // A value that is none of the choices is shown as free text.
    void updateValue (tvrControllableAPI::ParameterValue& value) override;
    void updateChoices (tvrControllableAPI::ParameterValueList& choices) override;

private:
    juce::ComboBox* control;
};

} // namespace tvrControllableToolbox
