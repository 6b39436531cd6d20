// Base of the listener lists: a lock and the flag that coalesces posted deliveries.
#pragma once

#include <juce_events/juce_events.h>

namespace tvrControllableAPI
{

class ChangeListenerList : public juce::MessageListener
{
public:
    ~ChangeListenerList() override = default;

protected:
    juce::CriticalSection lock;
    bool messagePending = false;
};

} // namespace tvrControllableAPI
