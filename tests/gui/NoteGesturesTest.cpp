// Note gestures headless: clicks, drags, right and middle buttons, the wheel, several selected
// notes and the timers, each checked on the engine's notes and on the undo history (one step per
// gesture, undo back to the state before, redo to the state after).
#include "views/pitch/CtvrJPitchObjectCorrectTimeAction.h"
#include "views/pitch/CtvrJPitchObjectHandleAction.h"

#include "NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
// Button-only modifier sets. Gesture helpers combine them with key flags through with().
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

// Merges a button's raw flags with extra key flags, so one event can carry both a button and
// shift, alt or ctrl.
juce::ModifierKeys with (juce::ModifierKeys button, int flags)
{
    return juce::ModifierKeys (button.getRawFlags() | flags);
}

// Two voices: on track 0 three notes (0.5-1.0 s, 1.0-1.6 s at pitch 60, 1.7-1.99 s), on track 1
// one note; track 1 is the active one.
struct Gestures : NoteEditing
{
    // Mark units are 10 ms, so { 50, 100 } is 0.5 to 1.0 s. The notes are refreshed after track 1
    // is made active, so the note objects pick up the active state.
    Gestures()
    {
        voice = makeVoice (0, { { 50, 100, 60.0f }, { 100, 160, 60.0f }, { 170, 199, 60.0f } });
        other = makeVoice (1, { { 100, 150, 64.0f } });
        mixer->setTrackActive (1, true);
        display.refreshNotes (nullptr);
    }

    // Index 1 is the 1.0 to 1.6 s note on track 0, the one most tests edit.
    CtvrJPitchControllerObject& model (int i = 1) { return *voice->getPitchObject (i); }
    CtvrJPitchDisplayObject& note (int i = 1) { return noteObject (0, i); }

    // Hover, press, drag by (dx, dy) and release, with the given buttons and modifier flags held.
    void drag (CtvrJPitchDisplayObject& n, juce::Point<float> at, juce::Point<float> by,
               juce::ModifierKeys buttons = left, int flags = 0)
    {
        // The move comes first so the note picks its hover handle before the press. A single drag
        // event then jumps straight to the end point, where the release happens.
        sendMouseMove (n, at, juce::ModifierKeys (flags));
        sendMouseDown (n, at, with (buttons, flags));
        sendMouseDrag (n, at, at + by, with (buttons, flags));
        sendMouseUp (n, at, at + by, with (buttons, flags));
    }

    void click (CtvrJPitchDisplayObject& n, juce::Point<float> at, juce::ModifierKeys buttons = left, int flags = 0)
    {
        // A click is a drag of zero length, with the same hover, press and release.
        drag (n, at, {}, buttons, flags);
    }

    void wheel (CtvrJPitchDisplayObject& n, juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        // Wheel events go straight to mouseWheelMove and carry only a vertical delta.
        n.mouseWheelMove (makeMouseEvent (n, at), w);
    }

    // One step with the given name, undone to before and redone to after.
    void expectOneStep (const juce::String& name, const std::string& before, const std::string& after,
                        int earlierSteps = 0)
    {
        // earlierSteps lets tests that add one step per loop pass still expect exactly one new
        // step.
        EXPECT_EQ (undo.getUndoDescription(), name);
        EXPECT_EQ (undo.getUndoDescriptions().size(), earlierSteps + 1);
        EXPECT_EQ (stateOf (*voice), after);
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*voice), before);
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (stateOf (*voice), after);
    }

    ScopedInputState input;
    TestPSOLAVoice* voice = nullptr;
    TestPSOLAVoice* other = nullptr;
};
} // namespace

