// Stores the text typed into an editable label and shows it back as the converter formats it.
// An automated parameter is stored the same way, past the host: a label edit has no gesture.
#pragma once

#include "controllablelib/toolbox/ParameterComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvrControllableToolbox
{

class ParameterLabelListener : public juce::Label::Listener, public ParameterComponentListener<juce::String>
{
public:
    explicit ParameterLabelListener (std::unique_ptr<ParameterValueProvider> provider);

    void labelTextChanged (juce::Label* label) override;
};

} // namespace tvrControllableToolbox
