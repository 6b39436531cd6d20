// The Snapshots tab: the list of snapshots beside the keyboard that gives them MIDI notes. Every
// change goes through the undo manager; the list follows the snapshot manager's notifications.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelPageableListBox.h"
#include "editor/snapshots/CtvrJCantorelSnapshotsKeyboard.h"
#include "engine/CtvrJSnapshotManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Being a DragAndDropContainer lets SnapshotsItemRenderer::itemMouseDrag find this tab as the
// parent drag container of the list, so row drags start here and can be dropped on the keyboard
// beside the list.
class CtvrJAudioClipboard;
class CtvrJCantorelSelectionCopier;
class CtvrJHarmonizationManager;
class CtvrJMixerManager;
class SnapshotsItemRenderer;

class CtvrJCantorelSnapshotsTab : public juce::Component,
                                  public CtvrJCantorelPageableListBox::ItemEditorCallback,
                                  public CtvrJCantorelPageableListBox::Listener,
                                  public CtvrJSnapshotManager::Listener,
                                  public juce::DragAndDropContainer
{
public:
    // None is owned.
    CtvrJCantorelSnapshotsTab (CtvrJSnapshotManager* snapshotManager, juce::UndoManager* undoManager,
                               CtvrJAudioClipboard* clipboard, CtvrJMixerManager* mixerManager,
                               CtvrJHarmonizationManager* harmonizationManager,
                               CtvrJCantorelSelectionCopier* selectionCopier);
    ~CtvrJCantorelSnapshotsTab() override;

    // The list and keyboard are members, so these references stay valid as long as the tab exists.
    CtvrJCantorelPageableListBox& getList() noexcept { return list; }
    CtvrJCantorelSnapshotsKeyboard& getKeyboard() noexcept { return keyboard; }
    // Dereferences the raw renderer pointer, which stays valid only while the list that owns it
    // keeps it.
    SnapshotsItemRenderer& getRenderer() noexcept { return *renderer; }

    void snapshotsChanged() override;
    void snapshotSelected (CtvrJSnapshotManager::MidiSnapshot* snapshot) override;
    void listSelectionChanged (CtvrJCantorelPageableListBox* list) override;
    void itemTextEdited (int index, const juce::String& newText) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Neither manager is owned, so both must outlive the tab.
    CtvrJSnapshotManager* snapshotManager;
    juce::UndoManager* undoManager;
    CtvrJCantorelPageableListBox list;
    CtvrJCantorelSnapshotsKeyboard keyboard;
    CtvrJCantorelColumnLayout columnLayout;
    SnapshotsItemRenderer* renderer; // owned by the list

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelSnapshotsTab)
};
