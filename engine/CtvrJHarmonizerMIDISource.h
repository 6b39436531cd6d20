// A melody (or a harmony part) made from a MIDI file. It renders no audio: its block is always
// silence and its notes leave only as MIDI note messages, one per note, while the play position
// walks through them in steps of a fixed 128-sample period scaled by the note's pitch. The notes
// come from the note-on and note-off events of one track of the file; overlapping notes are cut
// so that the melody stays monophonic.
//
// Copies and clones have no file: they take their notes from this voice's element. A voice
// built while a project is read gets its notes from the stored element too.
#pragma once

#include "engine/CtvrJHarmonizerPSOLASourceObj.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class CtvrJMIDIPitchControllerObject;

class CtvrJHarmonizerMIDISource : public CtvrJHarmonizerPSOLASourceObj
{
public:
    // file may be null; it is deleted with the voice when ownsFile is set. Its time stamps become
    // seconds here. Unless restoring, the notes are built from the chosen track at once.
    CtvrJHarmonizerMIDISource (juce::MidiFile* file, double sampleRate, bool ownsFile, bool restoring);
    ~CtvrJHarmonizerMIDISource() override;

    // The rate the project document counts a MIDI voice's notes in (a document holds no rate:
    // this is the one its MIDI voices always had before a host prepared the plug-in).
    static constexpr double documentRate = 44100.0;

    // A MIDI file as the loader reads one: without note-offs added for unmatched note-ons (those
    // make no note here). A stream that does not read as a MIDI file gives an empty file.
    static std::unique_ptr<juce::MidiFile> readMidiFile (juce::InputStream& stream);
    static std::unique_ptr<juce::MidiFile> readMidiFile (const juce::File& file);

    juce::MidiFile* getMidiFile() const noexcept { return file.get(); }
    // The track the notes came from: the first holding a note-on, else the last; null without one.
    const juce::MidiMessageSequence* getTrack() const noexcept { return track; }

    // The key of the notes (pitch weighted by length, tuning offset 0), 0-23; -1 without notes.
    int estimateKey (int transpose);

    // ---- the voice's slots -----------------------------------------------------------------
    // The notes count samples at the voice's own rate, whatever rate the host runs at: the
    // positions and blocks the mixer hands over (host samples) are mapped onto them, so that a
    // project plays its notes at the same times at any rate and saves them back as they were.
    // A new host rate keeps the play position's time.
    void prepareToPlay (int samplesPerBlockExpected, double rate) override;
    void releaseResources() override {}
    void setNextReadPosition (juce::int64 hostSamples) override;
    // Finds its notes again from the host's position (not from its own count).
    void followPlaybackOffset (double seconds) override;
    // Sends the notes of the block; the block itself is cleared.
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    int getAnalysisState() const noexcept override { return 1; }
    // Count > 0: that many empty notes for a stored element. Otherwise the notes of the track,
    // or one second of pitch 60 when the track has no events.
    void createNotesFromAnalysis (int count) override;
    // Neither sends the harmony change message.
    int splitNote (CtvrJPitchControllerObject* note, float offsetSeconds) override;
    void joinNotes (CtvrJPitchControllerObject* a, CtvrJPitchControllerObject* b) override;
    CtvrJPitchControllerObject* addNoteFromXml (const juce::XmlElement* element) override;
    // A stored "OriginalFileLength" that does not read leaves the voice as long as its notes
    // (as a file's notes make it), not empty: an empty voice is not saved.
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // A MIDI voice without file holding this voice's source element, with its own RandomOffset,
    // in this voice's sub-controller.
    CtvrJHarmonizerBaseObj* clone() override;
    // As clone, keeping this voice's RandomOffset; then the manager, and a main controller of
    // its own when this voice is a melody.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override;
    // Only these notes, from this voice's full element; in no sub-controller.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>& indices) override;

private:
    int renderMidiNotes (int n);
    CtvrJMIDIPitchControllerObject* makeNote (const MelodyNote* record, int validNoteEnd);
    CtvrJHarmonizerMIDISource* makeCopy();
    int samplesAt (double seconds) const noexcept;
    juce::int64 voiceSamplesAt (juce::int64 hostSamples) const noexcept;

    juce::OptionalScopedPointer<juce::MidiFile> file;
    const juce::MidiMessageSequence* track = nullptr;
    double hostRate = 0.0;            // 0 until prepared: host samples are the voice's own
    juce::int64 hostPosition = 0;     // the play position in host samples

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerMIDISource)
};
