// Carries a parameter to its message-thread listener list.
#pragma once

#include <juce_events/juce_events.h>

namespace tvrControllableAPI
{

class Parameter;

class ParameterChangeMessage : public juce::Message
{
public:
    explicit ParameterChangeMessage (Parameter* p) : parameter (p) {}
    Parameter* const parameter;
};

} // namespace tvrControllableAPI
