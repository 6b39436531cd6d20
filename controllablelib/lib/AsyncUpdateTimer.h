// A parameter type's 20 ms timer: drains the type's queue on the message thread.
#pragma once

#include <juce_events/juce_events.h>

namespace tvrControllableLib
{

class ParameterTypeImpl;

class AsyncUpdateTimer : public juce::Timer
{
public:
    static constexpr int defaultInterval = 20;

    explicit AsyncUpdateTimer (ParameterTypeImpl& type);
    ~AsyncUpdateTimer() override;

    void timerCallback() override;
    int getInterval() const { return interval; }

private:
    ParameterTypeImpl& type;
    const int interval = defaultInterval;
};

} // namespace tvrControllableLib
