// Stores the choice picked in a combo box, or the box's free text through the converter.
// Items are read by their ID (the choice index + 1), never by their position.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameterComboBoxListener : public juce::ComboBox::Listener, public ParameterComponentListener<int>
{
public:
    explicit ParameterComboBoxListener (std::unique_ptr<ParameterValueProvider> provider);

    void comboBoxChanged (juce::ComboBox* box) override;
};

} // namespace tvrControllableToolbox
