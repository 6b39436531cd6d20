// Gives a snapshot a new name; undo gives back the name it had when the action was made.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CtvrJSnapshotManager;

class RenameSnapshotAction : public juce::UndoableAction
{
public:
    RenameSnapshotAction (CtvrJSnapshotManager* snapshotManager, int index, const juce::String& newName);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    CtvrJSnapshotManager* snapshotManager;
    int index;
    juce::String newName, oldName;
};
