// Arranger edits as undo steps: each gesture leaves exactly one step that undo and redo replay
// exactly, gestures that change nothing leave none, and whatever a step takes out of the mixer
// is freed exactly once, by the step or by the mixer.
#include "ArrangerTestFixtures.h"

#include "engine/CtvrJAudioClipboard.h"
#include "views/arrangement/CtvrJTrackObjectDeleteAction.h"
#include "views/arrangement/CtvrJTrackObjectSplitAction.h"
#include "views/arrangement/CtvrJVerticalTrackDisplay.h"
#include "views/arrangement/CtvrJVerticalTrackDisplayObject.h"

using namespace arrangertest;
using namespace testsupport;

namespace
{
// Every test runs on the fixture's three tracks with a lane limit of four and a scale of 200 px
// per second, so a drag of 100 px is half a second and a point 400 px into an object lies two
// seconds after its start.
struct ArrangerUndo : ArrangerFixture
{
    ArrangerUndo()
    {
        display->setLaneLimit (4);
        display->setPixelsPerSecond (200.0, 0.0);
    }

    // The undo and redo descriptions; tests compare them before and after a gesture to show it
    // added exactly one step, or none, and left the redo entries as they were.
    juce::StringArray history() const { return undo.getUndoDescriptions(); }
    juce::StringArray future() const { return undo.getRedoDescriptions(); }

    // An earlier step and a redo entry that a gesture must leave alone.
    void makeEarlierStepAndRedo (Source* v)
    {
        // Selects only v and moves it twice by one second, then undoes the second move, so the
        // history ends with one step and the redo list holds one entry; the last deselect lets the
        // gesture under test start with nothing selected.
        display->deselectAll();
        display->getSelection().addToSelection (objectOf (v));
        display->moveSelectionBySeconds (1.0f);
        display->moveSelectionBySeconds (1.0f);
        undo.undo();
        display->deselectAll();
    }

    // A linear scan of the clipboard's selected sources by pointer, used to show that a source
    // freed by a dropped step no longer appears there.
    bool isListed (CtvrJAudioClipboard& clipboard, Source* v)
    {
        for (int i = 0; i < clipboard.getNumSelectedSources(); ++i)
            if (clipboard.getSelectedSource (i) == v)
                return true;
        return false;
    }
};

// A later step recorded on a copy made by a split and on its controller.
struct TouchCopyAction : juce::UndoableAction
{
    // Perform and undo change both the copy's name and the controller's edit count, so after a
    // redo the count is 1 and the name reads "touched".
    TouchCopyAction (Source* v, FakeController* c) : voice (v), controller (c) {}
    bool perform() override { voice->setSourceName ("touched"); ++controller->edits; return true; }
    bool undo() override { voice->setSourceName ("untouched"); --controller->edits; return true; }
    Source* voice;
    FakeController* controller;
};
} // namespace

// The fixture has tracks 0 to 2, so a's move down one lane lands on track 1 while c, already on
// the last track, stays on track 2; 100 px moves every object by 0.5 s, taking a from 1 s to 1.5 s
// and c from 8 s to 8.5 s.
TEST_F (ArrangerUndo, AMoveOfThreeSelectedObjectsIsOneEditStep)
{
    auto* a = addVoice (0, 1.0, 2.0);
    auto* b = addVoice (1, 4.0, 2.0);
    auto* c = addVoice (2, 8.0, 2.0);
    // Painting first brings the display objects up to date, so objectOf finds one for each voice.
    paintCanvas();
    display->selectAll();
    const auto before = snapshot();

    // Half a second right and one lane down: the track of each moves with it (within the mixer).
    dragObject (objectOf (a), { 20.0f, 10.0f }, { 100.0f, display->getRowHeight() });
    const auto after = snapshot();
    ASSERT_NE (after, before);
    EXPECT_NEAR (startOf (*a), 1.5, 1e-4);
    EXPECT_NEAR (startOf (*c), 8.5, 1e-4);
    EXPECT_EQ (mixer->getTrackOfSource (a), 1);
    EXPECT_EQ (mixer->getTrackOfSource (c), 2);
    EXPECT_EQ (history(), juce::StringArray ("edit"));

    undo.undo();
    EXPECT_EQ (snapshot(), before);
    undo.redo();
    EXPECT_EQ (snapshot(), after);
    (void) b;
}

