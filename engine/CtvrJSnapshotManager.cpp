/*
 * Keeps a project's snapshot list, its selected index and the MIDI-note mapping, and reads and
 * writes all three as XML. The mapping holds entries as two parallel arrays of snapshot index and
 * note. After each edit it copies them into a 128-slot atomic table, which is the only part the
 * audio thread reads. List edits on the message thread renumber the snapshots and shift the
 * mapping's entries, so that an index stays a list position and a mixer index. A trigger on the
 * audio thread switches mixer, restarts the transport and writes the selection, then an
 * AsyncUpdater tells the listeners on the message thread.
 */
#include "engine/CtvrJSnapshotManager.h"

#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"

//==============================================================================
CtvrJSnapshotManager::MidiMapping::MidiMapping()
{
    // Fills every slot of the trigger table with -1 before any trigger can read it.
    publish();
}

void CtvrJSnapshotManager::MidiMapping::setNoteForSnapshot (int snapshotIndex, int note)
{
    int entry = snapshotIndexes.indexOf (snapshotIndex);

    if (entry >= 0)
    {
        if (note < 0)
        {
            removeEntry (entry);
            publish();
            return;
        }

        // Both arrays are indexed by entry, so setting the note here keeps that entry's snapshot
        // index.
        notes.set (entry, note);
    }
    else
    {
        snapshotIndexes.add (snapshotIndex);
        notes.add (note);
        // The appended entry is the last in both arrays.
        entry = notes.size() - 1;
    }

    // A note recalls one snapshot only.
    for (int other = 0; other < notes.size(); ++other)
    {
        if (other != entry && notes.getUnchecked (other) == note)
        {
            removeEntry (other);
            // Edits made here leave a note in at most one entry, so the first other holder is the
            // only one to remove.
            break;
        }
    }

    publish();
}

int CtvrJSnapshotManager::MidiMapping::getNoteForSnapshot (int snapshotIndex) const
{
    const int entry = snapshotIndexes.indexOf (snapshotIndex);
    return entry >= 0 ? notes.getUnchecked (entry) : -1;
}

int CtvrJSnapshotManager::MidiMapping::getSnapshotForNote (int note) const
{
    const int entry = notes.indexOf (note);
    return entry >= 0 ? snapshotIndexes.getUnchecked (entry) : -1;
}

void CtvrJSnapshotManager::MidiMapping::clear()
{
    snapshotIndexes.clearQuick();
    notes.clearQuick();
    publish();
}

void CtvrJSnapshotManager::MidiMapping::snapshotRemoved (int snapshotIndex)
{
    // Walks backwards because removeEntry shifts later entries down. Example: the entries name
    // snapshots 1, 3 and 2, and snapshot 2 is removed. The last entry is dropped, 3 becomes 2, and
    // 1 stays.
    for (int entry = notes.size(); --entry >= 0;)
    {
        const int s = snapshotIndexes.getUnchecked (entry);

        if (s == snapshotIndex)
            removeEntry (entry);
        else if (s > snapshotIndex)
            snapshotIndexes.set (entry, s - 1);
    }

    publish();
}

void CtvrJSnapshotManager::MidiMapping::snapshotInserted (int position)
{
    // Example: inserting at 2 leaves an entry on 1 alone and moves entries on 2 and 3 to 3 and 4.
    for (int entry = 0; entry < notes.size(); ++entry)
        if (snapshotIndexes.getUnchecked (entry) >= position)
            snapshotIndexes.set (entry, snapshotIndexes.getUnchecked (entry) + 1);

    publish();
}

int CtvrJSnapshotManager::MidiMapping::getTriggeredSnapshot (int note) const noexcept
{
    // Also catches the -1 that handleMidiTrigger passes for a message without a data byte.
    if (note < 0 || note >= (int) triggerTable.size())
        return -1;

    return triggerTable[(size_t) note].load (std::memory_order_relaxed);
}

