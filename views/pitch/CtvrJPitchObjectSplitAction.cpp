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
    if (voice == nullptr || model == nullptr || voice->indexOfNote (model) < 0)
        return false;

    snapshot.reset (model->createXml ("obj", 0));
    // The split replaces the note: its object lets go of it first, and takes it back when the
    // split does nothing.
    pitchundo::detachObject (d, trackIndex, noteIndex);
    if (voice->splitPitchObject (model, splitTime) == 0)
    {
        if (auto* object = d->getNoteObject (trackIndex, noteIndex))
        {
            object->setModel (model, noteIndex);
            object->updateFromModel (-1);
        }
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

    pitchundo::detachObject (d, trackIndex, noteIndex);
    pitchundo::detachObject (d, trackIndex, noteIndex + 1);
    voice->joinPitchObjects (a, b);
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
    if (auto* joined = pitchundo::voiceNote (d, trackIndex, noteIndex); joined != nullptr && snapshot != nullptr)
        joined->restoreFromXml (snapshot.get(), 1);
    pitchundo::updateObject (d, trackIndex, noteIndex, -1);
    return true;
}
