// Deleting, splitting and joining notes through their undo actions, headless: exact undo, the
// same note deleted again on redo, and note objects that touch no freed note before the views
// rebuild (this suite runs in the sanitizer build).
#include "views/pitch/CtvrJPitchObjectDeleteAction.h"
#include "views/pitch/CtvrJPitchObjectGatherAction.h"
#include "views/pitch/CtvrJPitchObjectHandleAction.h"
#include "views/pitch/CtvrJPitchObjectJoinAction.h"
#include "views/pitch/CtvrJPitchObjectSplitAction.h"
#include "views/pitch/CtvrJPitchObjectUpdateAction.h"

#include "gui/NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
// Four notes at pitches 60, 62, 64, 65 on the active voice.
struct NoteStructure : NoteEditing
{
    // Builds the four-note voice, pins each note's displayed pitch, activates track 0 and
    // refreshes the display, so every test starts from the same four note objects.
    NoteStructure()
    {
        voice = makeVoice (0, { { 20, 60, 60.0f }, { 60, 100, 62.0f }, { 100, 140, 64.0f }, { 140, 190, 65.0f } });
        // The displayed pitch follows the same list: i = 0, 1, 2 gives 60 + 2i (60, 62, 64) and i
        // = 3 gives 65, so pitches() starts as 60, 62, 64, 65.
        for (int i = 0; i < 4; ++i)
            voice->getPitchObject (i)->setDisplayedPitch (60.0f + (float) (i == 3 ? 5 : 2 * i));
        mixer->setTrackActive (0, true);
        display.refreshNotes (nullptr);
    }

    // Looks the object up by index on track 0 each time, so after a delete and a rebind the same
    // index can name a different note.
    CtvrJPitchDisplayObject& note (int i) { return noteObject (0, i); }

    // The delete a display performs for one note: update, delete, update in one step.
    void deleteNote (int i)
    {
        // One transaction makes the three actions a single undo step, so one undo() restores the
        // note and one redo() deletes it again.
        undo.beginNewTransaction ("delete pitch");
        undo.perform (new CtvrJPitchObjectUpdateAction (&display, 0));
        undo.perform (new CtvrJPitchObjectDeleteAction (&display, &note (i)));
        undo.perform (new CtvrJPitchObjectUpdateAction (&display, 0));
    }

    // Reads the voice's notes in model order rather than the note objects, so it reflects the
    // model even when the views have not rebuilt.
    std::vector<float> pitches() const
    {
        std::vector<float> p;
        for (int i = 0; i < voice->getNumPitchObjects(); ++i)
            p.push_back (voice->getPitchObject (i)->getDisplayedPitch());
        return p;
    }

    TestPSOLAVoice* voice = nullptr;
};
} // namespace

TEST_F (NoteStructure, DeleteUndoAndRedoWithoutPumpingDeleteTheSameNote)
{
    // Gives note 1 volume and vibrato values to compare, so an undo that rebuilt the note with
    // other values would not match before.
    voice->getPitchObject (1)->setVolume (0.3f);
    voice->getPitchObject (1)->setVibratoFrequency (0.25f);
    const auto before = stateOf (*voice);

    deleteNote (1);
    EXPECT_EQ (pitches(), (std::vector<float> { 60.0f, 64.0f, 65.0f }));
    const auto after = stateOf (*voice);
    // The objects were rebound at once.
    EXPECT_EQ (display.getDisplayTrack (0)->objects.size(), 3);
    // After deleting index 1 (pitch 62), index 1 holds the former note 2 (pitch 64), and its
    // object must already point at it.
    EXPECT_EQ (note (1).getModel(), voice->getPitchObject (1));

    // Two rounds check that a redo deletes the same note again and that undoing after a redo still
    // restores it exactly.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*voice), before) << round;
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (stateOf (*voice), after) << round;
    }
}

TEST_F (NoteStructure, DeletingTwoNotesOfOneVoiceInOneStepUndoesAndRedoesExactly)
{
    const auto before = stateOf (*voice);
    undo.beginNewTransaction ("delete pitch");
    undo.perform (new CtvrJPitchObjectUpdateAction (&display, 0));
    // Deleting index 2 (64) first leaves index 0 naming 60, so the second delete removes 60 and 62
    // and 65 remain.
    undo.perform (new CtvrJPitchObjectDeleteAction (&display, &note (2)));
    undo.perform (new CtvrJPitchObjectDeleteAction (&display, &note (0)));
    undo.perform (new CtvrJPitchObjectUpdateAction (&display, 0));
    EXPECT_EQ (pitches(), (std::vector<float> { 62.0f, 65.0f }));
    const auto after = stateOf (*voice);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), before);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (stateOf (*voice), after);
}

