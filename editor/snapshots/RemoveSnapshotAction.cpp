#include "editor/snapshots/RemoveSnapshotAction.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

RemoveSnapshotAction::RemoveSnapshotAction (CtvrJSnapshotManager* sm, int i, CtvrJMixerManager* mm)
    : snapshotManager (sm), mixerManager (mm), index (i)
{
    // getMixer answers the current mixer for an index past the end: that one is not ours.
    if (mixerManager != nullptr && juce::isPositiveAndBelow (index, mixerManager->getNumMixers()))
        mixer = mixerManager->getMixer (index);

    if (snapshotManager != nullptr)
    {
        snapshotCopy.reset (snapshotManager->copySnapshot (snapshotManager->getSnapshot (index)));
        mappingBefore.reset (snapshotManager->getMidiMapping().createXml ("mapping", 1));
        selectedBefore = snapshotManager->getSelectedSnapshotIndex();
    }
}

RemoveSnapshotAction::~RemoveSnapshotAction()
{
    if (! mixerInManager)
        delete mixer;
}

bool RemoveSnapshotAction::perform()
{
    // The snapshot goes first: its selection moves while the mixer is still listed, so the
    // player leaves the mixer before it goes out of the manager.
    if (snapshotManager != nullptr)
        snapshotManager->removeSnapshot (index);

    if (mixerManager != nullptr && mixer != nullptr)
    {
        const int position = mixerManager->indexOfMixer (mixer);
        if (position >= 0)
        {
            mixerManager->removeMixer (position, false);
            mixerInManager = false;
        }
    }
    return true;
}

bool RemoveSnapshotAction::undo()
{
    if (mixerManager != nullptr && mixer != nullptr && ! mixerInManager)
    {
        mixerManager->insertMixer (index, mixer);
        mixerInManager = true;
    }

    if (snapshotManager != nullptr)
    {
        if (snapshotCopy != nullptr)
            snapshotManager->insertSnapshot (index, snapshotManager->copySnapshot (snapshotCopy.get()));
        snapshotManager->selectSnapshot (selectedBefore);

        if (mappingBefore != nullptr)
        {
            snapshotManager->getMidiMapping().restoreFromXml (mappingBefore.get(), 1);
            snapshotManager->sendSnapshotsChanged();
        }
    }
    return true;
}
