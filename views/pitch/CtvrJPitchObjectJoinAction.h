// Joins two neighbouring notes of one voice into one, keeping both notes' whole state so that
// undo splits them apart again and restores each.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;
class CtvrJPositionableMixerAudioSource;

class CtvrJPitchObjectJoinAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectJoinAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* a, CtvrJPitchDisplayObject* b);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int noteIndexA = -1, noteIndexB = -1, trackIndex = -1;
    float duration = 0.0f;
    std::unique_ptr<juce::XmlElement> snapshotA, snapshotB;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    CtvrJPositionableMixerAudioSource* mixer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectJoinAction)
};
