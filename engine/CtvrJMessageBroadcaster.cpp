/*
 * Delivers named messages in one of two ways: queued, one per listener, for the message thread, or
 * called at once on this thread; queued messages reach only targets still registered when
 * delivered.
 */
#include "engine/CtvrJMessageBroadcaster.h"

void CtvrJMessageListenerList::post (const juce::String& name, void* source, float value, int number)
{
    listeners.postToAll ([&] (CtvrJMessageListener* target) {
        postMessage (new CtvrJMessage (name, source, value, number, target));
    });
}

void CtvrJMessageListenerList::callSync (const juce::String& name, void* source, float value, int number)
{
    const auto& lock = listeners.getLock();
    const juce::ScopedLock sl (lock);

    // Walks backwards; after each call the index is clamped to the current size, so a list a
    // listener has shrunk is not read past its end.
    for (int i = listeners.size() - 1; i >= 0;)
    {
        auto* target = listeners.get (i);

        {
            const juce::ScopedUnlock unlock (lock);
            target->handleMessage (name, source, value, number);
        }

        // Continue below the smaller of this position and the new count.
        i = juce::jmin (i, listeners.size()) - 1;
    }
}

void CtvrJMessageListenerList::handleMessage (const juce::Message& message)
{
    const auto& m = static_cast<const CtvrJMessage&> (message);

    if (listeners.contains (m.target))
        m.target->handleMessage (m.name, m.source, m.value, m.number);
}
