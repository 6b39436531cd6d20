// For calls that arrive on whatever thread the host uses while timers, views and listeners run
// on the message thread: off that thread, the message manager is held for the scope's duration.
#pragma once

#include <juce_events/juce_events.h>

#include <memory>

struct CtvrJMessageThreadScope
{
    CtvrJMessageThreadScope()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm != nullptr && ! mm->isThisTheMessageThread())
            lock = std::make_unique<juce::MessageManagerLock>();
    }

    std::unique_ptr<juce::MessageManagerLock> lock;
};
