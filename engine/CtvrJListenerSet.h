// The registry shared by the three listener lists: a sorted set of listener pointers guarded by
// a lock, and the two walks every list needs (posting one message per target, and finding a
// target again when its message arrives on the message thread).
#pragma once

#include <juce_core/juce_core.h>

template <class ListenerType>
class CtvrJListenerSet
{
public:
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        listeners.add (listener);
    }

    void remove (ListenerType* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.removeValue (listener);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return listeners.size();
    }

    // Calls post (listener) for every target, from the last in address order to the first,
    // under the lock so that the set cannot change half-way.
    template <class PostFunction>
    void postToAll (PostFunction&& post) const
    {
        const juce::ScopedLock sl (lock);

        for (int i = listeners.size(); --i >= 0;)
            post (listeners.getUnchecked (i));
    }

    // True when the target is still registered. The look-up takes the lock only for the search:
    // listeners may register from other threads while messages are being delivered.
    bool contains (ListenerType* listener) const
    {
        const juce::ScopedLock sl (lock);
        return listeners.size() > 0 && listeners.indexOf (listener) >= 0;
    }

    // Listener at an index, or null past the end (used by walks that release the lock).
    ListenerType* get (int index) const
    {
        const juce::ScopedLock sl (lock);
        return listeners[index];
    }

    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    juce::SortedSet<ListenerType*> listeners;
    juce::CriticalSection lock;
};