TEST_F (ArrangerUndo, AShiftDoubleClickMovesTheSelectionToTheCursorAsOneStep)
{
    auto* a = addVoice (0, 1.0, 2.0);
    auto* b = addVoice (1, 4.0, 2.0);
    paintCanvas();
    makeEarlierStepAndRedo (b);
    display->selectAll();
    display->setTransportPosition (3.0, false, false);
    // After the earlier step b starts one second later than where it was added, so its start is
    // read here rather than assumed.
    const double bStart = startOf (*b);
    const auto before = snapshot();

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    sendMouseMove (*objectOf (a), { 20.0f, 100.0f });
    sendDoubleClick (*objectOf (a), { 20.0f, 100.0f }, shift);
    // a jumps to the cursor and b keeps its distance from a: with the cursor at 3 s the shift is 3
    // - 1 = 2 s for both.
    EXPECT_NEAR (startOf (*a), display->getCursorPosition(), 1e-3);
    EXPECT_NEAR (startOf (*b), bStart + display->getCursorPosition() - 1.0, 1e-3);
    // The first entry is the earlier step; the gesture adds the second, and adding it drops the
    // redo entry.
    EXPECT_EQ (history(), juce::StringArray ({ "edit track", "edit track" }));
    EXPECT_TRUE (future().isEmpty());
    const auto after = snapshot();

    // The release that JUCE may still deliver after the double-click rolls nothing back.
    sendMouseUp (*objectOf (a), { 20.0f, 100.0f }, { 20.0f, 100.0f }, shift, 2);
    EXPECT_EQ (snapshot(), after);
    EXPECT_EQ (history().size(), 2);

    undo.undo();
    EXPECT_EQ (snapshot(), before);
    undo.redo();
    EXPECT_EQ (snapshot(), after);
}

TEST_F (ArrangerUndo, GesturesThatChangeNothingLeaveHistoryAndRedoAlone)
{
    auto* a = addVoice (0, 1.0, 2.0);
    paintCanvas();
    makeEarlierStepAndRedo (a);
    const auto steps = history();
    const auto redo = future();
    const auto state = snapshot();
    ASSERT_EQ (redo.size(), 1);

    // A plain click only selects, which is no step.
    sendMouseMove (*objectOf (a), { 20.0f, 100.0f });
    sendClick (*objectOf (a), { 20.0f, 100.0f });
    EXPECT_EQ (history(), steps);
    EXPECT_EQ (future(), redo);

    // A right click: the menu opens (and is dismissed) after the press's snapshot is rolled back.
    sendClick (*objectOf (a), { 20.0f, 100.0f }, juce::ModifierKeys::rightButtonModifier);
    juce::PopupMenu::dismissAllActiveMenus();
    // Runs the messages the menu and its dismissal posted, so anything they might record is in the
    // history before it is compared.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (history(), steps);
    EXPECT_EQ (future(), redo);
    EXPECT_EQ (snapshot(), state);

    // The Delete key with nothing selected, a split with nothing under the cursor.
    display->deselectAll();
    // The key is still reported as handled although there is nothing to delete.
    EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    // a sits at 2 to 4 s after the earlier step, so nothing lies under a cursor at 12 s.
    display->setTransportPosition (12.0, false, false);
    display->splitSelectionAtCursor();
    EXPECT_EQ (history(), steps);
    EXPECT_EQ (future(), redo);
    EXPECT_EQ (snapshot(), state);
}

TEST_F (ArrangerUndo, TwoMovesWithoutPumpingInBetweenAreTwoExactSteps)
{
    auto* a = addVoice (0, 1.0, 2.0);
    paintCanvas();
    const auto s0 = snapshot();
    // Both drags start at the same object-local point, so each moves a by its own distance: 100 px
    // takes it from 1 s to 1.5 s, 200 px on to 2.5 s.
    dragObject (objectOf (a), { 20.0f, 100.0f }, { 100.0f, 0.0f });
    const auto s1 = snapshot();
    dragObject (objectOf (a), { 20.0f, 100.0f }, { 200.0f, 0.0f });
    const auto s2 = snapshot();
    EXPECT_NEAR (startOf (*a), 2.5, 1e-4);
    EXPECT_EQ (history(), juce::StringArray ({ "edit", "edit" }));

    // Pumping afterwards must neither merge the two steps nor add one.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (history().size(), 2);
    undo.undo();
    EXPECT_EQ (snapshot(), s1);
    undo.undo();
    EXPECT_EQ (snapshot(), s0);
    undo.redo();
    undo.redo();
    EXPECT_EQ (snapshot(), s2);
}

