// Makes a snapshot from the clipboard's copies: a new mixer holding them, added after the
// others, and a snapshot for it, selected. The mixer is built and filled at construction; it is
// the action's while undone and the mixer manager's while performed.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

class CtvrJAudioClipboard;
class CtvrJHarmonizationManager;
class CtvrJMixerManager;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJSnapshotManager;

class AddSnapshotAction : public juce::UndoableAction
{
public:
    // The harmonization manager may be null when no copy can be bound to a controller.
    AddSnapshotAction (CtvrJSnapshotManager* snapshotManager, CtvrJAudioClipboard* clipboard,
                       CtvrJMixerManager* mixerManager, CtvrJHarmonizationManager* harmonizationManager);
    ~AddSnapshotAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    CtvrJPositionableMixerAudioSource* getMixer() const noexcept { return mixer; }
    bool ownsTheMixer() const noexcept { return ownsMixer; }

    // The colour and track count of a snapshot's mixer.
    static juce::Colour mixerColour();
    static constexpr int numTracks = 4;

private:
    static void unbindFromControllers (CtvrJMovableStretchableAudioFormatReaderSource* copy,
                                       CtvrJHarmonizationManager* harmonizationManager);

    CtvrJSnapshotManager* snapshotManager;
    CtvrJAudioClipboard* clipboard;
    CtvrJMixerManager* mixerManager;
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    std::unique_ptr<juce::Array<CtvrJMovableStretchableAudioFormatReaderSource*>> copiedSources;
    int selectedBefore = 0;
    bool ownsMixer = true;

    JUCE_DECLARE_NON_COPYABLE (AddSnapshotAction)
};
