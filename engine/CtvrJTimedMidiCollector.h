// Gathers MIDI events stamped on the timeline (in samples at the current rate) and hands them on
// later: the voices' notes to the host block by block, or the host's input to the message thread.
// Remembers which notes it handed on without their note-off, per channel, so that a jump or a stop
// can release them. Positions are 64-bit: a session many hours long is still on the timeline.
#pragma once

#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJTimeEventBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <bitset>
#include <vector>

class CtvrJMixerManager;
class CtvrJPositionableMixerAudioSource;

class CtvrJTimedMidiCollector : public CtvrJMidiListener,
                                public juce::ChangeBroadcaster,
                                public CtvrJTimeEventBroadcaster
{
public:
    // An event and its place on the timeline, in samples.
    struct TimedEvent
    {
        juce::int64 position;
        juce::MidiMessage message;
    };

    // With a mixer manager, a voice's track in the current mixer chooses its MIDI channel.
    explicit CtvrJTimedMidiCollector (CtvrJMixerManager* mixerManager = nullptr);
    ~CtvrJTimedMidiCollector() override;

    // Replaces the rate and drops every collected event.
    void setSampleRate (double rate);
    double getSampleRate() const;

    // Any thread: adds the message at its time stamp (seconds) and sends a change message.
    void addMessage (const juce::MidiMessage& message);

    // Message thread: a voice's note, re-channelled to its track + 1 when a mixer manager is bound.
    void handleMidiMessage (const juce::MidiMessage& message, void* sender) override;

    // While set, a voice's note is taken on the thread that renders the voice, as it is sent,
    // rather than when the message thread delivers it: a render faster than real time would
    // otherwise have moved past the note's block by then. Its channel is chosen when its block
    // is handed on.
    void setTakesNotesAtOnce (bool shouldTake) noexcept { takesNotesAtOnce = shouldTake; }
    bool takeMidiMessageNow (const juce::MidiMessage& message, void* sender) override;

    // Audio thread: moves the events of [start, start + n) into the host buffer (earlier ones at
    // offset 0), sends a time event for each and drops every event before start + n.
    void moveBlockTo (juce::int64 start, juce::MidiBuffer& hostBuffer, int numSamples);

    // Audio thread: note-offs at sample 0 for every held note, then drops the collected events.
    // Each note gets one on channel 1 and one on every other channel it is held on.
    void flushHeldNotes (juce::MidiBuffer& hostBuffer);

    // Message thread: hands every collected event on at its own position, then drops them.
    void drainAll (std::vector<TimedEvent>& destination);

    int getNumEvents() const;
    bool isNoteHeld (int channel, int note) const;
    bool isAnyNoteHeld() const;

private:
    struct Entry
    {
        juce::int64 position;
        juce::MidiMessage message;
        void* sender;
        bool channelToChoose; // taken at once: the sender's track is looked up later
    };

    void insert (juce::int64 position, const juce::MidiMessage& message, void* sender, bool channelToChoose);
    void chooseChannels();
    static int channelOf (const CtvrJPositionableMixerAudioSource* mixer, void* sender);
    void track (const juce::MidiMessage& message);
    juce::int64 toSamples (double seconds) const noexcept;

    juce::CriticalSection lock;
    // In position order; events at the same position in the order they came.
    std::vector<Entry> events;
    double sampleRate = 44100.0001;
    CtvrJMixerManager* const mixerManager;
    std::atomic<bool> takesNotesAtOnce { false };
    std::atomic<int> channelsToChoose { 0 };
    // Index: channel 1..16 as 0..15.
    std::array<std::bitset<128>, 16> held {};

    JUCE_DECLARE_NON_COPYABLE (CtvrJTimedMidiCollector)
};