TEST_F (NoteStructure, BeforeTheViewsRebuildNoObjectReadsADeletedNote)
{
    // With rebuilding off, the views do not rebuild, so the deleted note's object outlives its
    // note.
    rebuildOnChange = false;
    display.setAdvancedEditMode (true);
    auto& doomed = note (1);
    sendMouseEnter (doomed, { 40.0f, 18.0f });   // arms the 250 ms timer

    deleteNote (1);
    // The object and its envelope must drop their model, since the note they showed is gone.
    EXPECT_EQ (doomed.getModel(), nullptr);
    EXPECT_EQ (doomed.getEnvelope()->getModel(), nullptr);
    // With no hit, the display routes no mouse event to the object; the calls below reach it
    // directly.
    EXPECT_FALSE (doomed.hitTest (40, 18));
    EXPECT_EQ (display.getComponentAt (doomed.getBounds().getCentre()) == &doomed, false);

    // Every way in: hover, mouse, wheel, timers, painting and the handle operation.
    sendMouseMove (doomed, { 40.0f, 18.0f });
    sendMouseDown (doomed, { 40.0f, 18.0f });
    sendMouseDrag (doomed, { 40.0f, 18.0f }, { 40.0f, 0.0f });
    sendMouseUp (doomed, { 40.0f, 18.0f }, { 40.0f, 0.0f });
    juce::MouseWheelDetails w {};
    w.deltaY = 0.2f;
    doomed.mouseWheelMove (makeMouseEvent (doomed, { 40.0f, 18.0f }), w);
    doomed.applyHandleDrag (1, 0.0f, -2.0f);
    doomed.timerCallback();
    paintToImage (display);
    runMessageLoopFor (300);   // lets the armed timer fire, if it still runs
    // None of those inputs changed a note or recorded a step, so the delete is still the newest
    // undo step.
    EXPECT_EQ (pitches(), (std::vector<float> { 60.0f, 64.0f, 65.0f }));
    EXPECT_EQ (undo.getUndoDescription(), "delete pitch");

    // Undo and redo still find the note by its index.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pitches(), (std::vector<float> { 60.0f, 62.0f, 64.0f, 65.0f }));
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (pitches(), (std::vector<float> { 60.0f, 64.0f, 65.0f }));
}

TEST_F (NoteStructure, SplitAndJoinUndoExactlyAndAFailedSplitLeavesNoStep)
{
    const auto before = stateOf (*voice);

    // A cut before the note's second mark would leave the first part without one.
    undo.beginNewTransaction ("split pitch");
    EXPECT_FALSE (undo.perform (new CtvrJPitchObjectSplitAction (&display, &note (1), 0.0f)));
    // A split that fails to perform leaves the undo history empty.
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (note (1).getModel(), voice->getPitchObject (1));

    undo.beginNewTransaction ("split pitch");
    // A cut at 0.2 splits note 1 into two, giving five notes and five objects.
    ASSERT_TRUE (undo.perform (new CtvrJPitchObjectSplitAction (&display, &note (1), 0.2f)));
    EXPECT_EQ (voice->getNumPitchObjects(), 5);
    EXPECT_EQ (display.getDisplayTrack (0)->objects.size(), 5);
    const auto split = stateOf (*voice);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), before);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (stateOf (*voice), split);
    // Back to four notes, so the join works on the original structure.
    ASSERT_TRUE (undo.undo());

    // Different values on the two notes to be joined, so the joined state differs from either note
    // alone.
    voice->getPitchObject (2)->setVolume (0.6f);
    voice->getPitchObject (1)->setVibratoAmpEnd (1.5f);
    const auto beforeJoin = stateOf (*voice);
    // Selecting note 1 lets the test check that the join clears the selection.
    display.getSelection().addToSelection (&note (1));
    undo.beginNewTransaction ("join pitches");
    ASSERT_TRUE (undo.perform (new CtvrJPitchObjectJoinAction (&display, &note (2), &note (1))));
    EXPECT_EQ (voice->getNumPitchObjects(), 3);
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
    const auto joined = stateOf (*voice);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), beforeJoin);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (stateOf (*voice), joined);
}

TEST_F (NoteStructure, AHandleEditRedoneAtAnotherTempoMovesByTheSameOwnTime)
{
    auto& n = note (1);
    auto* model = voice->getPitchObject (1);
    // The start sample is read before the edit to measure the move.
    const int startSample = model->iCurStartSamplePos;

    undo.beginNewTransaction ("edit pitch");
    undo.perform (new CtvrJPitchObjectGatherAction (&display, &n));
    n.applyHandleDrag (129, 0.05f, 0.0f);
    undo.perform (new CtvrJPitchObjectHandleAction (&display, &n, 129, 0.05f, 0.0f));
    const int moved = voice->getPitchObject (1)->iCurStartSamplePos;
    // A 0.05 s move at 44100 Hz is about 2205 samples, within 2.
    ASSERT_NEAR (moved - startSample, 0.05 * 44100, 2);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (voice->getPitchObject (1)->iCurStartSamplePos, startSample);
    // The stretch factor changes only between undo and redo, so the redo meets a different tempo.
    voice->setStretchFactor (2.0f);
    ASSERT_TRUE (undo.redo());
    EXPECT_NEAR (voice->getPitchObject (1)->iCurStartSamplePos, moved, 2);
    // The redo lands on the same sample position, so at factor 2.0 the start time is twice moved /
    // 44100.
    EXPECT_NEAR (voice->getPitchObject (1)->getStartTimeUnclamped(), 2.0 * moved / 44100.0, 1e-3);
}
