// A listener that counts its calls and remembers the threads and parameters it saw.
#pragma once

#include "controllablelib/api/Parameter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Each call is recorded, so tests can check how many announcements arrived, for which parameter
// and on which thread.
struct RecordingListener : tvrControllableAPI::ParameterChangeListener
{
    // The records are written under the mutex; the count and onCall run after it is released, so a
    // callback may read other parameters without holding the lock.
    void parameterChanged (tvrControllableAPI::Parameter::Ptr parameter) override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            names.push_back (parameter->getName());
            threads.push_back (juce::Thread::getCurrentThreadId());
            onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
        }
        ++calls;
        if (onCall)
            onCall (parameter);
    }

    std::atomic<int> calls { 0 };
    std::mutex mutex;
    std::vector<juce::String> names;
    std::vector<juce::Thread::ThreadID> threads;
    std::vector<bool> onMessageThread;
    std::function<void (tvrControllableAPI::Parameter::Ptr)> onCall;
};
