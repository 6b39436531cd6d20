// Snaps one note to the nearest semitone (halves to the even one). Undo puts the pitch back and
// remembers the snapped pitch, which redo then sets again as it was.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchDisplay;
class CtvrJPitchDisplayObject;

class CtvrJPitchObjectCorrectPitchAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectCorrectPitchAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    static float roundHalfToEven (float pitch);

private:
    int noteIndex, trackIndex;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    float initialPitch;
    float savedPitch = -1.0f;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectCorrectPitchAction)
};