TEST_F (Gestures, AClickActivatesAndSelectsAndLeavesTheHistoryAsItWas)
{
    // Two do-nothing steps are made and the second is undone, so the history has one undo and one
    // redo. A click that recorded anything would clear that redo.
    undo.beginNewTransaction ("first");
    undo.perform (new MarkerAction());
    undo.beginNewTransaction ("second");
    undo.perform (new MarkerAction());
    ASSERT_TRUE (undo.undo());
    const auto before = stateOf (*voice);

    click (note(), middleOf (note(), 60.0f));
    EXPECT_TRUE (mixer->isTrackActive (0));
    EXPECT_TRUE (note().isSelected());
    EXPECT_EQ (stateOf (*voice), before);
    EXPECT_EQ (undo.getUndoDescription(), "first");
    EXPECT_EQ (undo.getRedoDescription(), "second");
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);

    // Shift adds, command toggles, a plain click selects only the note.
    click (note (0), middleOf (note (0), 40.0f), left, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (display.getSelection().getNumSelected(), 2);
    click (note (0), middleOf (note (0), 40.0f), left, juce::ModifierKeys::commandModifier);
    EXPECT_FALSE (note (0).isSelected());
    EXPECT_TRUE (note().isSelected());
    // A plain click on a third note drops the other two from the selection.
    click (note (2), middleOf (note (2), 30.0f));
    EXPECT_EQ (display.getSelection().getNumSelected(), 1);
    EXPECT_TRUE (note (2).isSelected());
    // Changing the selection still leaves the redo step untouched.
    EXPECT_EQ (undo.getRedoDescription(), "second");
}

TEST_F (Gestures, APitchDragIsOneStepThatUndoesExactly)
{
    const auto before = stateOf (*voice);
    // 24 px up at 12 px per row is two semitones: 60 becomes 62.
    drag (note(), middleOf (note(), 60.0f), { 0.0f, -24.0f });
    EXPECT_FLOAT_EQ (model().getDisplayedPitch(), 62.0f);
    expectOneStep ("edit pitch", before, stateOf (*voice));
    // The note object moves down to the row of its new pitch, 12 px per semitone.
    EXPECT_EQ (note().getY(), (127 - 62) * 12 - 12);
}

