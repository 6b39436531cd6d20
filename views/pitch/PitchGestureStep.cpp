/*
 * Stores a step as action pointers and compares them by identity with the open transaction's
 * actions. capture fills the step, while record and rollBack empty it. Because isCurrent tests
 * only a prefix, a step stays current while later actions join the same transaction.
 */
#include "views/pitch/PitchGestureStep.h"

#include <memory>

bool PitchGestureStep::isCurrent (const juce::UndoManager* undo, bool exactly) const
{
    if (undo == nullptr || actions.isEmpty())
        return false;

    juce::Array<const juce::UndoableAction*> open;
    undo->getActionsInCurrentTransaction (open);
    // Example: a step of 2 actions inside an open transaction of 3 passes the prefix test, but it
    // fails when exactly is set.
    if (open.size() < actions.size() || (exactly && open.size() != actions.size()))
        return false;
    for (int i = 0; i < actions.size(); ++i)
        if (open.getUnchecked (i) != actions.getUnchecked (i))
            return false;
    return true;
}

void PitchGestureStep::capture (juce::UndoManager& undo)
{
    actions.clear();
    undo.getActionsInCurrentTransaction (actions);
}

void PitchGestureStep::rollBack (juce::UndoManager* undo)
{
    // The exact match keeps actions added after capture from being undone with the step.
    if (undo != nullptr && isCurrent (undo, true))
        undo->undoCurrentTransactionOnly();
    actions.clear();
}

void PitchGestureStep::record (juce::UndoManager* undo, juce::UndoableAction* action, const juce::String& stepName)
{
    // Ownership is taken at once, so without an undo manager the action is performed and then
    // deleted here.
    std::unique_ptr<juce::UndoableAction> owned (action);
    if (undo == nullptr)
    {
        if (owned != nullptr)
            owned->perform();
        return;
    }

    if (isCurrent (undo, false))
        undo->setCurrentTransactionName (stepName);
    else
        undo->beginNewTransaction (stepName);
    undo->perform (owned.release());
    // After recording, the step is empty, so the next record begins a new transaction unless
    // capture runs again.
    actions.clear();
}
