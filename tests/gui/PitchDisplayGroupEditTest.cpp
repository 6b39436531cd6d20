// Edits the pitch display makes for several notes at once: joins, group steps opened by a
// gesture's start and ended by its final edit or its release notice, time edits spread over a
// voice's selected notes, mirrored pitch edits and the keyboard's snap; each checked on the
// engine's notes and on the undo history.
#include "NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
// Button masks for click(); in the release test the right button gives the pitch-correct step, the
// left one (with correctTime on) the time-correct step and the middle one the generic multi-note
// edit.
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

// Five notes on track 0 (0.5-1.0, 1.0-1.5, 1.5-2.0, 2.0-2.5, 2.5-2.9 s) at 60, 62, 64, 65, 67;
// one note on track 1.
struct GroupEdits : NoteEditing
{
    GroupEdits()
    {
        // makeVoice takes start and end as hundredths of a second, so { 50, 100, 60.0f } is the
        // 0.5 to 1.0 s note at pitch 60.
        voice = makeVoice (0, { { 50, 100, 60.0f }, { 100, 150, 62.0f }, { 150, 200, 64.0f }, { 200, 250, 65.0f }, { 250, 290, 67.0f } }, 3.0);
        other = makeVoice (1, { { 100, 200, 55.0f } }, 3.0);
        // pitchOf reads the displayed pitch, so each note's displayed pitch is set to the figures
        // the tests compare against before the display reads the notes.
        const float pitches[] = { 60.0f, 62.0f, 64.0f, 65.0f, 67.0f };
        for (int i = 0; i < 5; ++i)
            voice->getPitchObject (i)->setDisplayedPitch (pitches[i]);
        other->getPitchObject (0)->setDisplayedPitch (55.0f);
        mixer->setTrackActive (0, true);
        display.refreshNotes (nullptr);
        // Pitch p's row starts at (127 - p) * 12, so shifting the display up by 57 rows (684 px)
        // puts pitch 70's row at the top, as showTwelvePixelRowsFrom does through the viewport.
        display.setTopLeftPosition (0, -(127 - 70) * 12);
    }

    CtvrJPitchDisplayObject& note (int i) { return noteObject (0, i); }
    float pitchOf (int i) const { return voice->getPitchObject (i)->getDisplayedPitch(); }

    // Clears the selection first, then adds the notes in the given order; tests that check
    // selection order rely on that order being kept.
    void select (std::initializer_list<int> indices)
    {
        display.deselectAll();
        for (int i : indices)
            display.getSelection().addToSelection (&note (i));
    }

    // The move carries only the modifier flags and no button, so the note sees hover before the
    // press; down and up happen at the same point, so there is no drag distance.
    void click (CtvrJPitchDisplayObject& n, juce::ModifierKeys buttons, int flags = 0)
    {
        const auto at = middleOf (n, 20.0f);
        const auto mods = juce::ModifierKeys (buttons.getRawFlags() | flags);
        sendMouseMove (n, at, juce::ModifierKeys (flags));
        sendMouseDown (n, at, mods);
        sendMouseUp (n, at, at, mods);
    }

    // The display takes the message's kind from the source object, so the kind is written into the
    // object before the call; b goes through packMessageFloat because the last argument is an
    // integer.
    void message (const char* name, CtvrJPitchDisplayObject& source, int kind, float a = 0.0f, float b = 0.0f)
    {
        NoteAccess::kindOf (source) = kind;
        display.handleMessage (name, &source, a, packMessageFloat (b));
    }

    // An unrelated step before every test, to see that nothing undoes it.
    void markEarlierStep()
    {
        undo.beginNewTransaction ("earlier");
        undo.perform (new MarkerAction());
    }

    ScopedInputState input;
    TestPSOLAVoice* voice = nullptr;
    TestPSOLAVoice* other = nullptr;
};
} // namespace

