// Moves one note's start onto the nearest grid step, its neighbours following. It works from the
// start its note object cached when the gesture's gather action ran; undo moves it back by the
// same amount.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;

class CtvrJPitchObjectCorrectTimeAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectCorrectTimeAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    float getDelta() const noexcept { return delta; }

private:
    void apply (float seconds);

    int noteIndex, trackIndex;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    float initialStart;
    float delta;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectCorrectTimeAction)
};
