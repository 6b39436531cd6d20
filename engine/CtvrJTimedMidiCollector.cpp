#include "engine/CtvrJTimedMidiCollector.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <cmath>
#include <limits>

CtvrJTimedMidiCollector::CtvrJTimedMidiCollector (CtvrJMixerManager* manager) : mixerManager (manager)
{
    // The host buffers we copy into hold a few hundred events; so does ours, without
    // allocating on the audio thread in the usual case.
    events.ensureSize (4096);
    spare.ensureSize (4096);
}

CtvrJTimedMidiCollector::~CtvrJTimedMidiCollector() = default;

void CtvrJTimedMidiCollector::setSampleRate (double rate)
{
    const juce::ScopedLock sl (lock);
    sampleRate = rate;
    events.clear();
}

double CtvrJTimedMidiCollector::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

int CtvrJTimedMidiCollector::toSamples (double seconds) const noexcept
{
    const double samples = seconds * sampleRate;
    if (! (samples > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (samples >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) samples; // integer part
}

void CtvrJTimedMidiCollector::addMessage (const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl (lock);
        events.addEvent (message, toSamples (message.getTimeStamp()));
    }
    sendChangeMessage();
}

void CtvrJTimedMidiCollector::handleMidiMessage (const juce::MidiMessage& message, void* sender)
{
    juce::MidiMessage copy (message);

    if (mixerManager != nullptr)
    {
        int track = 0;
        if (auto* mixer = mixerManager->getCurrentMixer())
            track = mixer->getTrackOfSource (static_cast<juce::PositionableAudioSource*> (sender));
        copy.setChannel (juce::jlimit (0, 15, track) + 1);
    }

    {
        const juce::ScopedLock sl (lock);
        events.addEvent (copy, toSamples (copy.getTimeStamp()));
    }
    sendChangeMessage();
}

void CtvrJTimedMidiCollector::track (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();
    if (channel < 1 || channel > 16)
        return;

    if (message.isNoteOn()) // velocity above 0
        held[(size_t) channel - 1].set ((size_t) message.getNoteNumber());
    else if (message.isNoteOff()) // includes a note-on with velocity 0
        held[(size_t) channel - 1].reset ((size_t) message.getNoteNumber());
}

void CtvrJTimedMidiCollector::moveBlockTo (int start, juce::MidiBuffer& hostBuffer, int numSamples)
{
    if (numSamples <= 0)
        return;

    const juce::ScopedLock sl (lock);
    const juce::int64 end = (juce::int64) start + numSamples;
    int consumed = 0;

    for (const auto meta : events)
    {
        const int p = meta.samplePosition;
        if ((juce::int64) p >= end)
            break;

        const int offset = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples - 1, (juce::int64) p - start);
        hostBuffer.addEvent (meta.data, meta.numBytes, offset);
        track (meta.getMessage());
        sendTimeEvent (((double) p + numSamples) / sampleRate);
        ++consumed;
    }

    if (consumed == 0)
        return;

    // Everything before the block's end goes, also the late events sent at offset 0. The rest
    // moves to the spare buffer, which has room already, and the two swap.
    spare.clear();
    for (const auto meta : events)
        if ((juce::int64) meta.samplePosition >= end)
            spare.addEvent (meta.data, meta.numBytes, meta.samplePosition);
    events.swapWith (spare);
}

void CtvrJTimedMidiCollector::flushHeldNotes (juce::MidiBuffer& hostBuffer)
{
    const juce::ScopedLock sl (lock);

    for (int note = 0; note < 128; ++note)
    {
        bool any = false;
        for (const auto& channelNotes : held)
            any = any || channelNotes.test ((size_t) note);
        if (! any)
            continue;

        hostBuffer.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);

        // Voices play on channel track + 1: release the note where it sounds too.
        for (int channel = 2; channel <= 16; ++channel)
            if (held[(size_t) channel - 1].test ((size_t) note))
                hostBuffer.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), 0);

        for (auto& channelNotes : held)
            channelNotes.reset ((size_t) note);
    }

    events.clear();
}

void CtvrJTimedMidiCollector::drainAll (juce::MidiBuffer& destination)
{
    const juce::ScopedLock sl (lock);
    if (events.isEmpty())
        return;

    for (const auto meta : events)
    {
        destination.addEvent (meta.data, meta.numBytes, meta.samplePosition);
        track (meta.getMessage());
    }

    events.clear();
}

int CtvrJTimedMidiCollector::getNumEvents() const
{
    const juce::ScopedLock sl (lock);
    return events.getNumEvents();
}

bool CtvrJTimedMidiCollector::isNoteHeld (int channel, int note) const
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return false;
    const juce::ScopedLock sl (lock);
    return held[(size_t) channel - 1].test ((size_t) note);
}

bool CtvrJTimedMidiCollector::isAnyNoteHeld() const
{
    const juce::ScopedLock sl (lock);
    for (const auto& channelNotes : held)
        if (channelNotes.any())
            return true;
    return false;
}