TEST_F (Gestures, EdgeDragsSnapUnlessAltAndCtrlMovesTheVoice)
{
    // Start edge, neighbours following: 13 px = 0.065 s snaps to one grid step of 0.125 s.
    sendMouseMove (note(), middleOf (note(), 3.0f));
    ASSERT_EQ (note().getHandleKind(), 132);
    sendMouseDown (note(), middleOf (note(), 3.0f));
    sendMouseDrag (note(), middleOf (note(), 3.0f), middleOf (note(), 16.0f));
    // At 200 px per second, 13 px is 0.065 s, which snaps up to one whole grid step of 0.125 s.
    EXPECT_FLOAT_EQ (note().getDragTimeDelta(), 0.125f);
    // With alt the start detaches and follows the pointer exactly.
    input.setModifiers (with (left, juce::ModifierKeys::altModifier));
    sendMouseDrag (note(), middleOf (note(), 3.0f), middleOf (note(), 16.0f), with (left, juce::ModifierKeys::altModifier));
    EXPECT_EQ (note().getHandleKind(), 129);
    EXPECT_FLOAT_EQ (note().getDragTimeDelta(), 0.065f);
    sendMouseUp (note(), middleOf (note(), 3.0f), middleOf (note(), 16.0f), with (left, juce::ModifierKeys::altModifier));
    // The edge edit is undone so the voice move below starts from the original notes.
    ASSERT_TRUE (undo.undo());

    // Ctrl on a move handle moves the whole voice, snapped, never before time 0.
    const auto before = stateOf (*voice);
    // 30 px is 0.15 s, which snaps to a voice offset of 0.125 s.
    drag (note(), middleOf (note(), 20.0f), { 30.0f, 0.0f }, left, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (note().getHandleKind(), 134);
    EXPECT_NEAR (voice->getPlaybackOffset(), 0.125, 1e-4);
    expectOneStep ("edit pitch", before, stateOf (*voice));
    // After undo the offset is back to 0. Then -150 px, which is -0.75 s, would put the voice
    // before time 0, so it stays at 0.
    ASSERT_TRUE (undo.undo());
    drag (note(), middleOf (note(), 20.0f), { -150.0f, 0.0f }, left, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (voice->getPlaybackOffset(), 0.0, 1e-9);
}

TEST_F (Gestures, TheEndDraggedWithAltCutsTheNextNoteBack)
{
    const auto before = stateOf (*voice);
    // The next note's end is saved to show that only its start is cut back.
    const double nextEnd = model (2).getEndTime();
    // 40 px = 0.2 s: the end goes to 1.8 s, past the next note's start at 1.7 s.
    drag (note(), middleOf (note(), 117.0f), { 40.0f, 0.0f }, left, juce::ModifierKeys::altModifier);
    EXPECT_EQ (note().getHandleKind(), 130);
    // A tolerance of 0.011 s allows about one 10-ms mark of rounding.
    EXPECT_NEAR (model().getEndTime(), 1.8, 0.011);
    EXPECT_NEAR (model (2).getStartTime(), model().getEndTime(), 0.011);
    EXPECT_NEAR (model (2).getEndTime(), nextEnd, 1e-6);
    expectOneStep ("edit pitch", before, stateOf (*voice));
}

TEST_F (Gestures, TheRightButtonCorrectsPitchInOneStep)
{
    struct Case { float pitch, corrected; };
    for (const auto& c : { Case { 60.5f, 60.0f }, Case { 61.5f, 62.0f } })
    {
        // Each case starts from a pitch between semitones. updateFromModel makes the note object
        // show the new value before the click.
        model().setDisplayedPitch (c.pitch);
        note().updateFromModel (-1);
        const auto before = stateOf (*voice);
        // Both cases add their step to the same history, so the count is taken fresh each time.
        const int steps = undo.getUndoDescriptions().size();

        // Dragging with the right button changes nothing; the release corrects.
        sendMouseMove (note(), middleOf (note(), 60.0f));
        sendMouseDown (note(), middleOf (note(), 60.0f), right);
        sendMouseDrag (note(), middleOf (note(), 60.0f), middleOf (note(), 60.0f) + juce::Point<float> (0.0f, -30.0f), right);
        EXPECT_FLOAT_EQ (model().getDisplayedPitch(), c.pitch);
        sendMouseUp (note(), middleOf (note(), 60.0f), middleOf (note(), 60.0f) + juce::Point<float> (0.0f, -30.0f), right);
        EXPECT_FLOAT_EQ (model().getDisplayedPitch(), c.corrected);
        expectOneStep ("correct pitch", before, stateOf (*voice), steps);
    }
}

TEST_F (Gestures, TheCorrectTimeClickMovesTheStartOntoTheGridAndBackExactly)
{
    // With this set, EditLooks reports the correct-time combination as held, so a plain left click
    // corrects time instead of dragging.
    looks.correctTime = true;
    struct Case { int firstMark; double start, corrected; };
    // The grid is 0.125 s. 1.04 is 0.04 s from 1.0 but 0.085 s from 1.125, so it goes to 1.0. 1.07
    // is 0.07 s from 1.0 but 0.055 s from 1.125, so it goes to 1.125.
    for (const auto& c : { Case { 104, 1.04, 1.0 }, Case { 107, 1.07, 1.125 } })
    {
        // A first note would take the voice's region start along; this one has a note before it.
        auto* v = makeVoice (2, { { 50, 100, 60.0f }, { c.firstMark, 160, 60.0f } });
        // makeVoice adds one display track, so the new voice is on the last track.
        const int track = display.getNumDisplayTracks() - 1;
        auto& n = noteObject (track, 1);
        ASSERT_NEAR (v->getPitchObject (1)->getStartTime(), c.start, 1e-4);
        const auto before = stateOf (*v);
        const int steps = undo.getUndoDescriptions().size();

        click (n, middleOf (n, 60.0f));
        EXPECT_NEAR (v->getPitchObject (1)->getStartTime(), c.corrected, 1e-4) << c.start;
        EXPECT_EQ (undo.getUndoDescription(), "correct time");
        EXPECT_EQ (undo.getUndoDescriptions().size(), steps + 1);
        const auto after = stateOf (*v);
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*v), before) << c.start;
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (stateOf (*v), after) << c.start;
    }
}

