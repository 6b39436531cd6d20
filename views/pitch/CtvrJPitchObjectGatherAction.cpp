/*
 * Records, when it is built, the placement of the note's voice and of that voice's followers, plus
 * the bounds of the note and both its neighbours. Undo writes all of these back and rebinds the
 * three note objects. Perform only makes the note object re-read its cached values. The undone
 * flag links the two: only a perform that comes after an undo also rewrites the voice placement.
 */
#include "views/pitch/CtvrJPitchObjectGatherAction.h"

using namespace pitchundo;

CtvrJPitchObjectGatherAction::CtvrJPitchObjectGatherAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* object)
    : noteIndex (object->getNoteIndex()), trackIndex (object->getTrackIndex()), display (d), mixer (currentMixer (d))
{
    placement.read (voiceOf (d, trackIndex));
    followers.read (voiceOf (d, trackIndex));
    note.read (object->getModel());
    // A first note has no previous neighbour, and a last note has no next one. Reading null leaves
    // start at -1, so undo neither writes nor refreshes that side.
    previous.read (noteIndex > 0 ? voiceNote (d, trackIndex, noteIndex - 1) : nullptr);
    next.read (noteIndex < lastIndexOf (d, trackIndex) ? voiceNote (d, trackIndex, noteIndex + 1) : nullptr);
}

bool CtvrJPitchObjectGatherAction::perform()
{
    auto* d = display.getComponent();
    // On the first perform the recorded placement is still the voice's current one. Only a redo,
    // after undo set the flag, has to write it again.
    if (undone != 0)
        placement.write (voiceOf (d, trackIndex));
    if (d != nullptr)
        if (auto* object = d->getNoteObject (trackIndex, noteIndex))
            object->refreshCachedValues();
    undone = 0;
    return true;
}

bool CtvrJPitchObjectGatherAction::undo()
{
    auto* d = display.getComponent();
    placement.write (voiceOf (d, trackIndex));
    followers.write (voiceOf (d, trackIndex));
    // voiceNote returns null for index -1 or for one past the end, so a missing neighbour is
    // skipped. The true flag restores the pitch offset too.
    previous.write (voiceNote (d, trackIndex, noteIndex - 1), true);
    note.write (noteModel (d, trackIndex, noteIndex), true);
    next.write (voiceNote (d, trackIndex, noteIndex + 1), true);
    // start is still -1 when the neighbour was absent at construction, so its object is left
    // alone.
    if (previous.start >= 0)
        updateObject (d, trackIndex, noteIndex - 1, trackIndex);
    if (next.start >= 0)
        updateObject (d, trackIndex, noteIndex + 1, trackIndex);
    undone = 1;
    updateObject (d, trackIndex, noteIndex, -1);
    if (mixer != nullptr)
        mixer->sendChangeMessage();
    return true;
}
