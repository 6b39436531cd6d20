/*
 * Renames one snapshot as an undoable step. The constructor records the snapshot's name at that
 * index, perform writes the new name and undo writes the recorded one back. With no manager or no
 * snapshot at the index, oldName keeps its default value.
 */
#include "editor/snapshots/RenameSnapshotAction.h"

#include "engine/CtvrJSnapshotManager.h"

RenameSnapshotAction::RenameSnapshotAction (CtvrJSnapshotManager* sm, int i, const juce::String& name)
    : snapshotManager (sm), index (i), newName (name)
{
    // The old name is read here and not in perform, so undo gives back the name as it was when the
    // action was built.
    if (snapshotManager != nullptr)
        if (auto* snapshot = snapshotManager->getSnapshot (index))
            oldName = snapshot->getName();
}

bool RenameSnapshotAction::perform()
{
    if (snapshotManager != nullptr)
        snapshotManager->setSnapshotName (index, newName);
    return true;
}

bool RenameSnapshotAction::undo()
{
    if (snapshotManager != nullptr)
        snapshotManager->setSnapshotName (index, oldName);
    return true;
}