void CtvrJSnapshotManager::MidiMapping::removeEntry (int entry)
{
    // The two arrays are removed from together so that they stay parallel.
    snapshotIndexes.remove (entry);
    notes.remove (entry);
}

void CtvrJSnapshotManager::MidiMapping::publish()
{
    // One word per note: a trigger reading during an edit sees each note either before or after.
    for (int note = 0; note < (int) triggerTable.size(); ++note)
    {
        // indexOf finds the first entry holding the note, so the table agrees with
        // getSnapshotForNote. Notes outside 0-127 never reach the table.
        const int entry = notes.indexOf (note);
        triggerTable[(size_t) note].store (entry >= 0 ? snapshotIndexes.getUnchecked (entry) : -1,
                                           std::memory_order_relaxed);
    }
}

juce::XmlElement* CtvrJSnapshotManager::MidiMapping::createXml (const juce::String& tagName, int)
{
    auto* element = new juce::XmlElement (tagName);

    for (int entry = 0; entry < notes.size(); ++entry)
    {
        auto* e = element->createNewChildElement ("Entry");
        e->setAttribute ("MidiNote", notes.getUnchecked (entry));
        e->setAttribute ("MixerIndex", snapshotIndexes.getUnchecked (entry));
    }

    return element;
}

int CtvrJSnapshotManager::MidiMapping::restoreFromXml (const juce::XmlElement* element, int)
{
    snapshotIndexes.clearQuick();
    notes.clearQuick();

    if (element != nullptr)
    {
        for (auto* e : element->getChildWithTagNameIterator ("Entry"))
        {
            // A missing attribute reads as 0. Entries are added without the uniqueness rule that
            // setNoteForSnapshot applies.
            notes.add (e->getIntAttribute ("MidiNote", 0));
            snapshotIndexes.add (e->getIntAttribute ("MixerIndex", 0));
        }
    }

    publish();
    // A null element still succeeds and leaves an empty mapping.
    return 1;
}

//==============================================================================
CtvrJSnapshotManager::MidiSnapshot::MidiSnapshot (MidiMapping* m, const juce::String& n, int i)
    : mapping (m), name (n), index (i)
{
}

int CtvrJSnapshotManager::MidiSnapshot::getMidiNote() const
{
    // Looked up by the current index, so after renumbering the snapshot reads the entry that
    // followed it.
    return mapping != nullptr ? mapping->getNoteForSnapshot (index) : -1;
}

juce::XmlElement* CtvrJSnapshotManager::MidiSnapshot::createXml (const juce::String& tagName, int)
{
    auto* element = new juce::XmlElement (tagName);
    element->setAttribute ("Name", name);
    // The note is not written here; it lives in the mapping's own element.
    element->setAttribute ("MixerIndex", index);
    return element;
}

int CtvrJSnapshotManager::MidiSnapshot::restoreFromXml (const juce::XmlElement* element, int)
{
    if (element == nullptr)
        return 0;

    name = element->getStringAttribute ("Name");
    index = element->getIntAttribute ("MixerIndex", -1);
    return 1;
}

//==============================================================================
CtvrJSnapshotManager::PostMidiTriggerUpdater::PostMidiTriggerUpdater (CtvrJSnapshotManager& m, CtvrJMixerManager* mm)
    : manager (m), mixerManager (mm)
{
}

void CtvrJSnapshotManager::PostMidiTriggerUpdater::handleAsyncUpdate()
{
    // Runs on the message thread after a trigger has written the selection on the audio thread.
    manager.notifySelected (manager.getSelectedSnapshot());

    if (mixerManager != nullptr)
        mixerManager->sendChangeMessage();
}

//==============================================================================
CtvrJSnapshotManager::CtvrJSnapshotManager (CtvrJMixerManager* mm, CtvrJLoopableTransportSource* t)
    : mixerManager (mm), transport (t), postTriggerUpdater (*this, mm)
{
    // addSnapshot creates it as "Snapshot 0" and selects it; no listener exists yet to be told.
    addSnapshot();
    selected = 0;
    snapshots.getUnchecked (0)->setName ("Back to Arrangement");
}