// Both orders must give the same result: notes 0 to 2 merge into one note spanning 0.5 to 2.0 s,
// the count drops from 5 to 3, and the former note 3 (pitch 65) moves to index 1. Undoing after
// each order restores all five notes for the next order.
TEST_F (GroupEdits, JoinsTheSelectedRunWhateverTheSelectionOrderAndLeavesTheNextNote)
{
    const auto before = stateOf (*voice);
    for (auto order : { std::vector<int> { 0, 1, 2 }, std::vector<int> { 2, 1, 0 } })
    {
        display.deselectAll();
        for (int i : order)
            display.getSelection().addToSelection (&note (i));
        message ("PitchDisplayObj_ClickJoinMode", note (order.front()), 29);
        ASSERT_EQ (voice->getNumPitchObjects(), 3) << order.front();
        EXPECT_NEAR (voice->getPitchObject (0)->getStartTime(), 0.5, 1e-3);
        EXPECT_NEAR (voice->getPitchObject (0)->getEndTime(), 2.0, 1e-3);
        EXPECT_FLOAT_EQ (pitchOf (1), 65.0f);
        EXPECT_EQ (undo.getUndoDescription(), "join pitches");
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*voice), before) << order.front();
    }
}

TEST_F (GroupEdits, AClickOnOneOfSeveralSelectedLeavesNoStepAndNothingElseUndone)
{
    // Leaves one step to undo ("earlier") and one to redo ("undone"); any new step would clear the
    // redo entry, so an unchanged redo description shows that no step was recorded.
    markEarlierStep();
    undo.beginNewTransaction ("undone");
    undo.perform (new MarkerAction());
    ASSERT_TRUE (undo.undo());
    const auto before = stateOf (*voice);

    // The click is checked plain and with shift held.
    for (int flags : { 0, (int) juce::ModifierKeys::shiftModifier })
    {
        select ({ 1, 3 });
        click (note (1), left, flags);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (undo.getUndoDescription(), "earlier") << flags;
        EXPECT_EQ (undo.getRedoDescription(), "undone") << flags;
        EXPECT_EQ (undo.getUndoDescriptions().size(), 1) << flags;
        EXPECT_EQ (stateOf (*voice), before) << flags;
    }

    // A release notice for a step that is no longer the open one undoes nothing.
    select ({ 1, 3 });
    // A drag start with two notes selected opens the group step; the step begun by someone else
    // then becomes the open one, so the release for note 1 must leave it in place.
    message ("PitchDisplayObj_StartDrag", note (1), 1);
    undo.beginNewTransaction ("someone else's");
    undo.perform (new MarkerAction());
    message ("PitchDisplayObj_Release", note (1), 1);
    EXPECT_EQ (undo.getUndoDescription(), "someone else's");
}

