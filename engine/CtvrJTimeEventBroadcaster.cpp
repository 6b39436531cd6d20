/*
 * Posting queues one message per listener, and delivery checks that the listener is still
 * registered, so a listener removed after posting receives nothing.
 */
#include "engine/CtvrJTimeEventBroadcaster.h"

void CtvrJTimeEventListenerList::post (double seconds, void* sender)
{
    listeners.postToAll ([&] (CtvrJTimeEventListener* target) {
        postMessage (new CtvrJTimeEventMessage (seconds, sender, target));
    });
}

void CtvrJTimeEventListenerList::handleMessage (const juce::Message& message)
{
    const auto& m = static_cast<const CtvrJTimeEventMessage&> (message);

    if (listeners.contains (m.target))
        m.target->timeEvent (m.seconds, m.sender);
}
