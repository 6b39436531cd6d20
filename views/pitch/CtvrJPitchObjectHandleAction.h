// One handle edit of one note (a drag, a wheel edit, a typed value, a reset). Perform applies
// the edit through the note object. Undo writes back the note's whole state from before the
// gesture (as its object cached it when the gesture began: a drag has changed the note live by
// the time the action is made), so that typed values, resets and clamped edits come back
// exactly; the gesture's gather action puts the neighbours, the voice and its followers back.
// Redo applies the edit again and then restores the bounds and placements recorded at undo.
// The time argument is kept in the voice's own time base, so a redo after a tempo change moves
// the note by the same stretch of its recording.
#pragma once

#include "views/pitch/PitchUndoSupport.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJPitchObjectHandleAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectHandleAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note, int handleKind,
                                  float timeValue, float value);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    int getHandleKind() const noexcept { return handleKind; }
    float getValue() const noexcept { return value; }

private:
    struct State
    {
        pitchundo::VoicePlacement placement;
        pitchundo::FollowerPlacements followers;
        pitchundo::NoteBounds previous, note, next;
    };

    void apply (float sign);
    void read (State& state);
    void write (const State& state);
    void refreshObjects();

    int noteIndex, trackIndex;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    int handleKind;
    float timeValue;   // seconds of the voice's own (unstretched) time
    float value;
    float initialPitch;
    float savedPitch = -1.0f;
    State after;
    std::unique_ptr<juce::XmlElement> noteBefore;
    int undone = 0;
    CtvrJPositionableMixerAudioSource* mixer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectHandleAction)
};
