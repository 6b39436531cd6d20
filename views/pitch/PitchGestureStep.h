// The undo step a gesture opened, remembered by the actions it opened with, so that the gesture
// can add to that step while it is still the current transaction and roll it back when nothing
// was recorded; no other transaction is ever undone or renamed in its name. A note's press,
// wheel edit and text field each keep one, and the display keeps one for a group gesture.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PitchGestureStep
{
public:
    // True when the undo manager's open transaction begins with this step's actions (exactly:
    // holds no more than them). An empty step is never current.
    bool isCurrent (const juce::UndoManager* undo, bool exactly) const;
    // Remembers the actions of the transaction now open.
    void capture (juce::UndoManager& undo);
    // Undoes the step while it is exactly the open transaction, then forgets it.
    void rollBack (juce::UndoManager* undo);
    // Adds the action to the step while it is current (renamed for what it now does), else
    // as a step of its own; then forgets the step. Without an undo manager the action is
    // simply done.
    void record (juce::UndoManager* undo, juce::UndoableAction* action, const juce::String& stepName);

    void clear() { actions.clear(); }
    bool isEmpty() const noexcept { return actions.isEmpty(); }
    bool operator== (const PitchGestureStep& other) const { return actions == other.actions; }
    bool operator!= (const PitchGestureStep& other) const { return ! operator== (other); }

private:
    juce::Array<const juce::UndoableAction*> actions;
};
