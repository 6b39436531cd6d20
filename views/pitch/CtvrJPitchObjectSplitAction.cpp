/*
 * Addresses the note by track and index taken at construction. perform snapshots the note and asks
 * the voice to split it at splitTime. undo joins the notes at noteIndex and noteIndex + 1,
 * restores the snapshot onto the joined note and rebinds its object.
 */
#include "views/pitch/CtvrJPitchObjectSplitAction.h"

#include "views/pitch/PitchUndoSupport.h"

CtvrJPitchObjectSplitAction::CtvrJPitchObjectSplitAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* note, float time)
    : noteIndex (note->getNoteIndex()), trackIndex (note->getTrackIndex()), splitTime (time), display (d),
      mixer (pitchundo::currentMixer (d))
{
}

bool CtvrJPitchObjectSplitAction::perform()
{
    auto* d = display.getComponent();
    auto* voice = pitchundo::voiceOf (d, trackIndex);
    auto* model = pitchundo::noteModel (d, trackIndex, noteIndex);
    // noteModel may return the model of a display object, so this check confirms the note still
    // belongs to the voice.
    if (voice == nullptr || model == nullptr || voice->indexOfNote (model) < 0)
        return false;

    snapshot.reset (model->createXml ("obj", 0));
    // The split replaces the note: its objects let go of it first, and take it back when the
    // split does nothing.
    const auto detached = pitchundo::detachObjectsOf (d, trackIndex, model);
    if (voice->splitPitchObject (model, splitTime) == 0)
    {
        pitchundo::reattach (detached, model);
        return false;
    }
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
    return true;
}

bool CtvrJPitchObjectSplitAction::undo()
{
    auto* d = display.getComponent();
    auto* voice = pitchundo::voiceOf (d, trackIndex);
    auto* a = pitchundo::voiceNote (d, trackIndex, noteIndex);
    auto* b = pitchundo::voiceNote (d, trackIndex, noteIndex + 1);
    if (voice == nullptr || a == nullptr || b == nullptr)
        return false;

    // The returned objects are not kept here, because the join goes ahead in every case and
    // nothing is reattached.
    pitchundo::detachObjectsOf (d, trackIndex, a);
    pitchundo::detachObjectsOf (d, trackIndex, b);
    voice->joinPitchObjects (a, b);
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
    // The joined note sits at noteIndex; the snapshot brings back its state from before the split.
    if (auto* joined = pitchundo::voiceNote (d, trackIndex, noteIndex); joined != nullptr && snapshot != nullptr)
        joined->restoreFromXml (snapshot.get(), 1);
    pitchundo::updateObject (d, trackIndex, noteIndex, -1);
    return true;
}
