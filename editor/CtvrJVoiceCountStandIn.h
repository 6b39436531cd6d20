// Stands in for the harmonization manager's voice count until the manager is there: the largest
// number of voices in use (at least 1), announced with a change message when it changes.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class CtvrJVoiceCountStandIn : public juce::ChangeBroadcaster
{
public:
    int getMaxNumOfVoices() const noexcept { return count.load(); }

    // Message thread; the listeners hear of it asynchronously, as from the manager.
    void setMaxNumOfVoices (int numVoices)
    {
        count = juce::jmax (1, numVoices);
        sendChangeMessage();
    }

private:
    std::atomic<int> count { 1 };
};