TEST_F (Gestures, WheelEditsCommitOnceAndAWheelTurnedBackLeavesNoStep)
{
    mixer->setTrackActive (0, true);
    NoteState::shown (note()) = 1;
    const auto gainArea = juce::Point<float> (10.0f, 8.0f);
    const auto before = stateOf (*voice);

    sendMouseMove (note(), gainArea);
    ASSERT_EQ (note().getHandleKind(), 15);
    // Three turns of 0.2 each add 0.1 to the fade-in gain, so it goes from 1.0 to 1.3.
    for (int i = 0; i < 3; ++i)
        wheel (note(), gainArea, 0.2f);
    EXPECT_NEAR (model().getVolumeFadeInGain(), 1.3f, 1e-5f);
    // Leaving the note is what commits the pending wheel edit as a step.
    sendMouseExit (note(), gainArea);

    juce::Array<const juce::UndoableAction*> actions;
    undo.getActionsInCurrentTransaction (actions);
    ASSERT_EQ (actions.size(), 2);
    auto* handle = dynamic_cast<const CtvrJPitchObjectHandleAction*> (actions[1]);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getHandleKind(), 15);
    // The recorded handle action holds -0.3, the opposite of the +0.3 the three turns added.
    EXPECT_NEAR (handle->getValue(), -0.3f, 1e-5f);
    expectOneStep ("edit pitch", before, stateOf (*voice));
    // The step is undone, so the next part can show that a net-zero turn adds no step and keeps
    // the redo.
    ASSERT_TRUE (undo.undo());

    // Up and back down again: nothing to record.
    sendMouseEnter (note(), gainArea);
    sendMouseMove (note(), gainArea);
    // Up twice and down twice brings the gain back to where it was, so leaving must record
    // nothing.
    for (float d : { 0.2f, 0.2f, -0.2f, -0.2f })
        wheel (note(), gainArea, d);
    sendMouseExit (note(), gainArea);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_TRUE (undo.canRedo());
    EXPECT_EQ (stateOf (*voice), before);

    // A press with a wheel edit pending only commits it.
    sendMouseEnter (note(), gainArea);
    sendMouseMove (note(), gainArea);
    wheel (note(), gainArea, 0.2f);
    // The press commits the edit as one step and clears the pending wheel handle to 0. It does not
    // start its own gesture.
    sendMouseDown (note(), gainArea);
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
    EXPECT_EQ (note().getWheelHandleKind(), 0);
    // The array is cleared before it is filled again, so the count covers only this transaction.
    undo.getActionsInCurrentTransaction (actions = {});
    EXPECT_EQ (actions.size(), 2);
    sendMouseUp (note(), gainArea, gainArea);
}

