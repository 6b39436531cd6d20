/*
 * Changes the selected snapshot as an undoable step. The constructor records the index selected at
 * that moment, perform selects newIndex and undo reselects the recorded index; with a null manager
 * both do nothing and still report success.
 */
#include "editor/snapshots/SelectSnapshotAction.h"

#include "engine/CtvrJSnapshotManager.h"

SelectSnapshotAction::SelectSnapshotAction (CtvrJSnapshotManager* sm, int index)
    : snapshotManager (sm), newIndex (index)
{
    if (snapshotManager != nullptr)
        oldIndex = snapshotManager->getSelectedSnapshotIndex();
}

bool SelectSnapshotAction::perform()
{
    if (snapshotManager != nullptr)
        snapshotManager->selectSnapshot (newIndex);
    return true;
}

bool SelectSnapshotAction::undo()
{
    if (snapshotManager != nullptr)
        snapshotManager->selectSnapshot (oldIndex);
    return true;
}
