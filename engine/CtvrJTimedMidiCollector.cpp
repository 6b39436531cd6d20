#include "engine/CtvrJTimedMidiCollector.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far beyond any session at any rate, and far enough from the 64-bit limits that a block's end
// (start + n) stays within them.
constexpr double timelineLimit = 4611686018427387904.0; // 2^62
} // namespace

CtvrJTimedMidiCollector::CtvrJTimedMidiCollector (CtvrJMixerManager* manager) : mixerManager (manager)
{
    // The host buffers we copy into hold a few hundred events; so does ours, without
    // allocating on the audio thread in the usual case.
    events.reserve (4096);
}

CtvrJTimedMidiCollector::~CtvrJTimedMidiCollector() = default;

void CtvrJTimedMidiCollector::setSampleRate (double rate)
{
    const juce::ScopedLock sl (lock);
    sampleRate = rate;
    events.clear();
    channelsToChoose = 0;
}

double CtvrJTimedMidiCollector::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

juce::int64 CtvrJTimedMidiCollector::toSamples (double seconds) const noexcept
{
    const double samples = seconds * sampleRate;
    if (! (samples > -timelineLimit))
        return (juce::int64) -timelineLimit;
    if (samples >= timelineLimit)
        return (juce::int64) timelineLimit;
    return (juce::int64) samples; // integer part
}

void CtvrJTimedMidiCollector::insert (juce::int64 position, const juce::MidiMessage& message, void* sender, bool channelToChoose)
{
    const auto at = std::upper_bound (events.begin(), events.end(), position,
                                      [] (juce::int64 p, const Entry& e) { return p < e.position; });
    events.insert (at, Entry { position, message, sender, channelToChoose });
}

void CtvrJTimedMidiCollector::addMessage (const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl (lock);
        insert (toSamples (message.getTimeStamp()), message, nullptr, false);
    }
    sendChangeMessage();
}

int CtvrJTimedMidiCollector::channelOf (const CtvrJPositionableMixerAudioSource* mixer, void* sender)
{
    const int track = mixer != nullptr ? mixer->getTrackOfSource (static_cast<juce::PositionableAudioSource*> (sender)) : 0;
    return juce::jlimit (0, 15, track) + 1;
}

void CtvrJTimedMidiCollector::handleMidiMessage (const juce::MidiMessage& message, void* sender)
{
    juce::MidiMessage copy (message);

    if (mixerManager != nullptr)
        copy.setChannel (channelOf (mixerManager->getCurrentMixer(), sender));

    {
        const juce::ScopedLock sl (lock);
        insert (toSamples (copy.getTimeStamp()), copy, nullptr, false);
    }
    sendChangeMessage();
}

bool CtvrJTimedMidiCollector::takeMidiMessageNow (const juce::MidiMessage& message, void* sender)
{
    if (! takesNotesAtOnce.load())
        return false;

    {
        const juce::ScopedLock sl (lock);
        // Full: the message thread takes the rest, rather than this thread allocating.
        if (events.size() == events.capacity())
            return false;

        // The renderer holds the mixer's lock and the mixer manager's may not be taken inside it:
        // the track is looked up when the block is handed on.
        const bool choose = mixerManager != nullptr;
        insert (toSamples (message.getTimeStamp()), message, sender, choose);
        if (choose)
            ++channelsToChoose;
    }
    sendChangeMessage();
    return true;
}

void CtvrJTimedMidiCollector::chooseChannels()
{
    if (mixerManager == nullptr || channelsToChoose.load() == 0)
        return;

    auto choose = [this] (const CtvrJPositionableMixerAudioSource* mixer) {
        const juce::ScopedLock sl (lock);
        for (auto& e : events)
        {
            if (! e.channelToChoose)
                continue;
            e.message.setChannel (channelOf (mixer, e.sender));
            e.channelToChoose = false;
        }
        channelsToChoose = 0;
    };

    // The mixer's lock first, as the render takes it: the message thread edits its voices.
    if (auto* mixer = mixerManager->getCurrentMixer())
    {
        const juce::ScopedLock ml (mixer->getLock());
        choose (mixer);
    }
    else
    {
        choose (nullptr);
    }
}

void CtvrJTimedMidiCollector::track (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();
    const int note = message.getNoteNumber();
    // The held set knows MIDI's notes only (a bit past its end would throw).
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return;

    if (message.isNoteOn()) // velocity above 0
        held[(size_t) channel - 1].set ((size_t) note);
    else if (message.isNoteOff()) // includes a note-on with velocity 0
        held[(size_t) channel - 1].reset ((size_t) note);
}

void CtvrJTimedMidiCollector::moveBlockTo (juce::int64 start, juce::MidiBuffer& hostBuffer, int numSamples)
{
    if (numSamples <= 0)
        return;

    chooseChannels();

    const juce::ScopedLock sl (lock);
    const juce::int64 end = start + numSamples;
    size_t consumed = 0;

    for (; consumed < events.size(); ++consumed)
    {
        const auto& e = events[consumed];
        if (e.position >= end)
            break;

        const int offset = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples - 1, e.position - start);
        hostBuffer.addEvent (e.message, offset);
        track (e.message);
        sendTimeEvent (((double) e.position + numSamples) / sampleRate);
    }

    // Everything before the block's end goes, also the late events sent at offset 0.
    events.erase (events.begin(), events.begin() + (std::ptrdiff_t) consumed);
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
    channelsToChoose = 0;
}

void CtvrJTimedMidiCollector::drainAll (std::vector<TimedEvent>& destination)
{
    chooseChannels();

    const juce::ScopedLock sl (lock);
    if (events.empty())
        return;

    for (const auto& e : events)
    {
        destination.push_back ({ e.position, e.message });
        track (e.message);
    }

    events.clear();
}

int CtvrJTimedMidiCollector::getNumEvents() const
{
    const juce::ScopedLock sl (lock);
    return (int) events.size();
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
