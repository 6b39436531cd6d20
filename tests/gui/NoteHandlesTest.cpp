// Note handles headless: the handle table (values, clamps, feedback texts), the hover map that
// picks a handle with its cursor and help text, and typing a value into a note.
#include "views/pitch/CtvrJPitchObjectHandleAction.h"

#include "NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
// One voice on the active track: a 120 px note (1.0 s to 1.6 s) at pitch 60 between two others.
struct Handles : NoteEditing
{
    // Builds a voice of three adjacent notes on track 0. The middle one spans 100 to 160 in
    // makeVoice's units, which the comment above gives as 1.0 s to 1.6 s. That is 0.6 s drawn 120
    // px wide, so 200 px per second, the same factor the cut-line check applies to getCutOffset.
    Handles()
    {
        voice = makeVoice (0, { { 50, 100, 60.0f }, { 100, 160, 60.0f }, { 160, 199, 60.0f } });
        // The track is activated before refreshNotes so the note objects are rebuilt with track 0
        // as the active track; the advanced hover rows are tested on the active voice.
        mixer->setTrackActive (0, true);
        display.refreshNotes (nullptr);
    }

    // model() and note() name the same middle note, once as controller object and once as display
    // object, so a handle applied through note() can be read back through model().
    CtvrJPitchControllerObject& model() { return *voice->getPitchObject (1); }
    CtvrJPitchDisplayObject& note() { return noteObject (0, 1); }

    // Applies the handle from freshly cached values; returns the feedback text.
    juce::String apply (int kind, float t, float v, bool dragging = false)
    {
        // Handles apply t and v as offsets from the note's cached values (pitch 60 with v -2 gives
        // 62). The cache is reread so values the test just set on the model are the starting
        // point, not stale ones.
        note().refreshCachedValues();
        // The drag flag is raised only for this call; while it is set the pitch feedback gains the
        // note-name line. It is cleared afterwards so later hovers and applies are not seen as a
        // drag.
        NoteAccess::dragFlag (note()) = dragging ? 1 : 0;
        // Cleared first so a handle that reports nothing returns an empty string, not the previous
        // text.
        root.info.shown = {};
        note().applyHandleDrag (kind, t, v);
        NoteAccess::dragFlag (note()) = 0;
        return root.info.shown;
    }

    // Sends one synthetic move and returns the handle it picked; the same move also sets the
    // cursor and help text that the hover test checks.
    int hover (int x, int y)
    {
        sendMouseMove (note(), { (float) x, (float) y });
        return note().getHandleKind();
    }

    TestPSOLAVoice* voice = nullptr;
};
} // namespace

