/*
 * A tab showing a pageable list of snapshot names beside the snapshot keyboard, arranged by the
 * column layout. It listens to the snapshot manager: any change rebuilds the list, and a selection
 * made elsewhere is mirrored. Selecting or renaming in the list records a SelectSnapshotAction or
 * RenameSnapshotAction through the undo manager, which then reaches the list back through these
 * notifications. The item renderer receives the clipboard, mixer, harmonization manager and
 * selection copier.
 */
#include "editor/snapshots/CtvrJCantorelSnapshotsTab.h"

#include "editor/PanelDrawing.h"
#include "editor/snapshots/RenameSnapshotAction.h"
#include "editor/snapshots/SelectSnapshotAction.h"
#include "editor/snapshots/SnapshotsItemRenderer.h"

CtvrJCantorelSnapshotsTab::CtvrJCantorelSnapshotsTab (CtvrJSnapshotManager* sm, juce::UndoManager* um,
                                                      CtvrJAudioClipboard* clipboard, CtvrJMixerManager* mixerManager,
                                                      CtvrJHarmonizationManager* harmonizationManager,
                                                      CtvrJCantorelSelectionCopier* selectionCopier)
    : snapshotManager (sm), undoManager (um), keyboard (sm, um)
{
    renderer = new SnapshotsItemRenderer (&list, sm, um, clipboard, mixerManager, selectionCopier, harmonizationManager);
    list.setItemRenderer (renderer);
    list.setItemEditorCallback (this);
    list.addListener (this);
    addAndMakeVisible (list);
    addAndMakeVisible (keyboard);
    columnLayout.setComponents (this, { &list, &keyboard });

    if (snapshotManager != nullptr)
        snapshotManager->addListener (this);
    // Fills the list once at construction, before any notification arrives.
    snapshotsChanged();
}

CtvrJCantorelSnapshotsTab::~CtvrJCantorelSnapshotsTab()
{
    if (snapshotManager != nullptr)
        snapshotManager->removeListener (this);
    list.removeListener (this);
}

void CtvrJCantorelSnapshotsTab::snapshotsChanged()
{
    // Runs inside the list's own mouse handling too: the list copes with a refill from there.
    list.clear();
    const int count = snapshotManager != nullptr ? snapshotManager->getNumSnapshots() : 0;
    for (int i = 0; i < count; ++i)
        list.addItem (snapshotManager->getSnapshot (i)->getName(), i + 1);
    // One empty item always follows the snapshots. With 3 snapshots, the ids are 1, 2, 3 and an
    // empty 4.
    list.addItem ({}, count + 1);

    if (snapshotManager != nullptr)
        list.setSelectedIndex (snapshotManager->getSelectedSnapshotIndex(), false);
}

void CtvrJCantorelSnapshotsTab::snapshotSelected (CtvrJSnapshotManager::MidiSnapshot* snapshot)
{
    // A null snapshot clears the list's selection.
    list.setSelectedIndex (snapshot != nullptr ? snapshot->getIndex() : -1, false);
}

void CtvrJCantorelSnapshotsTab::listSelectionChanged (CtvrJCantorelPageableListBox* changed)
{
    const int selection = changed != nullptr ? changed->getSelectedIndex() : -1;
    // A negative index means no item is selected, and then nothing is recorded.
    if (selection < 0 || undoManager == nullptr)
        return;

    undoManager->beginNewTransaction ("select snapshot");
    undoManager->perform (new SelectSnapshotAction (snapshotManager, selection));
}

void CtvrJCantorelSnapshotsTab::itemTextEdited (int index, const juce::String& newText)
{
    // Without an undo manager the edited text is dropped and the snapshot keeps its name.
    if (undoManager == nullptr)
        return;

    undoManager->beginNewTransaction ("rename snapshot");
    undoManager->perform (new RenameSnapshotAction (snapshotManager, index, newText));
}

void CtvrJCantorelSnapshotsTab::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds());
}

void CtvrJCantorelSnapshotsTab::resized()
{
    columnLayout.layout();
}
