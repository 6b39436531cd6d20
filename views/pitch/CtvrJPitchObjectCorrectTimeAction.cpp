/*
 * Nudges one note's start onto the grid by a delta fixed once in the constructor: a start of 1.23
 * s on a grid snapping to 1.25 s gives 0.02 s. Perform drags the note by the delta, undo by its
 * negative; without a display the delta is 0.
 */
#include "views/pitch/CtvrJPitchObjectCorrectTimeAction.h"

#include "views/pitch/PitchUndoSupport.h"

CtvrJPitchObjectCorrectTimeAction::CtvrJPitchObjectCorrectTimeAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* note)
    : noteIndex (note->getNoteIndex()), trackIndex (note->getTrackIndex()), display (d),
      initialStart (note->getCachedStartTime()),
      delta (d != nullptr ? (float) (d->snapToGrid (initialStart) - initialStart) : 0.0f)
{
}

void CtvrJPitchObjectCorrectTimeAction::apply (float seconds)
{
    // When the display or note object is gone, nothing moves, yet perform and undo still return
    // true.
    if (auto* d = display.getComponent())
        if (auto* object = d->getNoteObject (trackIndex, noteIndex))
            object->applyHandleDrag (132, seconds, 0.0f);
}

bool CtvrJPitchObjectCorrectTimeAction::perform()
{
    apply (delta);
    return true;
}

bool CtvrJPitchObjectCorrectTimeAction::undo()
{
    apply (-delta);
    return true;
}