TEST_F (Gestures, TheWheelOnAnotherHandleCommitsAPendingEditElseStartsANewOne)
{
    mixer->setTrackActive (0, true);
    NoteState::shown (note()) = 1;
    const auto fadeIn = juce::Point<float> (10.0f, 8.0f), fadeOut = juce::Point<float> (110.0f, 8.0f);

    // Pending: the step on the other handle only commits the first edit.
    sendMouseMove (note(), fadeIn);
    wheel (note(), fadeIn, 0.2f);
    sendMouseMove (note(), fadeOut);
    // A turn over a different handle only commits the fade-in edit. The fade-out gain stays at
    // 1.0.
    wheel (note(), fadeOut, 0.2f);
    EXPECT_NEAR (model().getVolumeFadeInGain(), 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ (model().getVolumeFadeOutGain(), 1.0f);
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
    EXPECT_EQ (note().getWheelHandleKind(), 0);

    // Turned back to nothing: the other handle starts its own edit at once, with no empty step.
    sendMouseMove (note(), fadeIn);
    wheel (note(), fadeIn, 0.2f);
    // The fade-in turn goes back to zero, so nothing is pending. The fade-out turn then starts its
    // own edit at once.
    wheel (note(), fadeIn, -0.2f);
    sendMouseMove (note(), fadeOut);
    wheel (note(), fadeOut, 0.2f);
    EXPECT_NEAR (model().getVolumeFadeOutGain(), 1.1f, 1e-5f);
    sendMouseExit (note(), fadeOut);
    // Two steps: the fade-in commit from the first part and this fade-out edit.
    EXPECT_EQ (undo.getUndoDescriptions().size(), 2);
    // Undo removes only the fade-out step and keeps the earlier fade-in gain of 1.1.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (model().getVolumeFadeOutGain(), 1.0f);
    EXPECT_NEAR (model().getVolumeFadeInGain(), 1.1f, 1e-5f);
}

TEST_F (Gestures, AWheelEditOfATimeHandleKeepsItsStep)
{
    // The fade-in time does not follow the wheel; the turn is still recorded once.
    mixer->setTrackActive (0, true);
    NoteState::shown (note()) = 1;
    // A known fade-in time, so any unexpected change would show in the state text.
    model().setVolumeFadeInTime (0.12f);
    const auto before = stateOf (*voice);
    const auto fadeEnd = juce::Point<float> (23.0f, 3.0f);
    sendMouseMove (note(), fadeEnd);
    ASSERT_EQ (note().getHandleKind(), 12);
    // The turn leaves the notes unchanged but must still produce exactly one step.
    wheel (note(), fadeEnd, 0.2f);
    sendMouseExit (note(), fadeEnd);
    EXPECT_EQ (stateOf (*voice), before);
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
}

TEST_F (Gestures, ADragAfterTheDisplayIsGoneDoesNothing)
{
    // The note object keeps a pointer to a display that is destroyed before any input arrives.
    // Every gesture, and a direct handle drag, must leave the voice and the history alone.
    auto gone = std::make_unique<CtvrJPitchDisplay> (&undo, &manager);
    CtvrJPitchDisplayObject orphan (gone.get(), 0, 1);
    orphan.setModel (&model(), 1);
    // Copying the real note's bounds makes middleOf and handle hit tests land where they would on
    // a live note.
    orphan.setBounds (note().getBounds());
    gone.reset();

    const auto before = stateOf (*voice);
    const auto at = middleOf (orphan, 60.0f);
    sendMouseEnter (orphan, at);
    sendMouseMove (orphan, at);
    sendMouseDown (orphan, at);
    sendMouseDrag (orphan, at, at + juce::Point<float> (30.0f, -24.0f));
    sendMouseUp (orphan, at, at + juce::Point<float> (30.0f, -24.0f));
    wheel (orphan, at, 0.2f);
    sendMouseExit (orphan, at);
    orphan.applyHandleDrag (1, 0.0f, -2.0f);
    EXPECT_EQ (stateOf (*voice), before);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (Gestures, TheWheelOverThePitchScrollsTheCanvas)
{
    const auto at = middleOf (note(), 60.0f);
    sendMouseMove (note(), at);
    const auto position = display.getPosition();
    // A wheel turn over the pitch area moves the display rather than editing, so no step appears.
    wheel (note(), at, -0.5f);
    EXPECT_NE (display.getPosition(), position);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (Gestures, TheMiddleButtonResetsAndUndoBringsEverySettingBack)
{
    // Several different kinds of setting are changed so one reset and its undo can be checked
    // across all of them.
    auto& m = model();
    m.setDisplayedPitch (61.3f);
    m.setVolume (0.4f);
    m.setVolumeFadeInGain (0.5f);
    m.setVibratoFrequency (0.3f);
    m.setTremoloAmp (0.2f);
    m.setRampIn (0.4f, false);
    m.setDrift (2.0f);
    note().updateFromModel (-1);
    const auto before = stateOf (*voice);

    // A middle click resets the note in one step, and undoing it restores every value from before.
    click (note(), middleOf (note(), 60.0f), middle);
    EXPECT_FLOAT_EQ (m.getVolumeFadeInGain(), 1.0f);
    EXPECT_FLOAT_EQ (m.getTremoloAmp(), 0.0f);
    EXPECT_NEAR (m.getDisplayedPitch(), 60.0f, 1e-4f);
    expectOneStep ("edit pitch", before, stateOf (*voice));
}

TEST_F (Gestures, AVolumeDraggedToZeroComesBackAsItWas)
{
    mixer->setTrackActive (0, true);
    NoteState::shown (note()) = 1;
    // A low starting volume, so a 24-px downward drag on the volume handle takes it all the way to
    // 0.
    model().setVolume (0.2f);
    const auto before = stateOf (*voice);
    drag (note(), { 60.0f, 3.0f }, { 0.0f, 24.0f });
    EXPECT_EQ (note().getHandleKind(), 10);
    EXPECT_FLOAT_EQ (model().getVolume(), 0.0f);
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (model().getVolume(), 0.2f);
    EXPECT_EQ (stateOf (*voice), before);
}

TEST_F (Gestures, WithSeveralSelectedTheNoteReportsAndTheDisplayMakesTheStep)
{
    MessageLog log;
    note().addListener (&log);
    display.setTopLeftPosition (0, -480);   // both ends of the drag in view: no scrolling
    display.getSelection().addToSelection (&note());
    display.getSelection().addToSelection (&note (2));
    const auto before = stateOf (*voice);

    const auto at = middleOf (note(), 60.0f);
    sendMouseMove (note(), at);
    sendMouseDown (note(), at);
    // Two drag events lead to the final offset of 60 px right and 294 px up.
    sendMouseDrag (note(), at, at + juce::Point<float> (30.0f, -100.0f));
    sendMouseDrag (note(), at, at + juce::Point<float> (60.0f, -294.0f));
    sendMouseUp (note(), at, at + juce::Point<float> (60.0f, -294.0f));
    ASSERT_TRUE (drainPostedMessages());

    EXPECT_EQ (undo.getUndoDescription(), "edit multiple pitches");
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), before);
    // Four messages: one start, two drags and one stop.
    ASSERT_EQ (log.entries.size(), 4u);
    EXPECT_EQ (log.entries[0].name, "PitchDisplayObj_StartDrag");
    EXPECT_EQ (log.count ("PitchDisplayObj_Drag"), 2);
    const auto& stop = log.entries[3];
    EXPECT_EQ (stop.name, "PitchDisplayObj_StopDrag");
    // 60 px at 200 px per second is 0.3 s, and -294 px at 12 px per row is -24.5 semitones.
    EXPECT_FLOAT_EQ (stop.value, 0.3f);
    EXPECT_FLOAT_EQ (stop.value2, -24.5f);
    EXPECT_EQ (note().getHandleKind(), 1);
    note().removeListener (&log);
}

TEST_F (Gestures, HandlesShowAfterEnteringAndHideAfterLeaving)
{
    mixer->setTrackActive (0, true);
    // In advanced edit mode, handles appear only after a delay, so they are waited for through the
    // message loop.
    display.setAdvancedEditMode (true);
    sendMouseEnter (note(), middleOf (note(), 60.0f));
    EXPECT_FALSE (note().areHandlesShown());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return note().areHandlesShown(); }, 10000));
    sendMouseExit (note(), middleOf (note(), 60.0f));
    // Right after leaving the note the handles are still shown, and they hide later on a timer.
    EXPECT_TRUE (note().areHandlesShown());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! note().areHandlesShown(); }, 10000));

    // A note of a MIDI voice never shows them.
    static_cast<TestNote&> (model (0)).audio = false;
    sendMouseEnter (note (0), middleOf (note (0), 40.0f));
    EXPECT_FALSE (note (0).isHoverArmed());
}

TEST_F (Gestures, APitchDragWhileStoppedScrubs)
{
    ActionLog actions;
    display.addActionListener (&actions);
    const auto at = middleOf (note(), 60.0f);
    sendMouseMove (note(), at);
    sendMouseDown (note(), at);
    sendMouseDrag (note(), at, at + juce::Point<float> (20.0f, -12.0f));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (actions.messages.contains ("TransportChangedMain"));
    EXPECT_TRUE (actions.messages.contains ("AudioScrubOn"));
    // The cursor follows the drag: the 60-px press plus 20 px of drag is note x + 80, divided by
    // 200 px per second, within about one mark.
    EXPECT_NEAR (display.getCursorPosition(), (note().getX() + 80) / 200.0, 0.011);
    sendMouseUp (note(), at, at + juce::Point<float> (20.0f, -12.0f));
    ASSERT_TRUE (drainPostedMessages());
    // The release must end scrubbing, so its message is the last one.
    EXPECT_EQ (actions.messages[actions.messages.size() - 1], "AudioScrubOff");
    display.removeActionListener (&actions);
}
