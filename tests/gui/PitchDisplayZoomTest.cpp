// The pitch display's zooms, clicks and selection helpers headless: pitch-range fits and their
// limits, the zoom-to-fit bounds, the double-click zoom onto a note and back, the immediate
// cursor click, the selection's time range, the middle-third lasso, the split at the cursor and
// the current key.
#include "NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
struct Zooms : NoteEditing
{
    Zooms()
    {
        voice = makeVoice (0, { { 50, 150, 60.0f }, { 150, 250, 64.0f } }, 3.0);
        other = makeVoice (1, { { 100, 200, 50.0f } }, 3.0);
        voice->getPitchObject (0)->setDisplayedPitch (60.0f);
        voice->getPitchObject (1)->setDisplayedPitch (64.0f);
        other->getPitchObject (0)->setDisplayedPitch (50.0f);
        mixer->setTrackActive (0, true);
        display.refreshNotes (nullptr);
        display.addActionListener (&actions);
    }
    ~Zooms() override { display.removeActionListener (&actions); }

    // Waits until the canvas has stopped moving; the notes follow the zoom as the view makes them.
    void settle()
    {
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! display.getAnimator().isAnimating (&display); }, 10000));
        ASSERT_TRUE (drainPostedMessages());
        display.updateAdditionalBar();
    }

    CtvrJPitchDisplayObject& note (int t, int i) { return noteObject (t, i); }

    ScopedInputState input;
    ActionLog actions;
    TestPSOLAVoice* voice = nullptr;
    TestPSOLAVoice* other = nullptr;
};
} // namespace

TEST_F (Zooms, PitchRangeFitsPutTheTopPitchAtTheTopAndStopAtSixPixelRows)
{
    // Each case: what is fitted, the row height and the pitch whose row is at the top.
    mixer->setTrackVisible (1, false);
    display.zoomToTrackPitchRange (1);   // hidden: the default range 55 to 73
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_NEAR (display.getRowHeight(), visibleH / 20.0f, 0.01f);
    EXPECT_EQ (display.getY(), -juce::roundToInt ((127 - 73) * display.getRowHeight()));
    EXPECT_TRUE (actions.messages.contains ("VerZoomChanged"));

    display.zoomToPitchRange (40.0f, 80.0f);
    EXPECT_NEAR (display.getRowHeight(), visibleH / 42.0f, 0.01f);
    EXPECT_NEAR (display.getY(), -(127 - 80) * display.getRowHeight(), 1.0f);

    display.zoomToPitchRange (0.0f, 127.0f);
    EXPECT_FLOAT_EQ (display.getRowHeight(), 6.0f);
    EXPECT_EQ (display.getHeight(), 768);
    EXPECT_GE (display.getY(), visibleH - 768);
    EXPECT_LE (display.getY(), 0);
}

namespace
{
// A bare display: voices are built here and shown only through addTrack.
struct TrackFit : PitchRollFixture
{
    TrackFit() { display.addActionListener (&actions); }
    ~TrackFit() override { display.removeActionListener (&actions); }

    // A voice on its own mixer track whose marks sing the given pitches, one note per pitch.
    TestPSOLAVoice* voiceSinging (int mixerTrack, std::vector<float> pitches)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
        const int perNote = 50;
        fake.addMarks (0, (int) (2.0 * rate), spacing, [pitches, perNote] (int position) {
            const int i = position / (spacing * perNote);
            return pitches.empty() ? 60.0f : pitches[(size_t) juce::jmin (i, (int) pitches.size() - 1)];
        });
        auto* voice = new TestPSOLAVoice (fake, 2.0);
        for (size_t i = 0; i < pitches.size(); ++i)
            addNote (*voice, { (int) i * perNote, (int) (i + 1) * perNote, pitches[i] });
        mixer->addSourceToTrack (voice, mixerTrack, false, true);
        return voice;
    }

    ActionLog actions;
};
} // namespace

