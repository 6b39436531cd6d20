// Draws and handles the rows of the snapshot list: row 0 is the arrangement, then one row per
// snapshot with its number, name and MIDI note, and last the empty row that makes a new
// snapshot. A snapshot row is deleted by the minus mark at its right end and dragged onto the
// keyboard to give it a note.
#pragma once

#include "editor/CtvrJCantorelPageableListBox.h"

class CtvrJAudioClipboard;
class CtvrJCantorelSelectionCopier;
class CtvrJHarmonizationManager;
class CtvrJMixerManager;
class CtvrJSnapshotManager;

class SnapshotsItemRenderer : public CtvrJCantorelPageableListBox::ItemRenderer
{
public:
    SnapshotsItemRenderer (CtvrJCantorelPageableListBox* list, CtvrJSnapshotManager* snapshotManager,
                           juce::UndoManager* undoManager, CtvrJAudioClipboard* clipboard,
                           CtvrJMixerManager* mixerManager, CtvrJCantorelSelectionCopier* selectionCopier,
                           CtvrJHarmonizationManager* harmonizationManager);

    // The width at a row's right end that holds its mark.
    static constexpr int markWidth = 15;

    void paintItem (juce::Graphics&, const juce::Rectangle<float>& rowArea, int index, const juce::String& text,
                    bool isHovered, bool isSelected) override;
    void itemMouseMove (const juce::MouseEvent&, int index) override;
    void itemMouseExit (const juce::MouseEvent&, int index) override;
    bool itemMouseUp (const juce::MouseEvent&, int index) override;
    bool itemMouseDrag (const juce::MouseEvent&, int index) override;
    bool canEditItem (int index) override;
    bool canSelectItem (int index) override;

    int getHoveredMark() const noexcept { return hoveredMark; }
    // What a dragged row looks like.
    juce::Image createDragImage (int index);

private:
    bool isAddRow (int index) const;
    static bool isOnMark (const juce::MouseEvent&);

    CtvrJCantorelPageableListBox* list;
    CtvrJSnapshotManager* snapshotManager;
    juce::UndoManager* undoManager;
    CtvrJAudioClipboard* clipboard;
    CtvrJMixerManager* mixerManager;
    CtvrJCantorelSelectionCopier* selectionCopier;
    CtvrJHarmonizationManager* harmonizationManager;
    int hoveredMark = -1;
};
