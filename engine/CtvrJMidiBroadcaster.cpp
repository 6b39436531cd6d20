/*
 * Offers each listener the message first on the sending thread and queues a copy only for those
 * that decline it; delivery skips targets removed since queuing.
 */
#include "engine/CtvrJMidiBroadcaster.h"

void CtvrJMidiListenerList::post (const juce::MidiMessage& message, void* sender)
{
    listeners.postToAll ([&] (CtvrJMidiListener* target) {
        if (! target->takeMidiMessageNow (message, sender))
            postMessage (new CtvrJMidiMessage (message, sender, target));
    });
}

void CtvrJMidiListenerList::handleMessage (const juce::Message& message)
{
    const auto& m = static_cast<const CtvrJMidiMessage&> (message);

    if (listeners.contains (m.target))
        m.target->handleMidiMessage (m.message, m.sender);
}
