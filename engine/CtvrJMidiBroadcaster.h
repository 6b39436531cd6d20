// MIDI messages sent to listeners on the message thread, with the sender's identity.
#pragma once

#include "engine/CtvrJListenerSet.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

class CtvrJMidiListener
{
public:
    virtual ~CtvrJMidiListener() = default;
    virtual void handleMidiMessage (const juce::MidiMessage& message, void* sender) = 0;

    // Called on the sending thread before anything is posted: a listener that takes the message
    // there and then returns true, and nothing is posted to it. Must not block.
    virtual bool takeMidiMessageNow (const juce::MidiMessage&, void*) { return false; }
};

class CtvrJMidiMessage : public juce::Message
{
public:
    CtvrJMidiMessage (const juce::MidiMessage& midiMessage, void* messageSender, CtvrJMidiListener* messageTarget)
        : message (midiMessage), sender (messageSender), target (messageTarget)
    {
    }

    const juce::MidiMessage message;
    void* const sender;
    CtvrJMidiListener* const target;
};

class CtvrJMidiListenerList : public juce::MessageListener
{
public:
    void addListener (CtvrJMidiListener* listener) { listeners.add (listener); }
    void removeListener (CtvrJMidiListener* listener) { listeners.remove (listener); }
    int getNumListeners() const { return listeners.size(); }

    void post (const juce::MidiMessage& message, void* sender);
    void handleMessage (const juce::Message& message) override;

private:
    CtvrJListenerSet<CtvrJMidiListener> listeners;
};

class CtvrJMidiBroadcaster
{
public:
    virtual ~CtvrJMidiBroadcaster() = default;

    void addListener (CtvrJMidiListener* listener) { midiListeners.addListener (listener); }
    void removeListener (CtvrJMidiListener* listener) { midiListeners.removeListener (listener); }

    // The copy carries the given time stamp (seconds); any thread.
    void sendMidiMessage (const juce::MidiMessage& message, double timeStampSeconds, void* sender)
    {
        juce::MidiMessage copy (message);
        copy.setTimeStamp (timeStampSeconds);
        midiListeners.post (copy, sender);
    }

private:
    CtvrJMidiListenerList midiListeners;
};
