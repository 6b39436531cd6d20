// Makes the views rebuild their note objects: performed around note deletions, so that the
// rebuild follows the deletions and, undone, their restoring.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchDisplay;
class CtvrJPositionableMixerAudioSource;

class CtvrJPitchObjectUpdateAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectUpdateAction (CtvrJPitchDisplay* display, int trackIndex);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    int getTrackIndex() const noexcept { return trackIndex; }

private:
    void announce();

    int trackIndex;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    CtvrJPositionableMixerAudioSource* mixer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectUpdateAction)
};