TEST_F (ArrangerUndo, ASplitKeepsItsCopyThroughUndoAndRedo)
{
    auto* v = addVoice (0, 1.0, 4.0);
    paintCanvas();
    view->setHarmonyLink (&harmony);
    // With no harmony voices, v is a melody with a controller of its own, so the split has to give
    // the copy one.
    harmony.harmonize (v, {});
    const auto before = snapshot();

    display->setCutGlueMode (true);
    sendMouseMove (*objectOf (v), { 400.0f, 100.0f });
    sendClick (*objectOf (v), { 400.0f, 100.0f });   // 1 s + 400 px = 3 s
    display->setCutGlueMode (false);
    ASSERT_EQ (mixer->getNumSources(), 2);
    auto* copy = dynamic_cast<Source*> (mixer->getSource (1));
    // The split point at 3 s ends v there and starts the copy there; the copy keeps v's remaining
    // two seconds, ending at 5 s.
    EXPECT_NEAR (v->getEndTime(), 3.0, 1e-3);
    EXPECT_NEAR (startOf (*copy), 3.0, 1e-3);
    EXPECT_NEAR (copy->getEndTime(), 5.0, 1e-3);
    EXPECT_EQ (history(), juce::StringArray ("split audio object"));
    // The melody's copy got a controller of its own.
    ASSERT_EQ (harmony.created, 1);
    auto* controller = static_cast<FakeController*> (harmony.getOwnMainController (copy));
    ASSERT_NE (controller, nullptr);
    const auto after = snapshot();

    // A later step on the copy and its controller.
    undo.beginNewTransaction ("change chord");
    undo.perform (new TouchCopyAction (copy, controller));

    // Undoing the touch and then the split takes the copy out of the mixer and its controller out
    // of the manager, but neither is freed: the split step keeps both.
    undo.undo();
    undo.undo();
    EXPECT_EQ (snapshot(), before);
    EXPECT_FALSE (harmony.manager.controllers.contains (controller));
    EXPECT_EQ (log.count (copy), 0);

    undo.redo();
    // Redo brings back the very same copy and controller, not new ones.
    EXPECT_EQ (mixer->getSource (1), copy);
    EXPECT_TRUE (harmony.manager.controllers.contains (controller));
    undo.redo();
    EXPECT_EQ (copy->getSourceName(), "touched");
    EXPECT_EQ (controller->edits, 1);
    // The copy's name changed after that snapshot was taken, so only the number of sources is
    // compared.
    EXPECT_EQ (snapshot().size(), after.size());

    // Dropped while undone: the step frees what it kept, once.
    undo.undo();
    undo.undo();
    undo.clearUndoHistory();
    EXPECT_EQ (log.count (copy), 1);
    EXPECT_EQ (log.count (controller), 1);
}

TEST_F (ArrangerUndo, ASplitOfACopyThatBringsItsOwnControllerMakesNone)
{
    auto* v = addVoice (0, 1.0, 4.0);
    paintCanvas();
    view->setHarmonyLink (&harmony);
    harmony.harmonize (v, {});
    // Like the engine's copy of a melody: the copy joins the manager with a controller.
    v->onCopy = [this] (Source* copy) { harmony.harmonize (copy, {}); };
    mixer->setTrackActive (0, true);

    display->setTransportPosition (3.0, false, false);
    display->splitSelectionAtCursor();
    ASSERT_EQ (mixer->getNumSources(), 2);
    // The copy already has a controller, so the split creates none, and the manager lists the two
    // the harmonize calls made.
    EXPECT_EQ (harmony.created, 0);
    EXPECT_EQ (harmony.manager.controllers.size(), 2);
    // Undoing the split takes the copy's controller off the manager's list again.
    undo.undo();
    EXPECT_EQ (harmony.manager.controllers.size(), 1);
    // Cleared so that no later copy of v calls back into the fixture's link.
    v->onCopy = nullptr;
}

