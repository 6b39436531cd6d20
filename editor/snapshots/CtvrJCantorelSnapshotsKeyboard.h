// Three octaves of keys onto which snapshots are dragged to give them a MIDI note. A key with a
// snapshot shows its index and loads it when clicked; two arrow buttons move the keys by octaves.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "engine/CtvrJSnapshotManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Listens to the snapshot manager only to repaint, and to its two octave buttons to shift
// lowestNote. It also acts as a column in the column layout.
class CtvrJCantorelSnapshotsKeyboard : public juce::Component,
                                       public CtvrJCantorelColumnLayout::SnapshotsKeyboardColumn,
                                       public CtvrJSnapshotManager::Listener,
                                       public juce::Button::Listener
{
public:
    // One key of the keyboard. It holds a reference to the keyboard that owns it, so it must not
    // outlive it.
    class KeyComponent : public juce::Component,
                         public juce::DragAndDropTarget
    {
    public:
        KeyComponent (CtvrJCantorelSnapshotsKeyboard& keyboard, int keyIndex);

        int getKeyIndex() const noexcept { return keyIndex; }
        int getMidiNote() const noexcept;
        // Black or white depends only on the index, which works because lowestNote is always a C.
        bool isBlackKey() const noexcept { return isBlack (keyIndex); }
        bool isDragOver() const noexcept { return dragOver; }
        static bool isBlack (int keyIndex) noexcept;

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // Every drag source is accepted; itemDropped reads the description as a snapshot index.
        bool isInterestedInDragSource (const SourceDetails&) override { return true; }
        bool shouldDrawDragImageWhenOver() override { return true; }
        void itemDragEnter (const SourceDetails&) override;
        void itemDragExit (const SourceDetails&) override;
        void itemDropped (const SourceDetails&) override;

    private:
        CtvrJSnapshotManager::MidiSnapshot* mappedSnapshot() const;
        void hideHelp();

        CtvrJCantorelSnapshotsKeyboard& keyboard;
        const int keyIndex;
        bool dragOver = false;

        JUCE_DECLARE_NON_COPYABLE (KeyComponent)
    };

    // 36 keys make three octaves, and 21 of them are white.
    static constexpr int numKeys = 36;
    static constexpr int whiteKeyWidth = 16;
    static constexpr int whiteKeyHeight = 61;
    static constexpr int blackKeyWidth = 13;
    // Black keys are narrower and roughly half as tall, so they cover only the upper part of the
    // white keys beside them.
    static constexpr int blackKeyHeight = 33;
    // The y position of every key, in the keyboard's own coordinates.
    static constexpr int keyTop = 68;

    CtvrJCantorelSnapshotsKeyboard (CtvrJSnapshotManager* snapshotManager, juce::UndoManager* undoManager);
    ~CtvrJCantorelSnapshotsKeyboard() override;

    // The sharp name and octave, MIDI note 60 being "C3".
    static juce::String getNoteName (int midiNote);

    int getLowestNote() const noexcept { return lowestNote; }
    // OwnedArray's operator[] returns null for an index outside 0 to 35.
    KeyComponent* getKey (int keyIndex) const noexcept { return keys[keyIndex]; }
    juce::Label& getOctaveLabel() noexcept { return octaveLabel; }
    juce::ImageButton& getOctaveDownButton() noexcept { return octaveDown; }
    juce::ImageButton& getOctaveUpButton() noexcept { return octaveUp; }
    CtvrJSnapshotManager* getSnapshotManager() const noexcept { return snapshotManager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // Both notifications only repaint, since each key looks up its mapping again when it paints.
    void snapshotsChanged() override { repaint(); }
    void snapshotSelected (CtvrJSnapshotManager::MidiSnapshot*) override { repaint(); }
    void buttonClicked (juce::Button*) override;

private:
    void updateLabel();

    CtvrJSnapshotManager* snapshotManager;
    juce::UndoManager* undoManager;
    juce::Label octaveLabel { "octave" };
    juce::ImageButton octaveDown { "octaveDown" };
    juce::ImageButton octaveUp { "octaveUp" };
    juce::Rectangle<int> keyboardArea;
    // Owned by the keyboard and deleted with it, which keeps each key's reference to the keyboard
    // valid.
    juce::OwnedArray<KeyComponent> keys;
    // Starts at 60, so the label first reads "Octave: C3".
    int lowestNote = 60;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelSnapshotsKeyboard)
};
