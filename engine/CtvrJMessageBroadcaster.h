// Named application messages: a listener interface, the list that posts one message per
// registered listener to the message thread, the message itself and the broadcaster.
#pragma once

#include "engine/CtvrJListenerSet.h"

#include <juce_events/juce_events.h>

#include <cstring>

class CtvrJMessageListener
{
public:
    virtual ~CtvrJMessageListener() = default;
    virtual void handleMessage (const juce::String& name, void* source, float value, int number) = 0;
};

class CtvrJMessage : public juce::Message
{
public:
    CtvrJMessage (const juce::String& messageName, void* messageSource, float messageValue,
                  int messageNumber, CtvrJMessageListener* messageTarget)
        : name (messageName), source (messageSource), value (messageValue), number (messageNumber),
          target (messageTarget)
    {
    }

    const juce::String name;
    void* const source;
    const float value;
    const int number;
    CtvrJMessageListener* const target;
};

// A message carries a float and an int. Where a sender has a second float (an end time, a
// drag distance, a typed value) it travels bit for bit in the int; senders pack it with the
// first function and receivers read it back with the second.
inline int packMessageFloat (float value) noexcept
{
    static_assert (sizeof (int) == sizeof (float), "the float travels as the bits of an int");
    int bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline float unpackMessageFloat (int bits) noexcept
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

class CtvrJMessageListenerList : public juce::MessageListener
{
public:
    void addListener (CtvrJMessageListener* listener) { listeners.add (listener); }
    void removeListener (CtvrJMessageListener* listener) { listeners.remove (listener); }
    int getNumListeners() const { return listeners.size(); }

    // Posts one message per listener; delivery happens later on the message thread.
    void post (const juce::String& name, void* source, float value, int number);

    // Calls every listener at once on this thread, outside the lock; a listener may remove
    // itself or others during its call.
    void callSync (const juce::String& name, void* source, float value, int number);

    void handleMessage (const juce::Message& message) override;

private:
    CtvrJListenerSet<CtvrJMessageListener> listeners;
};

class CtvrJMessageBroadcaster
{
public:
    virtual ~CtvrJMessageBroadcaster() = default;

    void addListener (CtvrJMessageListener* listener) { messageListeners.addListener (listener); }
    void removeListener (CtvrJMessageListener* listener) { messageListeners.removeListener (listener); }

    void sendMessage (const juce::String& name, void* source, float value, int number)
    {
        messageListeners.post (name, source, value, number);
    }

    void sendMessageSync (const juce::String& name, void* source, float value, int number)
    {
        messageListeners.callSync (name, source, value, number);
    }

private:
    CtvrJMessageListenerList messageListeners;
};
