// The snapshots of a project: stored variants of the arrangement, snapshot i played by mixer i of
// the mixer manager, snapshot 0 ("Back to Arrangement") by the arrangement itself. Keeps the list,
// the selected snapshot and the table of MIDI notes that recall snapshots. In MIDI trigger mode the
// processor hands it every incoming event on the audio thread: a mapped note-on plays that
// snapshot's mixer from the start, its note-off stops, the pitch wheel bends the playing voices.
#pragma once

#include "engine/CtvrJXMLProperties.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

class CtvrJLoopableTransportSource;
class CtvrJMixerManager;

class CtvrJSnapshotManager final : public CtvrJXMLProperties
{
public:
    // Snapshot index ↔ MIDI note, entry by entry. Edited on the message thread; the audio thread
    // reads only a note-indexed copy that every edit republishes.
    class MidiMapping final : public CtvrJXMLProperties
    {
    public:
        MidiMapping();

        // A note of 0 or more replaces the index's note, a negative one removes its entry; an
        // index without entry gets one. Then no other entry keeps the note.
        void setNoteForSnapshot (int snapshotIndex, int note);
        // -1 when the index has no entry.
        int getNoteForSnapshot (int snapshotIndex) const;
        // The snapshot index of the first entry holding the note, -1 when none.
        int getSnapshotForNote (int note) const;

        int getNumEntries() const noexcept { return notes.size(); }
        int getEntryNote (int entry) const { return notes[entry]; }
        int getEntrySnapshot (int entry) const { return snapshotIndexes[entry]; }
        void clear();

        // Snapshots are addressed by position: when the list changes, the entries follow it.
        void snapshotRemoved (int snapshotIndex);
        void snapshotInserted (int position);

        // Audio thread: the snapshot index of the first entry holding a note 0-127, else -1.
        int getTriggeredSnapshot (int note) const noexcept;

        juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
        // Entries as stored, duplicates included.
        int restoreFromXml (const juce::XmlElement* element, int flag) override;

    private:
        void removeEntry (int entry);
        void publish();

        juce::Array<int> snapshotIndexes;
        juce::Array<int> notes;
        std::array<std::atomic<int>, 128> triggerTable;

        JUCE_DECLARE_NON_COPYABLE (MidiMapping)
    };

    class MidiSnapshot final : public CtvrJXMLProperties
    {
    public:
        MidiSnapshot (MidiMapping* mapping, const juce::String& name, int index);

        const juce::String& getName() const noexcept { return name; }
        void setName (const juce::String& newName) { name = newName; }
        // Its mixer's index and, while listed, its position in the list.
        int getIndex() const noexcept { return index; }
        void setIndex (int newIndex) noexcept { index = newIndex; }
        // The note that recalls it, -1 when none.
        int getMidiNote() const;
        MidiMapping* getMapping() const noexcept { return mapping; }

        juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
        int restoreFromXml (const juce::XmlElement* element, int flag) override;

    private:
        MidiMapping* mapping;
        juce::String name;
        int index;

        JUCE_DECLARE_NON_COPYABLE (MidiSnapshot)
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void snapshotsChanged() = 0;
        // Null when the selected index names no snapshot.
        virtual void snapshotSelected (MidiSnapshot* snapshot) = 0;
    };

    // Carries a trigger's outcome to the listeners on the message thread.
    class PostMidiTriggerUpdater : public juce::AsyncUpdater
    {
    public:
        PostMidiTriggerUpdater (CtvrJSnapshotManager& manager, CtvrJMixerManager* mixerManager);
        void handleAsyncUpdate() override;

    private:
        CtvrJSnapshotManager& manager;
        CtvrJMixerManager* mixerManager;
    };

    CtvrJSnapshotManager (CtvrJMixerManager* mixerManager, CtvrJLoopableTransportSource* transport);
    ~CtvrJSnapshotManager();

    MidiSnapshot* addSnapshot();
    void insertSnapshot (int position, MidiSnapshot* snapshot); // takes ownership
    void removeSnapshot (int index);
    void setSnapshotName (int index, const juce::String& name);
    void selectSnapshot (int index);

    int getNumSnapshots() const noexcept { return snapshots.size(); }
    MidiSnapshot* getSnapshot (int index) const { return snapshots[index]; }
    MidiSnapshot* getSelectedSnapshot() const { return snapshots[selected.load()]; }
    int getSelectedSnapshotIndex() const noexcept { return selected.load(); }
    MidiSnapshot* getSnapshotForNote (int note) const;

    // A new snapshot, not listed, read from the given one's element; the caller owns it.
    MidiSnapshot* copySnapshot (MidiSnapshot* snapshot);

    void setMidiNoteForSnapshot (int index, int note);
    MidiMapping& getMidiMapping() noexcept { return mapping; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void sendSnapshotsChanged();

    // Audio thread, for every incoming event in MIDI trigger mode.
    void handleMidiTrigger (const juce::MidiMessage& message);

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

private:
    void renumberFrom (int position);
    void notifySelected (MidiSnapshot* snapshot);
    void startSnapshot (int index);
    void bendCurrentMixer (float semitones);

    CtvrJMixerManager* mixerManager;
    CtvrJLoopableTransportSource* transport;
    MidiMapping mapping;
    juce::OwnedArray<MidiSnapshot> snapshots;
    // Written by the trigger on the audio thread too.
    std::atomic<int> selected { 0 };
    juce::Array<Listener*> listeners;
    PostMidiTriggerUpdater postTriggerUpdater;

    JUCE_DECLARE_NON_COPYABLE (CtvrJSnapshotManager)
};