CtvrJSnapshotManager::~CtvrJSnapshotManager()
{
    // Stops a pending update from calling back into a manager that is being destroyed.
    postTriggerUpdater.cancelPendingUpdate();
}

CtvrJSnapshotManager::MidiSnapshot* CtvrJSnapshotManager::addSnapshot()
{
    const int index = snapshots.size();
    // A new snapshot's index equals its position, so it names the mixer of the same index.
    auto* snapshot = snapshots.add (new MidiSnapshot (&mapping, "Snapshot " + juce::String (index), index));
    selectSnapshot (index);
    sendSnapshotsChanged();
    return snapshot;
}

void CtvrJSnapshotManager::insertSnapshot (int position, MidiSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    // Example: position 10 in a four-entry list inserts at 4, the end.
    position = juce::jlimit (0, snapshots.size(), position);
    snapshots.insert (position, snapshot);
    // Meant for putting back a removed snapshot: the entries it pushed up follow it.
    mapping.snapshotInserted (position);
    // Renumbers the whole list, because the inserted snapshot arrives with whatever index it held
    // before.
    renumberFrom (0);
    sendSnapshotsChanged();
}

void CtvrJSnapshotManager::removeSnapshot (int index)
{
    if (index < 0 || index >= snapshots.size())
        return;

    snapshots.remove (index);
    mapping.snapshotRemoved (index);
    // Renumbered before the selection moves, so that listeners are told a snapshot whose index
    // names its own mixer.
    renumberFrom (index);

    // Example: after removing snapshot 2, a selection of 3 or 2 moves to 2 or 1. Removing snapshot
    // 0 while it is selected gives -1, and listeners receive null.
    if (selected.load() >= index)
        selectSnapshot (selected.load() - 1);

    sendSnapshotsChanged();
}

void CtvrJSnapshotManager::setSnapshotName (int index, const juce::String& name)
{
    if (auto* snapshot = getSnapshot (index))
    {
        snapshot->setName (name);
        sendSnapshotsChanged();
    }
}

void CtvrJSnapshotManager::selectSnapshot (int index)
{
    selected = index;
    // The index is not checked: for an index outside the list, listeners receive null.
    notifySelected (getSnapshot (index));
}

CtvrJSnapshotManager::MidiSnapshot* CtvrJSnapshotManager::getSnapshotForNote (int note) const
{
    const int index = mapping.getSnapshotForNote (note);
    return index >= 0 ? getSnapshot (index) : nullptr;
}

CtvrJSnapshotManager::MidiSnapshot* CtvrJSnapshotManager::copySnapshot (MidiSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return nullptr;

    // The copy goes through XML, so it takes the name and index but no note, since notes live in
    // the mapping.
    auto* copy = new MidiSnapshot (&mapping, {}, -1);
    const std::unique_ptr<juce::XmlElement> element (snapshot->createXml ("snapshotcopy", 1));
    copy->restoreFromXml (element.get(), 1);
    return copy;
}

void CtvrJSnapshotManager::setMidiNoteForSnapshot (int index, int note)
{
    mapping.setNoteForSnapshot (index, note);
    sendSnapshotsChanged();
}

void CtvrJSnapshotManager::addListener (Listener* listener)
{
    // Null is ignored, and a listener already present is not added twice.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CtvrJSnapshotManager::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void CtvrJSnapshotManager::sendSnapshotsChanged()
{
    // Last registered first; a listener may leave while it is told.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->snapshotsChanged();
}

void CtvrJSnapshotManager::notifySelected (MidiSnapshot* snapshot)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->snapshotSelected (snapshot);
}

void CtvrJSnapshotManager::renumberFrom (int position)
{
    // jmax guards a negative start.
    for (int i = juce::jmax (0, position); i < snapshots.size(); ++i)
        snapshots.getUnchecked (i)->setIndex (i);
}