TEST_F (Handles, TheTableSetsClampsAndReports)
{
    // Every pixel position in the hover cases assumes this 120 px width.
    ASSERT_EQ (note().getWidth(), 120);
    auto& m = model();

    // Pitch in whole semitones: a quarter row is no change; upwards is a negative value.
    EXPECT_EQ (apply (1, 0.0f, 0.2f), "0 semitones");
    EXPECT_FLOAT_EQ (m.getDisplayedPitch(), 60.0f);
    // Handle feedback is shown for 700 ms, whereas hover help leaves milliseconds at -1.
    EXPECT_EQ (root.info.milliseconds, 700);
    EXPECT_EQ (apply (1, 0.0f, -2.0f, true), "2 semitones\nC-5 -> D-5");
    EXPECT_FLOAT_EQ (m.getDisplayedPitch(), 62.0f);
    // 126 - (-5) = 131 is clamped to the top pitch of 127.
    m.setDisplayedPitch (126.0f);
    apply (1, 0.0f, -5.0f);
    EXPECT_FLOAT_EQ (m.getDisplayedPitch(), 127.0f);
    // Kind 3 from pitch 2 with v 4.5 gives -2.5, which is clamped to the lowest pitch of 1.
    m.setDisplayedPitch (2.0f);
    apply (3, 0.0f, 4.5f);
    EXPECT_FLOAT_EQ (m.getDisplayedPitch(), 1.0f);

    m.setDisplayedPitch (60.0f);
    // Kind 3 is the unrounded fine tune: -0.37 becomes +0.37, reported with two decimals.
    EXPECT_EQ (apply (3, 0.0f, -0.37f), "0.37 semitones");
    EXPECT_NEAR (m.getDisplayedPitch(), 60.37f, 1e-4f);
    m.setDisplayedPitch (60.0f);
    // Kind 4 leaves the pitch unchanged and reports nothing.
    EXPECT_EQ (apply (4, 0.0f, 0.2f), "");
    EXPECT_FLOAT_EQ (m.getDisplayedPitch(), 60.0f);

    m.setFormantShift (0.0f);
    EXPECT_EQ (apply (8, 0.0f, -3.0f), "formant shift: 3.00 st");
    EXPECT_NEAR (m.getFormantShift(), 3.0f, 1e-4f);
    m.setFormantShift (0.0f);
    // 0 - (-30) = 30 is clamped to +24 semitones; kind 9 then reaches the lower limit of -24.
    apply (8, 0.0f, -30.0f);
    EXPECT_NEAR (m.getFormantShift(), 24.0f, 1e-3f);
    apply (9, 0.0f, -31.0f);
    EXPECT_NEAR (m.getFormantShift(), -24.0f, 1e-3f);

    m.setVolume (1.0f);
    // v 0.5 takes the volume from 1.0 to 0.75; v 5 drives it to the floor of 0.
    EXPECT_EQ (apply (10, 0.0f, 0.5f), "volume: 75.00%");
    EXPECT_FLOAT_EQ (m.getVolume(), 0.75f);
    apply (10, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ (m.getVolume(), 0.0f);
    // Kind 11 lands on 1.5 from a volume of 0, reported as 150.00%.
    EXPECT_EQ (apply (11, 0.0f, 150.0f), "volume: 150.00%");

    // Fade times stay within the note's clipped duration.
    const float duration = (float) m.getClippedDuration();
    m.setVolumeFadeInTime (0.1f);
    // The fade-in time is clamped to the range from 0 to the clipped duration, whichever direction
    // t pushes.
    apply (12, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ (m.getVolumeFadeInTime(), duration);
    apply (12, -5.0f, 0.0f);
    EXPECT_FLOAT_EQ (m.getVolumeFadeInTime(), 0.0f);

    m.setVibratoFrequency (0.0f);
    // t is scaled by the duration: -0.2 x duration stores 0.2, and the text shows 5.00Hz, the
    // reciprocal. A rightward t of 0.5 x duration pulls the value down to 0, which is reported as
    // OFF.
    EXPECT_EQ (apply (17, -0.2f * duration, 0.0f), "vibrato frequency: 5.00Hz");
    EXPECT_NEAR (m.getVibratoFrequency(), 0.2f, 1e-5f);
    EXPECT_EQ (apply (17, 0.5f * duration, 0.0f), "vibrato OFF");
    EXPECT_FLOAT_EQ (m.getVibratoFrequency(), 0.0f);

    m.setTremoloAmp (0.0f);
    // Stored as +0.3 but reported as -30.00%; v -3 is clamped to the maximum of 1.0.
    EXPECT_EQ (apply (20, 0.0f, -0.3f), "tremolo amplitude: -30.00%");
    EXPECT_NEAR (m.getTremoloAmp(), 0.3f, 1e-6f);
    apply (20, 0.0f, -3.0f);
    EXPECT_FLOAT_EQ (m.getTremoloAmp(), 1.0f);

    m.setDrift (1.0f);
    // v 2 takes the drift from 1.0 to 1.5. Larger pushes are clamped to +4 and -4.
    EXPECT_EQ (apply (21, 0.0f, 2.0f), "drift: 150.00%");
    EXPECT_FLOAT_EQ (m.getDrift(), 1.5f);
    apply (21, 0.0f, 30.0f);
    EXPECT_FLOAT_EQ (m.getDrift(), 4.0f);
    apply (22, 0.0f, -500.0f);
    EXPECT_FLOAT_EQ (m.getDrift(), -4.0f);
    // The note's drift_text property replaces the word "drift" in the feedback.
    note().getProperties().set ("drift_text", "spread");
    EXPECT_EQ (apply (22, 0.0f, 50.0f), "spread: 50.00%");

    // Gains and ramps report per cent of the value, as the volume does.
    m.setVolumeFadeInGain (1.0f);
    EXPECT_EQ (apply (15, 0.0f, -0.3f), "fade in gain: 130.00%");
    m.setRampIn (0.0f, false);
    EXPECT_EQ (apply (23, 0.0f, -0.25f), "ramp in: 25.00%");
}

// Kind 99 matches no handle, yet the call still resyncs the display from the model. The single
// semitone moves the note up by 12 px, and restoring the pitch must leave the whole voice state as
// it was.
TEST_F (Handles, AKindThatNamesNoHandleOnlyRefreshesTheNote)
{
    const auto before = stateOf (*voice);
    const int y = note().getY();
    // The model moved without the note object knowing.
    model().setDisplayedPitch (61.0f);
    EXPECT_EQ (apply (99, 1.0f, 1.0f), "");
    EXPECT_EQ (note().getY(), y - 12);
    model().setDisplayedPitch (60.0f);
    EXPECT_EQ (stateOf (*voice), before);
}

TEST_F (Handles, TheHoverMapPicksHandleCursorAndHelp)
{
    using C = juce::MouseCursor;
    // Only plain-view help ends with this suffix; the advanced rows do not.
    const juce::String suffix (". Double click to enter advanced edit mode.");

    // Plain view: only the note's own row.
    struct Case { int x, y, kind; C::StandardCursorType cursor; juce::String help; };
    // All cases are on the middle row, y 18. x 3 and x 117 lie within a few pixels of the 120 px
    // note's ends and pick the edges; x 20 picks move; x 60 picks pitch.
    const Case plain[] = {
        { 3, 18, 132, C::LeftEdgeResizeCursor, "Drag left/right to change beginning of the note (hold ALT to detach note)" + suffix },
        { 117, 18, 133, C::RightEdgeResizeCursor, "Drag left/right to change end of the note (hold ALT to detach note)" + suffix },
        { 20, 18, 131, C::DraggingHandCursor, "Drag left/right to move note (hold ALT to detach note)" + suffix },
        { 60, 18, 1, C::UpDownResizeCursor, "Drag up/down to change pitch of the note (hold ALT to fine tune)" + suffix },
    };
    for (const auto& c : plain)
    {
        EXPECT_EQ (hover (c.x, c.y), c.kind) << c.x;
        EXPECT_TRUE (note().getMouseCursor() == C (c.cursor)) << c.x;
        EXPECT_EQ (root.info.shown, c.help) << c.x;
        EXPECT_EQ (root.info.milliseconds, -1);
    }

    // Advanced view on the active voice. The fade-in ends at 0.2 x 0.6 s = 24 px.
    NoteState::shown (note()) = 1;
    // 0.12 s of 0.6 s is 0.2 of the width, 24 px, so x 23 sits just inside the fade-in end.
    model().setVolumeFadeInTime (0.12f);
    model().setVolumeFadeOutTime (0.12f);
    const Case advanced[] = {
        { 60, 3, 10, C::UpDownResizeCursor, "Drag up/down to change volume" },
        { 23, 3, 12, C::LeftRightResizeCursor, "Drag left/right to change fade int time" },
        { 10, 8, 15, C::UpDownResizeCursor, "Drag up/down to change fade in volume" },
        { 110, 8, 16, C::UpDownResizeCursor, "Drag up/down to change fade out volume" },
        { 60, 18, 1, C::UpDownResizeCursor, "Drag up/down to change pitch of the note (hold ALT to fine tune)" },
        { 100, 18, 8, C::PointingHandCursor, "Drag up/down to change shift formants" },
        { 60, 33, 21, C::BottomEdgeResizeCursor, "Drag up/down to change amount of drift" },
    };
    model().setPitchSmoothInTime (0.05f, 0);
    model().setPitchSmoothOutTime (0.05f, 0);
    for (const auto& c : advanced)
    {
        EXPECT_EQ (hover (c.x, c.y), c.kind) << c.x << "," << c.y;
        EXPECT_TRUE (note().getMouseCursor() == C (c.cursor)) << c.x << "," << c.y;
        EXPECT_EQ (root.info.shown, c.help) << c.x << "," << c.y;
    }

    // A 24 px note has no edge handles in the plain view.
    NoteState::shown (note()) = 0;
    auto& first = noteObject (0, 0);
    // At 24 px, x 3 falls on the pitch handle (kind 1) rather than on the left edge.
    first.setSize (24, first.getHeight());
    sendMouseMove (first, { 3.0f, 18.0f });
    EXPECT_EQ (first.getHandleKind(), 1);

    // Vibrato view: the top row is the tremolo.
    NoteState::shown (note()) = 1;
    NoteState::vibrato (note()) = 1;
    // With the vibrato flag set as well, the top row, y 11, picks tremolo (kind 20) instead of
    // volume.
    EXPECT_EQ (hover (60, 11), 20);
    EXPECT_EQ (root.info.shown, "Drag up/down to change amount of tremolo");
    NoteState::vibrato (note()) = 0;
    NoteState::shown (note()) = 0;

    // Cut/glue: the middle band cuts, with the cut line under the pointer; alt joins instead.
    display.setCutGlueMode (true);
    EXPECT_EQ (hover (40, 18), 29);
    EXPECT_TRUE (note().getMouseCursor() == C (C::IBeamCursor));
    EXPECT_TRUE (note().getCursor()->isVisible());
    EXPECT_EQ (note().getCursor()->getX(), juce::roundToInt (note().getCutOffset() * 200.0));
    EXPECT_EQ (root.info.shown, "Click to cut note (hold ALT and click two adjacent notes to join them)");
    {
        // Alt is held both in the input state and in the move's modifiers. The kind stays 29, but
        // the cursor becomes a pointing hand and the cut line is hidden.
        ScopedInputState alt (juce::ModifierKeys::altModifier);
        sendMouseMove (note(), { 40.0f, 18.0f }, juce::ModifierKeys::altModifier);
        EXPECT_EQ (note().getHandleKind(), 29);
        EXPECT_TRUE (note().getMouseCursor() == C (C::PointingHandCursor));
        EXPECT_FALSE (note().getCursor()->isVisible());
    }
}

TEST_F (Handles, ATypedValueIsOneStepAndEscapeOrFocusLossApplyNothing)
{
    ScopedInputState input;
    NoteState::shown (note()) = 1;
    model().setFormantShift (0.0f);
    // An earlier transaction lets the test show that a typed value forms a step of its own and
    // that undoing it exposes "earlier" again.
    undo.beginNewTransaction ("earlier");
    undo.perform (new MarkerAction());

    // Shift-press over the formant handle opens the field in the note's middle row.
    auto openField = [&]
    {
        hover (100, 18);
        ASSERT_EQ (note().getHandleKind(), 8);
        // A shift-modified left press and release over a handle opens the text field instead of
        // starting a drag.
        const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
        sendMouseDown (note(), { 100.0f, 18.0f }, shiftLeft);
        sendMouseUp (note(), { 100.0f, 18.0f }, { 100.0f, 18.0f }, shiftLeft);
        ASSERT_TRUE (note().isTextEntryOpen());
    };

    openField();
    auto& editor = *note().getTextEditor();
    EXPECT_EQ (editor.getText(), "0.0 st");
    // 60 px wide at x 30 centres the field in the 120 px note (30 + 60 + 30).
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 14, 60, 8));

    // The comma is not read as a decimal point: "1,5" yields 1.0.
    editor.setText ("1,5");
    note().textEditorReturnKeyPressed (editor);
    EXPECT_FALSE (note().isTextEntryOpen());
    EXPECT_NEAR (model().getFormantShift(), 1.0f, 1e-4f);
    EXPECT_EQ (undo.getUndoDescription(), "edit pitch");
    juce::Array<const juce::UndoableAction*> actions;
    undo.getActionsInCurrentTransaction (actions);
    // The step holds two actions. The second is the handle action, recorded with kind 9 even
    // though the field was opened over kind 8.
    ASSERT_EQ (actions.size(), 2);
    auto* handle = dynamic_cast<const CtvrJPitchObjectHandleAction*> (actions[1]);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getHandleKind(), 9);
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (model().getFormantShift(), 0.0f, 1e-4f);
    EXPECT_EQ (undo.getUndoDescription(), "earlier");
    ASSERT_TRUE (undo.redo());
    EXPECT_NEAR (model().getFormantShift(), 1.0f, 1e-4f);

    openField();
    // Text with no number sets the shift to 0 rather than leaving the earlier 1.0.
    editor.setText ("abc");
    note().textEditorReturnKeyPressed (editor);
    EXPECT_NEAR (model().getFormantShift(), 0.0f, 1e-4f);

    // Escape and a focus loss close the field with the value untouched and no step left.
    const auto before = stateOf (*voice);
    const int steps = undo.getUndoDescriptions().size();
    // Pass 0 closes the field with Escape, pass 1 by focus loss. Both must leave the voice state
    // and the undo history untouched.
    for (int closeBy = 0; closeBy < 2; ++closeBy)
    {
        openField();
        editor.setText ("7");
        if (closeBy == 0)
            note().textEditorEscapeKeyPressed (editor);
        else
            note().textEditorFocusLost (editor);
        EXPECT_FALSE (note().isTextEntryOpen()) << closeBy;
        EXPECT_EQ (stateOf (*voice), before) << closeBy;
        EXPECT_EQ (undo.getUndoDescriptions().size(), steps) << closeBy;
    }
    // Nothing was undone along the way, so there is nothing to redo.
    EXPECT_FALSE (undo.canRedo());

    // Only formant, volume and drift open a field.
    note().startTextEntry (1);
    EXPECT_FALSE (note().isTextEntryOpen());
    EXPECT_EQ (note().getTextEntryKind(), 0);
    model().setVolume (0.5f);
    // The volume field shows the value as a whole-number percentage with one decimal: 0.5 becomes
    // "50.0 %".
    note().startTextEntry (10);
    EXPECT_EQ (editor.getText(), "50.0 %");
    note().finishTextEntry ({});
}