TEST_F (TrackFit, AddingATrackFitsTheRowsToItsPitches)
{
    // Each case: the voice's notes, whether its track is hidden, the row height and the pitch
    // whose row is at the top of the visible area.
    struct Case
    {
        const char* what;
        std::vector<float> pitches;
        bool hidden;
        float rows;
        int top;
    };
    const Case cases[] = {
        { "one pitch, widened to 18 semitones", { 60.0f }, false, visibleH / 20.0f, 69 },
        { "a range wider than 18", { 50.0f, 78.0f }, false, visibleH / 30.0f, 78 },
        { "no sounding note", {}, false, visibleH / 20.0f, 73 },
        { "a hidden track", { 40.0f }, true, visibleH / 20.0f, 73 },
        { "rows of 6 px at most", { 20.0f, 100.0f }, false, 6.0f, 100 },
    };
    int track = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* voice = voiceSinging (track, c.pitches);
        mixer->setTrackVisible (track, ! c.hidden);
        display.setBounds (firstZoom);
        actions.messages.clear();

        display.addTrack (voice);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_TRUE (actions.messages.contains ("VerZoomChanged"));
        EXPECT_NEAR (display.getRowHeight(), c.rows, 0.01f);
        EXPECT_NEAR (display.getY(), -(127 - c.top) * display.getRowHeight(), 1.0f);
        if (c.rows == 6.0f)
        {
            EXPECT_EQ (display.getHeight(), 768);
        }

        // Once the notes follow the zoom (as the view makes them), a fitted range shows every
        // note's row.
        display.updateAdditionalBar();
        for (int i = 0; c.rows > 6.0f && ! c.hidden && i < (int) c.pitches.size(); ++i)
        {
            const int middle = display.getY() + noteObject (track, i).getBounds().getCentreY();
            EXPECT_GT (middle, 0) << i;
            EXPECT_LT (middle, visibleH) << i;
        }
        ++track;
    }

    // Before the view is laid out, with no visible area, the canvas keeps its zoom.
    area.setSize (visibleW, 0);
    const auto unlaid = display.getBounds();
    actions.messages.clear();
    display.addTrack (voiceSinging (track, { 60.0f }));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (display.getBounds(), unlaid);
    EXPECT_FALSE (actions.messages.contains ("VerZoomChanged"));
}

TEST_F (Zooms, FitBoundsWithNothingVisibleKeepTheCanvasAndOtherwiseCoverTheNotes)
{
    const auto now = display.getBounds();
    mixer->setTrackVisible (0, false);
    mixer->setTrackVisible (1, false);
    EXPECT_EQ (display.getZoomToFitBounds (true), now);

    mixer->setTrackVisible (0, true);
    mixer->setTrackVisible (1, true);
    const auto fit = display.getZoomToFitBounds (true);
    EXPECT_GT (fit.getWidth(), 0);
    EXPECT_GT (fit.getHeight(), 0);
    EXPECT_LE (fit.getX(), 0);
    EXPECT_LE (fit.getY(), 0);
    // The voices sing 60 and 50 (their marks), widened to 46 to 64: the row of 64 at the top.
    const double rows = fit.getHeight() / 128.0;
    EXPECT_NEAR (-fit.getY() / rows, 128 - 64 - 1, 0.6);
    EXPECT_NEAR (rows, visibleH / 20.0, 0.05);
}

TEST_F (Zooms, ADoubleClickZoomsOntoTheNoteAndTheEmptyCanvasBack)
{
    display.setFollowCursor (true);
    const auto before = display.getBounds();
    auto& n = note (0, 1);
    display.handleMessage ("PitchDisplayObj_DoubleClick", &n, 0.0f, 0);
    settle();
    const float k = display.getNoteZoomFactor();
    EXPECT_NEAR (display.getRowHeight(), visibleH / (4.0f * k), 0.01f);
    EXPECT_NEAR (display.getPixelsPerSecond(), visibleW / k, 1.0);
    EXPECT_NEAR (n.getWidth(), visibleW / k, 2.0f);
    EXPECT_NEAR (n.getX() + display.getX() + n.getWidth() / 2, visibleW / 2, 2.0f);
    EXPECT_TRUE (display.isAdvancedEditMode());
    EXPECT_FALSE (display.isFollowCursor());
    EXPECT_TRUE (actions.messages.contains ("MainFollowCursorChanged"));

    display.mouseDoubleClick (makeMouseEvent (display, { 5.0f, 5.0f }));
    settle();
    EXPECT_EQ (display.getBounds(), before);
    EXPECT_FALSE (display.isAdvancedEditMode());
    EXPECT_TRUE (display.isFollowCursor());
}

TEST_F (Zooms, AClickMovesTheCursorAtOnceButWaitsWhileZoomedToANote)
{
    const juce::Point<float> at { 300.0f, 700.0f };
    sendMouseDown (display, at);
    sendMouseUp (display, at, at);
    EXPECT_EQ (display.getTransportCursor()->getX(), 299);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (actions.messages.contains ("TransportChangedMain"));

    display.handleMessage ("PitchDisplayObj_DoubleClick", &note (0, 0), 0.0f, 0);
    settle();
    actions.messages.clear();
    const juce::Point<float> later { 200.0f, (float) -display.getY() + 20.0f };
    sendMouseDown (display, later);
    sendMouseUp (display, later, later);
    EXPECT_NE (display.getTransportCursor()->getX(), 199);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return display.getTransportCursor()->getX() == 199; }, 10000));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_TRUE (actions.messages.contains ("TransportChangedMain"));
}

