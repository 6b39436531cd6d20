// Time events (a time in seconds and the sender) delivered to listeners on the message thread.
#pragma once

#include "engine/CtvrJListenerSet.h"

#include <juce_events/juce_events.h>

class CtvrJTimeEventListener
{
public:
    virtual ~CtvrJTimeEventListener() = default;
    virtual void timeEvent (double seconds, void* sender) = 0;
};

// One posted delivery: the time, the sender and the single listener it is for, so that
// handleMessage can drop it if that listener has left the set.
class CtvrJTimeEventMessage : public juce::Message
{
public:
    CtvrJTimeEventMessage (double eventSeconds, void* eventSender, CtvrJTimeEventListener* eventTarget)
        : seconds (eventSeconds), sender (eventSender), target (eventTarget)
    {
    }

    const double seconds;
    void* const sender;
    CtvrJTimeEventListener* const target;
};

class CtvrJTimeEventListenerList : public juce::MessageListener
{
public:
    void addListener (CtvrJTimeEventListener* listener) { listeners.add (listener); }
    void removeListener (CtvrJTimeEventListener* listener) { listeners.remove (listener); }
    int getNumListeners() const { return listeners.size(); }

    void post (double seconds, void* sender);
    void handleMessage (const juce::Message& message) override;

private:
    // Membership is checked at delivery, so a listener must be removed before it is destroyed or a
    // pending message would still reach it.
    CtvrJListenerSet<CtvrJTimeEventListener> listeners;
};

// Gives a subclass listener registration and sendTimeEvent through its own private list, so each
// broadcaster's listeners are separate.
class CtvrJTimeEventBroadcaster
{
public:
    virtual ~CtvrJTimeEventBroadcaster() = default;

    void addListener (CtvrJTimeEventListener* listener) { timeEventListeners.addListener (listener); }
    void removeListener (CtvrJTimeEventListener* listener) { timeEventListeners.removeListener (listener); }

    // The broadcaster itself is the sender; any thread.
    void sendTimeEvent (double seconds) { timeEventListeners.post (seconds, this); }

private:
    CtvrJTimeEventListenerList timeEventListeners;
};
