// Harmonizes the melody clips the clipboard copied: each copy of a first-track clip is cloned
// three times onto tracks 1-3 under a new harmony region of the clip's main controller. Undo
// takes the clones out and deletes them, and puts the earlier voices back as they were; redo
// clones again. The action owns the copies it took from the clipboard for its whole life, and
// its regions while it is undone.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CtvrJAudioClipboard;
class CtvrJHarmonizerMainControllerBase;
class CtvrJHarmonizerQuorvaneSubCtrl;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;

class CtvrJcantorelHarmonizeAction : public juce::UndoableAction
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    // Takes over the clipboard's first-track copies and clears the clipboard.
    CtvrJcantorelHarmonizeAction (CtvrJAudioClipboard* clipboard, CtvrJPositionableMixerAudioSource* mixer);
    ~CtvrJcantorelHarmonizeAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    int getNumRegions() const noexcept { return newSubControllers.size(); }
    CtvrJHarmonizerQuorvaneSubCtrl* getRegion (int index) const noexcept { return newSubControllers[index]; }

private:
    std::unique_ptr<juce::XmlElement> state;
    CtvrJPositionableMixerAudioSource* mixer;
    CtvrJAudioClipboard* clipboard;
    int sourceCountAtPerform = 0;
    juce::Array<Source*> copiedSources;
    juce::Array<Source*> selectedSources;
    juce::Array<CtvrJHarmonizerMainControllerBase*> mainControllers;
    juce::Array<CtvrJHarmonizerQuorvaneSubCtrl*> newSubControllers;
    int undone = 0;

    JUCE_DECLARE_NON_COPYABLE (CtvrJcantorelHarmonizeAction)
};
