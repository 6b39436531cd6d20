// Maps a snapshot to a MIDI note; undo puts back the whole note table as it was when the action
// was made, since an assignment may also have taken the note from another snapshot.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CtvrJSnapshotManager;

class AssignSnapshotAction : public juce::UndoableAction
{
public:
    AssignSnapshotAction (CtvrJSnapshotManager* snapshotManager, int snapshotIndex, int midiNote);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    CtvrJSnapshotManager* snapshotManager;
    int snapshotIndex;
    int midiNote;
    std::unique_ptr<juce::XmlElement> mappingBefore;
};
