/*
 * perform sets the snapshot's note. undo restores the whole note table, saved as XML in the
 * constructor, then notifies the manager's listeners. If the manager was null at construction,
 * nothing is saved and undo does nothing.
 */
#include "editor/snapshots/AssignSnapshotAction.h"

#include "engine/CtvrJSnapshotManager.h"

AssignSnapshotAction::AssignSnapshotAction (CtvrJSnapshotManager* sm, int index, int note)
    : snapshotManager (sm), snapshotIndex (index), midiNote (note)
{
    if (snapshotManager != nullptr)
        mappingBefore.reset (snapshotManager->getMidiMapping().createXml ("mapping", 1));
}

bool AssignSnapshotAction::perform()
{
    if (snapshotManager != nullptr)
        snapshotManager->setMidiNoteForSnapshot (snapshotIndex, midiNote);
    return true;
}

bool AssignSnapshotAction::undo()
{
    if (snapshotManager != nullptr && mappingBefore != nullptr)
    {
        snapshotManager->getMidiMapping().restoreFromXml (mappingBefore.get(), 1);
        snapshotManager->sendSnapshotsChanged();
    }
    return true;
}
