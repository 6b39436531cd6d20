#include "support/juce/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace testsupport
{

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool drainPostedMessages (int timeoutMs)
{
    // A few rounds, so that messages posted while the earlier ones were delivered (an async
    // update that triggers another) arrive as well.
    for (int round = 0; round < 3; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        if (! runMessageLoopUntil ([reached] { return *reached; }, timeoutMs))
            return false;
    }
    return true;
}

} // namespace testsupport