TEST_F (GroupEdits, AWheelTurnedBackOnSeveralSelectedLeavesNoStepHoweverItEnds)
{
    markEarlierStep();
    const auto before = stateOf (*voice);
    // gain is the point where the note reports handle kind 15, as asserted below; pitch lies lower
    // in the note, where a wheel turn ends the gain gesture.
    const auto gain = juce::Point<float> (10.0f, 8.0f), pitch = middleOf (note (1), 60.0f);
    const auto wheel = [] (CtvrJPitchDisplayObject& n, juce::Point<float> at, float deltaY) {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        n.mouseWheelMove (makeMouseEvent (n, at), w);
    };

    // Each case ends the gesture without a final edit in its own way.
    struct Case
    {
        const char* how;
        std::function<void (CtvrJPitchDisplayObject&)> end;
    };
    const Case cases[] = {
        { "leaving the note", [&] (auto& n) { sendMouseExit (n, gain); } },
        { "a press", [&] (auto& n) { sendMouseDown (n, gain); sendMouseUp (n, gain, gain); } },
        { "the wheel over the pitch", [&] (auto& n) { sendMouseMove (n, pitch); wheel (n, pitch, 0.2f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        select ({ 1, 3 });
        auto& n = note (1);
        // Setting shown makes the handles visible, which the wheel over the handle needs; it is
        // reset at the end of each case so the next one starts from a hidden state.
        NoteState::shown (n) = 1;
        sendMouseEnter (n, gain);
        sendMouseMove (n, gain);
        ASSERT_EQ (n.getHandleKind(), 15);
        MessageLog log;
        n.addListener (&log);
        // Up then down gives a net change of zero, but the first turn already opens the "edit
        // multiple pitches" step, as the check after draining shows.
        wheel (n, gain, 0.2f);
        wheel (n, gain, -0.2f);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (undo.getUndoDescription(), "edit multiple pitches");

        c.end (n);
        ASSERT_TRUE (drainPostedMessages());
        n.removeListener (&log);
        // Each ending must send a release and no stop-drag, and the empty step must be gone
        // completely: "earlier" is on top again, it is the only entry, and there is nothing to
        // redo.
        EXPECT_GE (log.count ("PitchDisplayObj_Release"), 1);
        EXPECT_EQ (log.count ("PitchDisplayObj_StopDrag"), 0);
        EXPECT_EQ (undo.getUndoDescription(), "earlier");
        EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
        EXPECT_FALSE (undo.canRedo());
        EXPECT_EQ (stateOf (*voice), before);
        sendMouseExit (n, gain);
        NoteState::shown (n) = 0;
    }
}

TEST_F (GroupEdits, ButtonReleasesGoIntoTheGesturesOwnStepAndUndoExactly)
{
    // Moving notes 1 and 3 off their semitones gives the pitch correction something to change.
    voice->getPitchObject (1)->setDisplayedPitch (62.4f);
    voice->getPitchObject (3)->setDisplayedPitch (64.7f);
    display.refreshNotes (nullptr);
    markEarlierStep();
    const auto before = stateOf (*voice);

    struct Case
    {
        const char* name;
        juce::ModifierKeys buttons;
        bool correctTime;
    };
    for (auto& c : { Case { "pitch correct multiple pitches", right, false },
                     Case { "time correct multiple pitches", left, true },
                     Case { "edit multiple pitches", middle, false } })
    {
        // correctTime only matters for the left button; the flag is cleared after the loop so the
        // closing pitch-correction click is not affected.
        looks.correctTime = c.correctTime;
        select ({ 1, 3 });
        click (note (1), c.buttons);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (undo.getUndoDescription(), c.name);
        // Two entries: "earlier" plus the gesture's own step. The undo at the end of each case
        // restores the starting state for the next button.
        EXPECT_EQ (undo.getUndoDescriptions().size(), 2) << c.name;
        EXPECT_NE (stateOf (*voice), before) << c.name;
        const auto after = stateOf (*voice);
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*voice), before) << c.name;
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (stateOf (*voice), after) << c.name;
        ASSERT_TRUE (undo.undo());
    }
    looks.correctTime = false;
    // The pitch correction went to the nearest semitones.
    select ({ 1, 3 });
    // Pitch correction rounds each selected note: 62.4 becomes 62 and 64.7 becomes 65.
    click (note (1), right);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FLOAT_EQ (pitchOf (1), 62.0f);
    EXPECT_FLOAT_EQ (pitchOf (3), 65.0f);
}

TEST_F (GroupEdits, OneSelectedNoteOpensNoGroupStepAndTwoAreGatheredInPlaceOrder)
{
    // A single selected note gets no group step, so there is nothing to undo.
    select ({ 3 });
    message ("PitchDisplayObj_StartDrag", note (3), 1);
    EXPECT_FALSE (undo.canUndo());

    // Selected in the order 3 then 1, the display reorders the selection to 1 then 3, and the open
    // transaction holds one action per note.
    select ({ 3, 1 });
    message ("PitchDisplayObj_StartDrag", note (3), 1);
    EXPECT_EQ (undo.getUndoDescription(), "edit multiple pitches");
    juce::Array<const juce::UndoableAction*> open;
    undo.getActionsInCurrentTransaction (open);
    EXPECT_EQ (open.size(), 2);
    EXPECT_EQ (display.getSelection().getSelectedItem (0), &note (1));
    EXPECT_EQ (display.getSelection().getSelectedItem (1), &note (3));
}

TEST_F (GroupEdits, EdgeEditsShareTheMoveByDurationAndLeaveOtherVoicesAlone)
{
    // Two 0.5 s notes of the source voice: the start edge moves the first note by all of a and
    // the next by half; the end edge the same from the last note back.
    struct Case
    {
        int kind, dragged;
        float a;
        double firstMove, secondMove;
    };
    // Start edge, dragging note 1 by +0.2 s: note 1 moves 0.2 and note 3 moves 0.1. End edge,
    // dragging note 3 by -0.2 s: note 3 moves -0.2 and note 1 moves -0.1. The track-1 note is
    // selected too, but it must not change.
    for (auto& c : { Case { 132, 1, 0.2f, 0.2, 0.1 }, Case { 133, 3, -0.2f, -0.1, -0.2 } })
    {
        auto edge = [&] (int i) { auto* m = voice->getPitchObject (i); return c.kind == 132 ? m->getStartTime() : m->getEndTime(); };
        const double e1 = edge (1), e3 = edge (3);
        const auto before = stateOf (*voice);
        const auto otherBefore = stateOf (*other);
        select ({ 1, 3 });
        display.getSelection().addToSelection (&noteObject (1, 0));
        message ("PitchDisplayObj_StartDrag", note (c.dragged), c.kind);
        message ("PitchDisplayObj_StopDrag", note (c.dragged), c.kind, c.a, 0.0f);
        EXPECT_NEAR (edge (1) - e1, c.firstMove, 2e-3) << c.kind;
        EXPECT_NEAR (edge (3) - e3, c.secondMove, 2e-3) << c.kind;
        EXPECT_EQ (stateOf (*other), otherBefore);
        EXPECT_EQ (undo.getUndoDescription(), "edit multiple pitches");
        EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*voice), before) << c.kind;
        // Clearing the history lets the next case expect a single entry.
        undo.clearUndoHistory();
    }
}

