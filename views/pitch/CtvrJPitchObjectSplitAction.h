// Splits one note in two at a time from its start (at the pitch mark nearest it). A split that
// would leave a part without a pitch mark fails and so leaves no undo step.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;
class CtvrJPositionableMixerAudioSource;

class CtvrJPitchObjectSplitAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectSplitAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note, float splitTime);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int noteIndex, trackIndex;
    float splitTime;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    CtvrJPositionableMixerAudioSource* mixer;
    std::unique_ptr<juce::XmlElement> snapshot;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectSplitAction)
};
