/*
 * Locates both notes' indices at construction and keeps the clipped duration of the earlier one,
 * which undo uses as the split point. perform snapshots both notes, detaches their display objects
 * and asks the voice to join them. undo splits the note at the lower index and restores each
 * snapshot onto the part now at its old index. Both directions address notes by index on one
 * track, so they need the voice's note order to be as it was.
 */
#include "views/pitch/CtvrJPitchObjectJoinAction.h"

#include "views/pitch/PitchUndoSupport.h"

CtvrJPitchObjectJoinAction::CtvrJPitchObjectJoinAction (CtvrJPitchDisplay* d, CtvrJPitchDisplayObject* a,
                                                        CtvrJPitchDisplayObject* b)
    : display (d), mixer (pitchundo::currentMixer (d))
{
    if (d == nullptr)
        return;
    int trackA = -1;
    // a's track goes into a local that is then dropped; only b's track is kept as trackIndex.
    d->findObjectPosition (a, trackA, noteIndexA);
    d->findObjectPosition (b, trackIndex, noteIndexB);
    auto* first = noteIndexA <= noteIndexB ? a : b;
    if (auto* model = first->getModel())
        duration = (float) (model->getClippedEndTime() - model->getClippedStartTime());
}

bool CtvrJPitchObjectJoinAction::perform()
{
    auto* d = display.getComponent();
    auto* voice = pitchundo::voiceOf (d, trackIndex);
    auto* a = pitchundo::noteModel (d, trackIndex, noteIndexA);
    auto* b = pitchundo::noteModel (d, trackIndex, noteIndexB);
    if (voice == nullptr || a == nullptr || b == nullptr)
        return false;

    snapshotA.reset (a->createXml ("obj1", 0));
    snapshotB.reset (b->createXml ("obj1", 0));
    const int before = voice->getNumPitchObjects();
    const auto detachedA = pitchundo::detachObjectsOf (d, trackIndex, a);
    const auto detachedB = pitchundo::detachObjectsOf (d, trackIndex, b);
    voice->joinPitchObjects (a, b);
    // An unchanged note count is the only sign that the join did nothing.
    if (voice->getNumPitchObjects() == before)
    {
        // Not neighbours: nothing was joined, both objects keep their notes.
        pitchundo::reattach (detachedA, a);
        pitchundo::reattach (detachedB, b);
    }
    // The selection is cleared whether or not the join happened.
    d->deselectAll();
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
    return true;
}

bool CtvrJPitchObjectJoinAction::undo()
{
    auto* d = display.getComponent();
    auto* voice = pitchundo::voiceOf (d, trackIndex);
    const int lower = juce::jmin (noteIndexA, noteIndexB);
    auto* joined = pitchundo::voiceNote (d, trackIndex, lower);
    if (voice == nullptr || joined == nullptr)
        return false;

    const auto detached = pitchundo::detachObjectsOf (d, trackIndex, joined);
    // A split that returns 0 leaves the joined note in place; its objects take it back and undo
    // reports failure.
    if (voice->splitPitchObject (joined, duration) == 0)
    {
        pitchundo::reattach (detached, joined);
        return false;
    }
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
    // After the split, the two parts hold the notes' old indices again, and each gets its own
    // snapshot.
    if (auto* note = pitchundo::voiceNote (d, trackIndex, noteIndexA); note != nullptr && snapshotA != nullptr)
        note->restoreFromXml (snapshotA.get(), 1);
    if (auto* note = pitchundo::voiceNote (d, trackIndex, noteIndexB); note != nullptr && snapshotB != nullptr)
        note->restoreFromXml (snapshotB.get(), 1);
    pitchundo::updateObject (d, trackIndex, noteIndexA, -1);
    pitchundo::updateObject (d, trackIndex, noteIndexB, -1);
    return true;
}
