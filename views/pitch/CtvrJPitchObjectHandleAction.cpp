/*
 * Applies the edit through the note object, scaled back to timeline seconds by the voice's current
 * stretch. The state before the gesture comes from the object's cached XML, or from the model's
 * own XML when no object is found. Undo first reads the edited bounds and placements into after,
 * and the displayed pitch into savedPitch. It then restores the snapshot. A redo applies the edit
 * and then overwrites the result with those recorded values. read and write cover the same five
 * parts in one order, and refreshObjects rebinds the note and both neighbours afterwards.
 */
#include "views/pitch/CtvrJPitchObjectHandleAction.h"

using namespace pitchundo;

CtvrJPitchObjectHandleAction::CtvrJPitchObjectHandleAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* object,
                                                            int kind, float t, float v)
    : noteIndex (object->getNoteIndex()), trackIndex (object->getTrackIndex()), display (d), handleKind (kind),
      timeValue (t), value (v), initialPitch (object->getCachedPitch()), mixer (currentMixer (d))
{
    // Timeline seconds are own seconds times the voice's stretch factor.
    if (auto* voice = voiceOf (d, trackIndex))
        timeValue = t * voice->getInverseStretchFactor();
}

void CtvrJPitchObjectHandleAction::apply (float sign)
{
    auto* d = display.getComponent();
    auto* voice = voiceOf (d, trackIndex);
    auto* object = d != nullptr ? d->getNoteObject (trackIndex, noteIndex) : nullptr;
    // Without the display or the note object the edit is dropped, and perform still reports
    // success.
    if (object == nullptr)
        return;
    const float stretch = voice != nullptr ? voice->getStretchFactor() : 1.0f;
    // sign scales both the time and the value; perform passes +1.
    object->applyHandleDrag (handleKind, sign * timeValue * stretch, sign * value);
}

void CtvrJPitchObjectHandleAction::read (State& state)
{
    auto* d = display.getComponent();
    state.placement.read (voiceOf (d, trackIndex));
    state.followers.read (voiceOf (d, trackIndex));
    state.note.read (noteModel (d, trackIndex, noteIndex));
    state.previous.read (noteIndex > 0 ? voiceNote (d, trackIndex, noteIndex - 1) : nullptr);
    state.next.read (noteIndex < lastIndexOf (d, trackIndex) ? voiceNote (d, trackIndex, noteIndex + 1) : nullptr);
}

void CtvrJPitchObjectHandleAction::write (const State& state)
{
    auto* d = display.getComponent();
    state.placement.write (voiceOf (d, trackIndex));
    state.followers.write (voiceOf (d, trackIndex));
    // false leaves each note's pitch offset as the edit set it. Only the displayed pitch comes
    // back, through savedPitch in perform.
    state.previous.write (voiceNote (d, trackIndex, noteIndex - 1), false);
    state.note.write (noteModel (d, trackIndex, noteIndex), false);
    state.next.write (voiceNote (d, trackIndex, noteIndex + 1), false);
}

void CtvrJPitchObjectHandleAction::refreshObjects()
{
    auto* d = display.getComponent();
    updateObject (d, trackIndex, noteIndex - 1, trackIndex);
    updateObject (d, trackIndex, noteIndex + 1, trackIndex);
    updateObject (d, trackIndex, noteIndex, -1);
}

bool CtvrJPitchObjectHandleAction::perform()
{
    // The note as the gesture found it, for undo.
    auto* d = display.getComponent();
    auto* object = d != nullptr ? d->getNoteObject (trackIndex, noteIndex) : nullptr;
    // The snapshot is retaken on every perform, before the edit is applied. A redo therefore
    // snapshots the state its undo restored.
    noteBefore.reset (object != nullptr ? object->createCachedStateXml() : nullptr);
    if (noteBefore == nullptr)
        if (auto* note = noteModel (d, trackIndex, noteIndex))
            noteBefore.reset (note->createXml ("pitch", 1));

    apply (1.0f);

    if (undone != 0)
    {
        write (after);
        // savedPitch stays -1 when undo found no note. Only a positive value is written back.
        if (savedPitch > 0.0f)
            if (auto* note = noteModel (display.getComponent(), trackIndex, noteIndex))
                note->setDisplayedPitch (savedPitch);
        refreshObjects();
        if (mixer != nullptr)
            mixer->sendChangeMessage();
    }
    undone = 0;
    return true;
}

bool CtvrJPitchObjectHandleAction::undo()
{
    auto* d = display.getComponent();
    // Read before restoring, so after holds the post-edit bounds and placements that a redo needs.
    read (after);
    auto* note = noteModel (d, trackIndex, noteIndex);
    savedPitch = note != nullptr ? note->getDisplayedPitch() : -1.0f;

    if (note != nullptr && noteBefore != nullptr)
        note->restoreFromXml (noteBefore.get(), 1);
    else if (note != nullptr)
        note->setDisplayedPitch (initialPitch);
    // Objects are rebound only after the model is restored, so they show the restored note.
    refreshObjects();
    if (d != nullptr)
        if (auto* object = d->getNoteObject (trackIndex, noteIndex))
            object->refreshCachedValues();
    undone = 1;
    return true;
}
