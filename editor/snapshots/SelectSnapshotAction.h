// Loads a snapshot (its mixer becomes the current one); undo loads the one selected before.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CtvrJSnapshotManager;

class SelectSnapshotAction : public juce::UndoableAction
{
public:
    SelectSnapshotAction (CtvrJSnapshotManager* snapshotManager, int newIndex);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    CtvrJSnapshotManager* snapshotManager;
    int newIndex;
    int oldIndex = 0;
};
