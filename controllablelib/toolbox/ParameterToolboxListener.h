// The parameter side of a binding: brings a control up to date when its parameter announces
// a change on the message thread. Updates never notify the control's own listeners.
#pragma once

#include "controllablelib/toolbox/ParameterValueProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tvrControllableToolbox
{

class ParameterToolboxListener : public tvrControllableAPI::ParameterChangeListener
{
public:
    ParameterToolboxListener (std::unique_ptr<ParameterValueProvider> provider, juce::Component* control);
    ~ParameterToolboxListener() override;

    // Choices first, then the range when both limits are defined, then the value when it
    // exists and is defined.
    void parameterChanged (tvrControllableAPI::Parameter::Ptr parameter) override;

    virtual void updateValue (tvrControllableAPI::ParameterValue& value) = 0;
    virtual void updateRange (tvrControllableAPI::ParameterValue& minimum, tvrControllableAPI::ParameterValue& maximum);
    virtual void updateChoices (tvrControllableAPI::ParameterValueList& choices);

    juce::Component* getControl() const noexcept { return control; }
    ParameterValueProvider& getProvider() const noexcept { return *provider; }

private:
    std::unique_ptr<ParameterValueProvider> provider;
    juce::Component* control;

    JUCE_DECLARE_NON_COPYABLE (ParameterToolboxListener)
};

} // namespace tvrControllableToolbox