TEST_F (ArrangerUndo, DroppingAHeaderSwapsTracksAsOneStep)
{
    auto* a = addVoice (0, 1.0, 2.0);
    auto* b = addVoice (2, 4.0, 2.0);
    mixer->setTrackName (0, "first");
    mixer->setTrackName (2, "third");
    // The header column exists only while the vertical display is shown.
    view->setVerticalDisplayVisible (true);
    paintCanvas();
    auto* column = view->getHeaderColumn();
    ASSERT_EQ (column->getNumHeaders(), 3);

    auto drop = [column] (int from, int to) {
        auto* target = column->getHeader (to);
        const juce::DragAndDropTarget::SourceDetails details ("GaVUSwapTracks", column->getHeader (from), {});
        EXPECT_EQ (target->isInterestedInDragSource (details), from != to);
        // Even a drop it would refuse must change nothing.
        target->itemDropped (details);
    };

    // A drop of a header on itself is refused and records no step.
    drop (0, 0);
    EXPECT_TRUE (history().isEmpty());

    // Swapping tracks 0 and 2 moves both their sources and their names; track 1 is untouched.
    drop (0, 2);
    EXPECT_EQ (history(), juce::StringArray ("swap tracks"));
    EXPECT_EQ (mixer->getTrackOfSource (a), 2);
    EXPECT_EQ (mixer->getTrackOfSource (b), 0);
    EXPECT_EQ (mixer->getTrackName (0), "third");

    undo.undo();
    EXPECT_EQ (mixer->getTrackOfSource (a), 0);
    EXPECT_EQ (mixer->getTrackOfSource (b), 2);
    EXPECT_EQ (mixer->getTrackName (0), "first");
}

