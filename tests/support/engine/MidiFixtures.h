// MIDI files for the MIDI voice's tests, written with the framework's own MIDI file writer, and
// a listener that records what a voice sends.
#pragma once

#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJMidiBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace testsupport
{

// A note of a fixture file; a negative end writes no note-off.
struct FileNote
{
    int pitch;
    double start;
    double end;
    int velocity = 100;
};

// 120 beats per minute at 960 ticks per quarter: 1920 ticks a second.
constexpr double midiTicksPerSecond = 1920.0;

inline juce::MidiMessageSequence noteTrack (const std::vector<FileNote>& notes, int channel = 1)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (channel, n.pitch, (juce::uint8) n.velocity), n.start * midiTicksPerSecond);
        if (n.end >= 0.0)
            sequence.addEvent (juce::MidiMessage::noteOff (channel, n.pitch, (juce::uint8) 0), n.end * midiTicksPerSecond);
    }
    sequence.sort();
    return sequence;
}

// A track with the tempo and a track name only, as sequencers write first.
inline juce::MidiMessageSequence tempoTrack()
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, "Conductor"), 0.0);
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    return sequence;
}

inline juce::MemoryBlock midiFileBytes (const std::vector<juce::MidiMessageSequence>& tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    for (const auto& t : tracks)
        file.addTrack (t);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

// The bytes read back as the loader reads a file.
inline std::unique_ptr<juce::MidiFile> readMidiBytes (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return CtvrJHarmonizerMIDISource::readMidiFile (in);
}

// A MIDI voice owning a file of these tracks.
inline std::unique_ptr<CtvrJHarmonizerMIDISource> midiVoice (const std::vector<juce::MidiMessageSequence>& tracks,
                                                             double rate = 44100.0)
{
    return std::make_unique<CtvrJHarmonizerMIDISource> (readMidiBytes (midiFileBytes (tracks)).release(), rate, true, false);
}

struct RecordedMidi
{
    juce::MidiMessage message;
    double seconds;
};

struct MidiRecorder : public CtvrJMidiListener
{
    void handleMidiMessage (const juce::MidiMessage& m, void*) override { events.push_back ({ m, m.getTimeStamp() }); }

    int count (bool (*is) (const juce::MidiMessage&)) const
    {
        int k = 0;
        for (const auto& e : events)
            k += is (e.message) ? 1 : 0;
        return k;
    }

    std::vector<RecordedMidi> events;
};

inline bool isNoteOnMessage (const juce::MidiMessage& m) { return m.isNoteOn(); }
inline bool isNoteOffMessage (const juce::MidiMessage& m) { return m.isNoteOff(); }
inline bool isAllNotesOffMessage (const juce::MidiMessage& m) { return m.isAllNotesOff(); }

} // namespace testsupport