//==============================================================================
void CtvrJSnapshotManager::handleMidiTrigger (const juce::MidiMessage& message)
{
    // Without a mixer manager or a transport, no message is acted on.
    if (mixerManager == nullptr || transport == nullptr)
        return;

    // Any message's first data byte is looked up, but only notes act on what it finds.
    const int dataByte = message.getRawDataSize() >= 2 ? message.getRawData()[1] : -1;
    const int index = mapping.getTriggeredSnapshot (dataByte);

    if (index >= 0)
    {
        if (message.isNoteOn())
        {
            startSnapshot (index);
        }
        else if (message.isNoteOff() && index == mixerManager->getCurrentMixerIndex())
        {
            transport->stop (false);
            bendCurrentMixer (0.0f);
        }
    }

    // Maps the wheel's 0-16383 range onto ±12 semitones. Example: 0 gives -12, 16383 gives +12,
    // and 8192 gives about 0.0007.
    if (message.isPitchWheel())
        bendCurrentMixer ((float) (((double) message.getPitchWheelValue() / 16383.0 * 2.0 - 1.0) * 12.0));
}

void CtvrJSnapshotManager::startSnapshot (int index)
{
    transport->setNextReadPosition (0);
    // Clears the bend on the mixer that is current before the switch.
    bendCurrentMixer (0.0f);
    // An index without a mixer leaves the current one: the transport restarts on it.
    mixerManager->setCurrentMixer (index, false);

    // The manager keeps its mixers prepared at the host's rate, so the switch neither prepares
    // nor releases anything here. A mixer that is not ready stays unplayed until the message
    // thread, told of the switch below, brings the transport to it.
    if (auto* mixer = mixerManager->getCurrentMixer())
        if (! transport->isPrepared() || mixer->getSampleRate() == transport->getSampleRate())
            transport->switchToPreparedSource (mixer);

    // Rewound again after the switch, so that playback starts at zero on whichever source the
    // transport now holds.
    transport->setNextReadPosition (0);
    transport->start (false);
    // Written here directly, not through selectSnapshot, so that the audio thread calls no
    // listener.
    selected = index;
    // The listeners and the mixer manager's change message are reached later, from the message
    // thread.
    postTriggerUpdater.triggerAsyncUpdate();
}

void CtvrJSnapshotManager::bendCurrentMixer (float semitones)
{
    auto* mixer = mixerManager->getCurrentMixer();

    if (mixer == nullptr)
        return;

    // The message thread edits the voice list under this lock.
    const juce::ScopedLock sl (mixer->getLock());

    // Only PSOLA voices take the bend; other sources in the mixer are left as they are.
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (mixer->getSource (i)))
            voice->setPitchBend (semitones);
}

//==============================================================================
juce::XmlElement* CtvrJSnapshotManager::createXml (const juce::String& tagName, int flag)
{
    auto* element = new juce::XmlElement (tagName);
    element->setAttribute ("SelectedIndex", selected.load());
    element->addChildElement (mapping.createXml ("MidiMapping", flag));

    for (auto* snapshot : snapshots)
        element->addChildElement (snapshot->createXml ("MidiSnapshot", flag));

    return element;
}

int CtvrJSnapshotManager::restoreFromXml (const juce::XmlElement* element, int flag)
{
    if (element == nullptr)
        return 0;

    // Without the uniqueness rule: what was stored comes back as it was.
    mapping.restoreFromXml (element->getChildByName ("MidiMapping"), flag);

    // Deletes the old snapshots. Listeners are told only after the list has been rebuilt.
    snapshots.clear();

    for (auto* e : element->getChildWithTagNameIterator ("MidiSnapshot"))
    {
        // Each snapshot's index comes from its element, -1 when the element has none. The list is
        // not renumbered.
        auto* snapshot = snapshots.add (new MidiSnapshot (&mapping, {}, -1));
        snapshot->restoreFromXml (e, flag);
    }

    // Stored without a range check or a snapshotSelected notice; only snapshotsChanged follows.
    selected = element->getIntAttribute ("SelectedIndex", 0);
    sendSnapshotsChanged();
    return 1;
}
