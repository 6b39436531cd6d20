// Deletes a snapshot and takes its mixer out of the mixer manager. The mixer is kept, not
// deleted, until the action goes while performed; undo puts both back where they were, with
// the selection and the MIDI notes as they were before.
#pragma once

#include "engine/CtvrJSnapshotManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CtvrJMixerManager;
class CtvrJPositionableMixerAudioSource;

class RemoveSnapshotAction : public juce::UndoableAction
{
public:
    RemoveSnapshotAction (CtvrJSnapshotManager* snapshotManager, int index, CtvrJMixerManager* mixerManager);
    ~RemoveSnapshotAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    CtvrJPositionableMixerAudioSource* getMixer() const noexcept { return mixer; }
    bool isMixerInManager() const noexcept { return mixerInManager; }

private:
    CtvrJSnapshotManager* snapshotManager;
    CtvrJMixerManager* mixerManager;
    int index;
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    std::unique_ptr<CtvrJSnapshotManager::MidiSnapshot> snapshotCopy;
    // Removing a snapshot drops its note from the mapping; undo brings the whole table back.
    std::unique_ptr<juce::XmlElement> mappingBefore;
    int selectedBefore = 0;
    bool mixerInManager = true;

    JUCE_DECLARE_NON_COPYABLE (RemoveSnapshotAction)
};
