/*
 * Deletes one note, keeping its XML from construction. Perform finds the note by index the first
 * time and by matching that XML after an undo, detaches its view objects, then removes it from the
 * voice; undo inserts a copy from the XML.
 */
#include "views/pitch/CtvrJPitchObjectDeleteAction.h"

#include "views/pitch/PitchUndoSupport.h"

CtvrJPitchObjectDeleteAction::CtvrJPitchObjectDeleteAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* note)
    : noteIndex (note->getNoteIndex()), trackIndex (note->getTrackIndex()), display (d)
{
    // With no model there is no snapshot, and undo returns false.
    if (auto* model = note->getModel())
        snapshot.reset (model->createXml ("pitch", 1));
}

bool CtvrJPitchObjectDeleteAction::perform()
{
    auto* d = display.getComponent();
    auto* voice = pitchundo::voiceOf (d, trackIndex);
    // Again after an undo, the note is the one the undo brought back, wherever the views' objects
    // stand by now.
    auto* model = performed ? pitchundo::findNoteLike (voice, snapshot.get()) : pitchundo::noteModel (d, trackIndex, noteIndex);
    // Fails without change when the voice, the note, or the note's place in the voice is gone.
    if (voice == nullptr || model == nullptr || voice->indexOfNote (model) < 0)
        return false;

    pitchundo::detachObjectsOf (d, trackIndex, model);
    voice->removePitchObject (model);
    performed = true;
    return true;
}

bool CtvrJPitchObjectDeleteAction::undo()
{
    auto* voice = pitchundo::voiceOf (display.getComponent(), trackIndex);
    if (voice == nullptr || snapshot == nullptr)
        return false;
    voice->insertPitchObjectFromXml (snapshot.get());
    return true;
}