TEST_F (Zooms, SelectionRangesLassoSplitAndKey)
{
    double start = 0.0, end = 0.0;
    display.getSelectionTimeRange (start, end);
    EXPECT_EQ (start, 1e31);
    EXPECT_EQ (end, 0.0);

    // 0.5-1.5 s and 1.0-2.0 s: the range; the note 1.5-2.5 s has its middle at 2.0, inside.
    display.getSelection().addToSelection (&note (0, 0));
    display.getSelection().addToSelection (&note (1, 0));
    display.getSelectionTimeRange (start, end);
    EXPECT_NEAR (start, 0.5, 1e-3);
    EXPECT_NEAR (end, 2.0, 1e-3);
    display.selectObjectsInSelectionRange();
    EXPECT_EQ (display.getSelection().getNumSelected(), 3);

    // The lasso counts only a note's middle third; without shift only the active voice.
    display.deselectAll();
    auto& n = note (0, 0);
    juce::Array<CtvrJAudioDisplayObject*> found;
    const auto b = n.getBounds();
    display.findLassoItemsInArea (found, { b.getX(), b.getY(), b.getWidth(), b.getHeight() / 3 - 1 });
    EXPECT_TRUE (found.isEmpty());
    display.findLassoItemsInArea (found, { b.getX(), b.getY(), b.getWidth(), b.getHeight() / 2 });
    EXPECT_EQ (found.size(), 1);
    EXPECT_TRUE (n.isSelected());
    const auto wide = display.getLocalBounds();
    found.clear();
    display.findLassoItemsInArea (found, wide);
    EXPECT_EQ (found.size(), 2);
    input.setModifiers (juce::ModifierKeys::shiftModifier);
    found.clear();
    display.findLassoItemsInArea (found, wide);
    EXPECT_EQ (found.size(), 3);
    input.setModifiers ({});

    // The split takes only the first note under the cursor.
    display.setTransportPosition (1.2, false, false);
    display.getSelection().addToSelection (&n);
    display.splitSelectionAtCursor();
    EXPECT_EQ (voice->getNumPitchObjects(), 3);
    EXPECT_EQ (other->getNumPitchObjects(), 1);
    EXPECT_EQ (undo.getUndoDescription(), "split pitch");
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);

    actions.messages.clear();
    display.setCurrentKey (0);
    display.setCurrentKey (5);
    display.setCurrentKey (5);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (actions.messages.size(), 1);
    EXPECT_EQ (display.getCurrentKey(), 5);
}

TEST_F (Zooms, ACtrlRightReleaseFitsEverythingOrZoomsToTheRubberBand)
{
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto fit = display.getZoomToFitBounds (true);
    const juce::Point<float> at { 300.0f, 700.0f };
    sendMouseDown (display, at, mods);
    sendMouseUp (display, at, at, mods);
    settle();
    EXPECT_EQ (display.getBounds(), fit);

    display.getSelection().addToSelection (&note (0, 0));
    const juce::Point<float> from { 100.0f, 650.0f }, to { 400.0f, 760.0f };
    sendMouseDown (display, from, mods);
    sendMouseDrag (display, from, to, mods);
    const auto target = display.getLassoZoomBounds();
    sendMouseUp (display, from, to, mods);
    settle();
    EXPECT_EQ (display.getBounds(), target);
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
}

TEST_F (Zooms, CutClicksAndTimeCorrectionsAreOneStepEachAndClearTheSelection)
{
    const auto before = stateOf (*voice);
    display.getSelection().addToSelection (&note (0, 1));
    NoteAccess::kindOf (note (0, 0)) = 1;
    display.handleMessage ("PitchDisplayObj_ClickCutMode", &note (0, 0), 0.3f, packMessageFloat (0.0f));
    EXPECT_EQ (voice->getNumPitchObjects(), 3);
    EXPECT_NEAR (voice->getPitchObject (1)->getStartTime(), 0.8, 1e-2);
    EXPECT_EQ (undo.getUndoDescription(), "split pitch");
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*voice), before);

    // Starts off the grid of eighth beats: 0.53 s and 1.53 s.
    auto* off = makeVoice (2, { { 53, 100, 60.0f }, { 153, 200, 62.0f } }, 3.0);
    const auto offBefore = stateOf (*off);
    const int t = display.getNumDisplayTracks() - 1;
    display.getSelection().addToSelection (&note (t, 0));
    display.getSelection().addToSelection (&note (t, 1));
    EXPECT_TRUE (display.timeCorrectSelection());
    EXPECT_EQ (undo.getUndoDescription(), "time correct multiple pitches");
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
    EXPECT_NE (stateOf (*off), offBefore);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (stateOf (*off), offBefore);
}