TEST_F (GroupEdits, MirroredEditsTurnAroundTheMeanAndStayFiniteWithoutSpread)
{
    // 60, 62, 64 selected: the mean is 62.
    select ({ 0, 1, 2 });
    // Kind 2 gives mirrored drags; b = -2 moves note 2 and mirrors the change on note 0 around the
    // mean of 62, while note 1 at the mean stays where it is.
    message ("PitchDisplayObj_StartDrag", note (2), 2);
    message ("PitchDisplayObj_Drag", note (2), 2, 0.0f, -24.0f / 12.0f);
    const float moved = pitchOf (2) - 64.0f;
    EXPECT_NE (moved, 0.0f);
    EXPECT_FLOAT_EQ (pitchOf (1), 62.0f);
    EXPECT_FLOAT_EQ (pitchOf (0) - 60.0f, -moved);

    // Dragging the note at the mean: every note moves alike.
    message ("PitchDisplayObj_Drag", note (1), 2, 0.0f, -24.0f / 12.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (std::isfinite (pitchOf (i))) << i;
        EXPECT_FLOAT_EQ (pitchOf (i) - (60.0f + 2.0f * (float) i), pitchOf (1) - 62.0f) << i;
    }
}

TEST_F (GroupEdits, TheKeyboardSnapsTheSelectionToOnePitchOrSelectsThePitch)
{
    voice->getPitchObject (1)->setDisplayedPitch (62.3f);
    voice->getPitchObject (3)->setDisplayedPitch (57.8f);
    display.refreshNotes (nullptr);
    const auto before = stateOf (*voice);
    select ({ 1, 3 });
    // a = 60 sets the selection's pitch while each note keeps its offset from its semitone: 62.3
    // rounds to 62 and becomes 60.3, 57.8 rounds to 58 and becomes 59.8, all in one undo step.
    display.handleMessage ("VerticalDisplay_SelectPitches", nullptr, 60.0f, packMessageFloat (0.0f));
    EXPECT_NEAR (pitchOf (1), 60.3f, 1e-4);
    EXPECT_NEAR (pitchOf (3), 59.8f, 1e-4);
    EXPECT_EQ (undo.getUndoDescription(), "snap multiple pitches to one pitch");
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), before);

    // Nothing selected: only with the property on are the notes on the pitch selected.
    display.deselectAll();
    // The undo restored 60, 62.3, 64, 65.8 and 67; with note 2 at 60.2, notes 0 and 2 round to 60.
    voice->getPitchObject (2)->setDisplayedPitch (60.2f);
    display.refreshNotes (nullptr);
    // With no selection and the property unset, a keyboard click selects nothing.
    display.handleMessage ("VerticalDisplay_SelectPitches", nullptr, 60.0f, packMessageFloat (0.0f));
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
    view.getProperties().set ("enable_selection_on_keyboard", true);
    display.handleMessage ("VerticalDisplay_SelectPitches", nullptr, 60.0f, packMessageFloat (0.0f));
    EXPECT_EQ (display.getSelection().getNumSelected(), 2);
    EXPECT_TRUE (note (0).isSelected());
    EXPECT_TRUE (note (2).isSelected());
}

TEST_F (GroupEdits, NoteMessagesOfKindZeroAndOfGoneNotesAreIgnored)
{
    select ({ 1, 3 });
    // Kind 0 is ignored: no step is opened.
    message ("PitchDisplayObj_StartDrag", note (1), 0);
    EXPECT_FALSE (undo.canUndo());
    int gone = 0;
    // A source that is not a note object also opens no step.
    display.handleMessage ("PitchDisplayObj_StartDrag", &gone, 0.0f, 0);
    EXPECT_FALSE (undo.canUndo());
}
