// A process-wide object created on first request under its own load-time lock.
//
// The pointer is read without the lock first (the common case once the object exists), then
// checked again under the lock, so threads asking at once construct exactly one object. A request
// made on the creating thread while the object is still being constructed (from inside its own
// constructor) gets null. Deletion happens under the same lock.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

template <typename Object>
class CtvrJLockedSingleton
{
public:
    explicit CtvrJLockedSingleton (juce::CriticalSection& guard) noexcept : lock (guard) {}

    // The object, made with make() when there is none; null while its creation is under way.
    template <typename Factory>
    Object* get (Factory&& make)
    {
        if (auto* existing = pointer.load (std::memory_order_acquire))
            return existing;

        const juce::ScopedLock sl (lock);
        if (pointer.load (std::memory_order_relaxed) == nullptr && ! creating)
        {
            creating = true;
            createdOnce = true;
            Object* made = make();
            creating = false;
            pointer.store (made, std::memory_order_release);
        }
        return pointer.load (std::memory_order_acquire);
    }

    // The object if it exists; never creates it.
    Object* peek() const noexcept { return pointer.load (std::memory_order_acquire); }

    // Clears the pointer and deletes the object (nothing when there is none).
    void destroy()
    {
        const juce::ScopedLock sl (lock);
        delete pointer.exchange (nullptr, std::memory_order_acq_rel);
    }

    bool wasCreatedOnce() const noexcept
    {
        const juce::ScopedLock sl (lock);
        return createdOnce;
    }

    juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    juce::CriticalSection& lock;
    std::atomic<Object*> pointer { nullptr };
    bool creating = false;
    bool createdOnce = false;
};