TEST_F (ArrangerUndo, DeletingAMelodyTakesItsHarmonyVoicesAndUndoPutsThemOnTracks1To3)
{
    view->setHarmonyLink (&harmony);
    auto* melody = addVoice (0, 1.0, 4.0);
    juce::Array<Source*> voices;
    for (int i = 0; i < 3; ++i)
        voices.add (addVoice (3, 1.0 + 5.0 * i, 4.0));
    auto* controller = harmony.harmonize (melody, voices);
    paintCanvas();
    const auto before = snapshot();

    // The melody and, after it, one of its harmony voices are selected.
    display->getSelection().addToSelection (objectOf (melody));
    display->getSelection().addToSelection (objectOf (voices[1]));
    EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    // Selecting the melody takes every voice of its controller along, so all four sources go in
    // one step and no display track is left.
    EXPECT_EQ (mixer->getNumSources(), 0);
    EXPECT_EQ (display->getNumDisplayTracks(), 0);
    EXPECT_EQ (history(), juce::StringArray ("delete audio file"));
    EXPECT_FALSE (harmony.manager.controllers.contains (controller));

    undo.undo();
    EXPECT_EQ (mixer->getNumSources(), 4);
    EXPECT_EQ (mixer->getTrackOfSource (melody), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (mixer->getTrackOfSource (voices[i]), i + 1);
    EXPECT_TRUE (harmony.manager.controllers.contains (controller));
    // The undone step put everything back, so nothing was freed.
    EXPECT_EQ (log.freed.size(), 0u);
    (void) before;

    // Deleting a harmony voice's object removes nothing and frees nothing.
    paintCanvas();
    display->deselectAll();
    display->getSelection().addToSelection (objectOf (voices[0]));
    display->deleteSelectedObjects();
    EXPECT_EQ (mixer->getNumSources(), 4);
    // The dropped redo entry holds nothing that is out of the mixer, so it frees nothing.
    undo.clearUndoHistory();
    EXPECT_EQ (log.freed.size(), 0u);
}

//==============================================================================
TEST_F (ArrangerUndo, ADroppedDeleteStepFreesSourceHarmonyVoicesAndController)
{
    view->setHarmonyLink (&harmony);
    auto* melody = addVoice (0, 1.0, 4.0);
    auto* voice = addVoice (1, 1.0, 4.0);
    auto* plain = addVoice (2, 1.0, 4.0);
    auto* controller = harmony.harmonize (melody, { voice });
    paintCanvas();

    // The clipboard lists plain among its selected sources before the delete.
    CtvrJAudioClipboard clipboard (&manager);
    clipboard.addToSelection (plain);
    ASSERT_TRUE (isListed (clipboard, plain));

    display->selectAll();
    display->deleteSelectedObjects();
    EXPECT_EQ (mixer->getNumSources(), 0);
    // The performed step holds the four sources and the controller; nothing is freed until it is
    // dropped.
    EXPECT_TRUE (log.freed.empty());

    // Dropping the performed step frees each source and the controller exactly once, and the freed
    // plain voice drops out of the clipboard's selection.
    undo.clearUndoHistory();
    for (const void* p : { (const void*) melody, (const void*) voice, (const void*) plain, (const void*) controller })
        EXPECT_EQ (log.count (p), 1);
    EXPECT_FALSE (isListed (clipboard, plain));
}

TEST_F (ArrangerUndo, HarmonyVoicesPutBackByUndoAreFreedWithTheMixer)
{
    view->setHarmonyLink (&harmony);
    auto* melody = addVoice (0, 1.0, 4.0);
    auto* voice = addVoice (1, 1.0, 4.0);
    harmony.harmonize (melody, { voice });
    paintCanvas();

    display->getSelection().addToSelection (objectOf (melody));
    display->deleteSelectedObjects();
    // Undone and then dropped, the step holds nothing, so the voices belong to the mixer again and
    // go with it.
    undo.undo();
    undo.clearUndoHistory();
    EXPECT_TRUE (log.freed.empty());

    manager.removeMixer (0, true);
    EXPECT_EQ (log.count (melody), 1);
    EXPECT_EQ (log.count (voice), 1);
}

TEST_F (ArrangerUndo, ADeletedSplitPoolVoiceLeavesThePoolForGood)
{
    auto* whole = addVoice (0, 0.0, 10.0);
    auto* middle = new LoggedVoice (&log);
    place (*middle, 4.0, 2.0);
    // An add inside another source cuts it and continues it with a pooled copy.
    mixer->addSourceToTrack (middle, 0, true, true);
    ASSERT_EQ (mixer->getNumSources(), 3);
    ASSERT_EQ (whole->copiesMade, 1);
    juce::PositionableAudioSource* pooled = nullptr;
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (mixer->isInSplitPool (mixer->getSource (i)))
            pooled = mixer->getSource (i);
    ASSERT_NE (pooled, nullptr);
    // Only the continuation is in the split pool; middle is not, so releasing it fails.
    EXPECT_FALSE (mixer->releaseFromSplitPool (middle));
    paintCanvas();

    display->getSelection().addToSelection (objectOf (pooled));
    display->getSelection().addToSelection (objectOf (middle));
    display->deleteSelectedObjects();
    // Deleting the pooled continuation takes it out of the pool, not only out of the mixer.
    EXPECT_FALSE (mixer->isInSplitPool (pooled));
    EXPECT_EQ (mixer->getNumSources(), 1);

    // The next cut of that file makes a fresh copy instead of handing out the deleted one.
    auto* again = new LoggedVoice (&log);
    place (*again, 2.0, 1.0);
    mixer->addSourceToTrack (again, 0, true, true);
    EXPECT_EQ (whole->copiesMade, 2);
    mixer->removeSource (again, true);

    // Undo brings the continuation back exactly once, and as an ordinary source, not a pooled one.
    undo.undo();
    int held = 0;
    for (int i = 0; i < mixer->getNumSources(); ++i)
        held += mixer->getSource (i) == pooled ? 1 : 0;
    EXPECT_EQ (held, 1);
    EXPECT_FALSE (mixer->isInSplitPool (pooled));
    undo.redo();
    // After redo the step holds the continuation again but has not freed it.
    EXPECT_EQ (log.count (pooled), 0);

    // Dropped while performed: the step frees it; the mixer does not free it again.
    undo.clearUndoHistory();
    EXPECT_EQ (log.count (pooled), 1);
    manager.removeMixer (0, true);
    EXPECT_EQ (log.count (pooled), 1);
    // whole stayed in the mixer throughout, so the mixer frees it once.
    EXPECT_EQ (log.count (whole), 1);
}

TEST_F (ArrangerUndo, APooledVoicePutBackByUndoIsFreedOnceByTheMixer)
{
    addVoice (0, 0.0, 10.0);
    auto* middle = new LoggedVoice (&log);
    place (*middle, 4.0, 2.0);
    mixer->addSourceToTrack (middle, 0, true, true);
    juce::PositionableAudioSource* pooled = nullptr;
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (mixer->isInSplitPool (mixer->getSource (i)))
            pooled = mixer->getSource (i);
    ASSERT_NE (pooled, nullptr);
    paintCanvas();

    display->getSelection().addToSelection (objectOf (pooled));
    display->deleteSelectedObjects();
    undo.undo();
    // Undone before it is dropped, the step owns nothing, so the continuation is freed only when
    // its mixer is removed.
    undo.clearUndoHistory();
    EXPECT_EQ (log.count (pooled), 0);
    manager.removeMixer (0, true);
    EXPECT_EQ (log.count (pooled), 1);
}
