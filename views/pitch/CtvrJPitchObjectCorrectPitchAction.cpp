/*
 * Snaps one note's pitch, found again by track and note index each time. The first perform drags
 * the note to the rounded cached pitch; undo keeps the displayed pitch in savedPitch before
 * restoring the initial pitch, and each later perform sets savedPitch directly.
 */
#include "views/pitch/CtvrJPitchObjectCorrectPitchAction.h"

#include "views/pitch/PitchUndoSupport.h"

#include <cmath>

CtvrJPitchObjectCorrectPitchAction::CtvrJPitchObjectCorrectPitchAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* note)
    : noteIndex (note->getNoteIndex()), trackIndex (note->getTrackIndex()), display (d),
      initialPitch (note->getCachedPitch())
{
}

// 60.7 gives 61, 60.5 gives 60 and 61.5 gives 62.
float CtvrJPitchObjectCorrectPitchAction::roundHalfToEven (float pitch)
{
    const float down = std::floor (pitch);
    const float rest = pitch - down;
    if (rest > 0.5f)
        return down + 1.0f;
    if (rest < 0.5f)
        return down;
    return std::fmod (down, 2.0f) == 0.0f ? down : down + 1.0f;
}

bool CtvrJPitchObjectCorrectPitchAction::perform()
{
    auto* d = display.getComponent();
    auto* object = d != nullptr ? d->getNoteObject (trackIndex, noteIndex) : nullptr;
    // savedPitch stays -1 until the first undo, so this branch runs only on a redo.
    if (savedPitch > 0.0f)
    {
        if (auto* note = pitchundo::noteModel (d, trackIndex, noteIndex))
            note->setDisplayedPitch (savedPitch);
        if (object != nullptr)
            object->updateFromModel (-1);
    }
    else if (object != nullptr)
    {
        object->applyHandleDrag (6, 0.0f, roundHalfToEven (initialPitch));
    }
    return true;
}

bool CtvrJPitchObjectCorrectPitchAction::undo()
{
    auto* d = display.getComponent();
    if (auto* note = pitchundo::noteModel (d, trackIndex, noteIndex))
    {
        savedPitch = note->getDisplayedPitch();
        note->setDisplayedPitch (initialPitch);
    }
    pitchundo::updateObject (d, trackIndex, noteIndex, -1);
    return true;
}
