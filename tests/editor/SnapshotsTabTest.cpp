// The Snapshots tab without a window, over a real processor's engine: its rows, hover help and
// painting, the five undoable actions made through the list and the keyboard, what the actions
// own and free (run under the sanitizers too), and a note-on through processBlock in MIDI
// trigger mode.
#include "editor/snapshots/AddSnapshotAction.h"
#include "editor/snapshots/RemoveSnapshotAction.h"
#include "editor/snapshots/RenameSnapshotAction.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "resources/VoiceColours.h"
#include "support/editor/SnapshotsTabFixture.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;
using Keyboard = CtvrJCantorelSnapshotsKeyboard;

namespace
{
// Colours of the row marks (delete cross and add plus) when idle, when hovered, and on the
// selected row.
const juce::Colour idleMark (66, 67, 75);
const juce::Colour hoveredMark (119, 140, 156);
const juce::Colour activeMark (54, 65, 73);

// A snapshot made the way the user makes one: a voice selected, then the add row clicked.
void addSnapshot (SnapshotsTabFixture& f)
{
    f.selectNewVoice();
    f.click (f.addRow());
}

juce::DragAndDropTarget::SourceDetails dragOf (SnapshotsTabFixture& f, int row)
{
    // The description holds the dragged row index, and the source is the list. Together these are
    // what a key reads on enter and drop.
    return { juce::var (row), &f.list(), {} };
}

void dropRowOnKey (SnapshotsTabFixture& f, int row, int keyIndex)
{
    // Enters before dropping, as a real drag does, so the key's drag-over state is set and then
    // cleared by the drop.
    auto* key = f.tab.getKeyboard().getKey (keyIndex);
    key->itemDragEnter (dragOf (f, row));
    key->itemDropped (dragOf (f, row));
}

bool clipboardListsOnlyLiveVoices (CtvrJAudioClipboard& clipboard, const juce::Array<CtvrJPositionableMixerAudioSource*>& mixers)
{
    // Every listed copy must be a voice some live mixer holds (or a voice the clipboard owns):
    // reading it is what the sanitizer build watches.
    for (int i = 0; i < clipboard.getNumCopiedSources(); ++i)
    {
        // A null entry fails the check at once.
        auto* voice = clipboard.getCopiedSource (i);
        if (voice == nullptr)
            return false;
        bool held = false;
        for (auto* m : mixers)
            held = held || m->getTrackOfSource (voice) >= 0;
        if (! held)
            return false;
        (void) voice->getPlaybackOffset();
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Rows, hover help, painting

TEST (SnapshotsTab, RowsFollowTheSnapshotsWithTheAddRowLast)
{
    // A fresh tab lists only the arrangement snapshot and the empty add row.
    SnapshotsTabFixture f;
    auto& list = f.list();
    ASSERT_EQ (list.getNumItems(), 2);
    EXPECT_EQ (list.getItemText (0), "Back to Arrangement");
    EXPECT_EQ (list.getItemText (1), "");
    // The arrangement row can be selected but not renamed. The add row can be neither.
    EXPECT_TRUE (f.renderer().canSelectItem (0));
    EXPECT_FALSE (f.renderer().canSelectItem (1));
    EXPECT_FALSE (f.renderer().canEditItem (0));
    EXPECT_FALSE (f.renderer().canEditItem (1));

    // Two adds give four rows. Item ids are 1-based row numbers, and the newest snapshot (row 2)
    // is selected.
    addSnapshot (f);
    addSnapshot (f);
    ASSERT_EQ (list.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list.getItemId (i), i + 1);
    EXPECT_EQ (list.getItemText (1), "Snapshot 1");
    EXPECT_EQ (list.getItemText (2), "Snapshot 2");
    EXPECT_EQ (list.getItemText (3), "");
    EXPECT_EQ (list.getSelectedIndex(), 2);
    // Only real snapshots after the arrangement can be renamed.
    EXPECT_TRUE (f.renderer().canEditItem (1));
    EXPECT_TRUE (f.renderer().canEditItem (2));
    EXPECT_FALSE (f.renderer().canEditItem (3));
    EXPECT_FALSE (f.renderer().canSelectItem (3));
}

TEST (SnapshotsTab, HoverTextsByPlaceAndLeavingHidesThem)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    // Hover points near the right edge are measured from the list's width.
    const float right = (float) f.list().getWidth();

    struct Case
    {
        int row;
        float x;
        juce::String text;
        int mark;
    };
    // On snapshot rows the delete mark covers at least the last 14 px and not 16 px. On the add
    // row the whole width shows the add text and mark 2. Row 0 has no mark at any x.
    const Case cases[] = {
        { 2, 60.0f, "Click to create snapshot from the current selection.", 2 },
        { 2, right - 5.0f, "Click to create snapshot from the current selection.", 2 },
        { 1, right - 14.0f, "Click to delete snapshot", 1 },
        { 1, right - 16.0f, "Click to load snapshot, double-click to rename, drag to assign to midi note.", -1 },
        { 1, 10.0f, "Click to load snapshot, double-click to rename, drag to assign to midi note.", -1 },
        { 0, 60.0f, "Click to load main arrangement, drag to assign to midi note.", -1 },
        { 0, right - 5.0f, "Click to load main arrangement, drag to assign to midi note.", -1 },
    };
    for (const auto& c : cases)
    {
        // Both row and x go into the trace, since several cases share a row.
        SCOPED_TRACE (c.row);
        SCOPED_TRACE (c.x);
        sendMouseMove (f.pageOf (c.row), f.rowPoint (c.row, c.x));
        EXPECT_EQ (f.parent.info.text, c.text);
        EXPECT_EQ (f.renderer().getHoveredMark(), c.mark);
    }

    // Leaving the list clears both the help text and the hovered mark.
    sendMouseExit (f.pageOf (0), { 60.0f, 200.0f });
    EXPECT_EQ (f.parent.info.text, "");
    EXPECT_EQ (f.renderer().getHoveredMark(), -1);
}

TEST (SnapshotsTab, RowPaintingMarksAndNoteColumn)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f); // rows: arrangement, 1, 2 (selected), add row
    // Gives snapshot 1 note 61, so row 1 paints a note name and row 2 does not.
    f.snapshots.setMidiNoteForSnapshot (1, 61);
    const int w = f.list().getWidth();
    // Rows are 150/7 px tall. A mark's sample point is 11 px below the rounded row top and 11 px
    // in from the right. Example: row 1 top is round(21.43) = 21, so y is 32.
    auto markPixel = [&] (const juce::Image& image, int row) { return pixelAt (image, w - 11, juce::roundToInt (row * 150.0f / 7.0f) + 11); };
    auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Counts bright pixels, brightness above 0.85, which the selected row's note text uses.
        return countPixels (image, area, [] (juce::Colour p) { return p.getBrightness() > 0.85f; });
    };

    auto image = paintToImage (f.list());
    EXPECT_EQ (markPixel (image, 1), idleMark) << describe (markPixel (image, 1));
    EXPECT_EQ (markPixel (image, 3), idleMark) << describe (markPixel (image, 3)); // the plus
    // The plus's upright is sampled 3 px above the mark centre, at the idle colour.
    EXPECT_EQ (pixelAt (image, w - 11, juce::roundToInt (3 * 150.0f / 7.0f) + 8), idleMark); // its upright
    // At row 0 the mark position matches a pixel 29 px to its left, so no mark is drawn there.
    EXPECT_EQ (pixelAt (image, w - 11, 8), pixelAt (image, w - 40, 8)); // row 0: no mark
    // The selected row's mark takes the active colour without being hovered.
    EXPECT_EQ (markPixel (image, 2), activeMark) << describe (markPixel (image, 2)); // selected, not on its mark
    // The note name sits in the box left of the mark; row 2 has no note.
    const int row1Top = juce::roundToInt (150.0f / 7.0f), row2Top = juce::roundToInt (2 * 150.0f / 7.0f);
    // Dark text on the plain row 1, and no white text on the selected row 2, which has no note.
    EXPECT_GT (countPixels (image, { w - 65, row1Top + 3, 45, 15 }, [] (juce::Colour p) { return p.getBrightness() < 0.45f; }), 0);
    EXPECT_EQ (inkIn (image, { w - 65, row2Top + 3, 45, 15 }), 0);
    // Once the selected snapshot has a note, bright text appears in its note box.
    f.snapshots.setMidiNoteForSnapshot (2, 63);
    EXPECT_GT (inkIn (paintToImage (f.list()), { w - 65, row2Top + 3, 45, 15 }), 0);

    // Hovering the selected row's mark switches it from the active colour to the hovered colour.
    sendMouseMove (f.pageOf (2), f.markPoint (2));
    image = paintToImage (f.list());
    EXPECT_EQ (markPixel (image, 2), hoveredMark) << describe (markPixel (image, 2));
}

// ---------------------------------------------------------------------------------------------
// Add

TEST (SnapshotsTab, AddMakesAPlainMixerFromUnboundCopiesAndUndoRedoSwapIt)
{
    SnapshotsTabFixture f;
    FakeVoiceAnalysis fake;
    fake.addMarks (0, 88200, 200, [] (int) { return 60.0f; });

    // A melody with its controller and a harmony voice of a region, both selected.
    auto* melody = TestHarmonyVoice::steady (fake);
    melody->setHarmonizationManager (&f.harmony);
    auto* controller = new RecordingHarmonyMainController();
    controller->setMelodySource (melody, false);
    f.harmony.addMainController (controller);
    RecordingSubController region;
    auto* harmonyVoice = TestHarmonyVoice::steady (fake);
    harmonyVoice->setHarmonizationManager (&f.harmony);
    region.addVoice (harmonyVoice);
    auto* arrangement = f.mixers.getMixer (0);
    // Melody on track 0 and harmony voice on track 2. The copies must keep these tracks in the new
    // mixer.
    arrangement->addSourceToTrack (melody, 0, false, true);
    arrangement->addSourceToTrack (harmonyVoice, 2, false, true);
    f.clipboard.addToSelection (melody);
    f.clipboard.addToSelection (harmonyVoice);
    // Recorded so the test can show that the controller made for the melody's copy is removed
    // again.
    const int controllersBefore = f.harmony.getNumMainControllers();

    f.click (f.addRow());
    // One click makes one copier call and one undo transaction named "add snapshot" holding one
    // action.
    EXPECT_EQ (f.copier.calls, 1);
    EXPECT_EQ (f.undo.getUndoDescription(), "add snapshot");
    EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), 1);
    ASSERT_EQ (f.mixers.getNumMixers(), 2);
    auto* mixer = f.mixers.getMixer (1);
    // The new mixer has a fixed colour, no time editing and multi-track output. Each of its first
    // four tracks uses voiceColourOf.
    EXPECT_EQ (mixer->getDefaultColour(), juce::Colour (158, 209, 165));
    EXPECT_FALSE (mixer->isTimeEditable());
    EXPECT_TRUE (mixer->isMultiTrackOutputEnabled());
    EXPECT_GE (mixer->getNumTracks(), 4);
    EXPECT_TRUE (mixer->isTrackActive (0));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (mixer->getTrackColour (t), voiceColourOf (t));

    // The copies: in the new mixer on their tracks from time 0, listed by the clipboard, bound
    // to nothing, and the controller made for the melody's copy gone again.
    ASSERT_EQ (mixer->getNumSources(), 2);
    ASSERT_EQ (f.clipboard.getNumCopiedSources(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* copy = dynamic_cast<CtvrJHarmonizerBaseObj*> (f.clipboard.getCopiedSource (i));
        ASSERT_NE (copy, nullptr);
        EXPECT_GE (mixer->getTrackOfSource (f.clipboard.getCopiedSource (i)), 0);
        EXPECT_EQ (copy->getMainController(), nullptr);
        EXPECT_EQ (copy->getSubController(), nullptr);
        // The copies are new objects, not the selected originals.
        EXPECT_NE (copy, static_cast<CtvrJHarmonizerBaseObj*> (melody));
    }
    EXPECT_EQ (mixer->getTrackOfSource (f.clipboard.getCopiedSource (0)), 0);
    EXPECT_EQ (mixer->getTrackOfSource (f.clipboard.getCopiedSource (1)), 2);
    EXPECT_NEAR (f.clipboard.getCopiedSource (0)->getPlaybackOffset(), 0.0, 1e-9);
    // The originals stay bound as before: the region still holds one voice, and the melody keeps
    // its controller.
    EXPECT_EQ (region.getNumVoices(), 1);
    EXPECT_EQ (f.harmony.getNumMainControllers(), controllersBefore);
    EXPECT_EQ (melody->getMainController(), controller);

    // The snapshot count, the selected snapshot, the list selection and the current mixer all move
    // to the new snapshot together.
    ASSERT_EQ (f.snapshots.getNumSnapshots(), 2);
    EXPECT_EQ (f.snapshots.getSnapshot (1)->getName(), "Snapshot 1");
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (f.list().getSelectedIndex(), 1);
    EXPECT_EQ (f.mixers.getCurrentMixerIndex(), 1);

    // Undo takes away the snapshot and its mixer and selects the arrangement again, in both the
    // model and the list.
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.snapshots.getNumSnapshots(), 1);
    EXPECT_EQ (f.mixers.getNumMixers(), 1);
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 0);
    EXPECT_EQ (f.list().getNumItems(), 2);
    EXPECT_EQ (f.list().getSelectedIndex(), 0);

    ASSERT_TRUE (f.undo.redo());
    EXPECT_EQ (f.mixers.getNumMixers(), 2);
    // Redo puts back the same mixer object, not a rebuilt one.
    EXPECT_EQ (f.mixers.getMixer (1), mixer);
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 1);
    // Empties the stack-held region before it is destroyed at the end of the test.
    region.removeAllVoices();
}

TEST (SnapshotsTab, TheAddRowActsOnlyOnAClickWithSomethingCopied)
{
    SnapshotsTabFixture f;
    // In a fresh fixture, row 1 is the add row.
    const auto down = f.rowPoint (1);

    // Nothing selected: nothing copied, no transaction, the row not selected either.
    f.click (1);
    EXPECT_EQ (f.copier.calls, 1);
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_EQ (f.snapshots.getNumSnapshots(), 1);
    EXPECT_EQ (f.list().getSelectedIndex(), 0);

    // A drag over the add row starts nothing and its release adds nothing.
    f.selectNewVoice();
    sendMouseDown (f.pageOf (1), down);
    // The renderer refuses to start a drag from the add row.
    EXPECT_FALSE (f.renderer().itemMouseDrag (makeMouseEvent (f.pageOf (1), down + juce::Point<float> (20.0f, 0.0f), {}, 1, down, true), 1));
    sendMouseDrag (f.pageOf (1), down, down + juce::Point<float> (20.0f, 0.0f));
    EXPECT_FALSE (f.tab.isDragAndDropActive());
    // A release 20 px from the press adds nothing, even with a voice now selected.
    sendMouseUp (f.pageOf (1), down, down + juce::Point<float> (20.0f, 0.0f));
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_EQ (f.snapshots.getNumSnapshots(), 1);
    EXPECT_EQ (f.mixers.getNumMixers(), 1);
}

TEST (SnapshotsTab, UndoneAddFreedWithItsHistoryLeavesTheClipboardNoFreedVoice)
{
    SnapshotsTabFixture f;
    // A history of its own, so that the test can let it go.
    auto history = std::make_unique<juce::UndoManager> (30000, 30);
    f.selectNewVoice();
    f.clipboard.copySelection();
    history->beginNewTransaction ("add snapshot");
    history->perform (new AddSnapshotAction (&f.snapshots, &f.clipboard, &f.mixers, &f.harmony));
    ASSERT_EQ (f.clipboard.getNumCopiedSources(), 1);
    // The weak reference turns null once the copy object is deleted.
    juce::WeakReference<CtvrJMovableStretchableAudioFormatReaderSource> copy (f.clipboard.getCopiedSource (0));

    // The undo removes the snapshot and its mixer, while the action keeps them.
    ASSERT_TRUE (history->undo());
    history->beginNewTransaction ("rename snapshot");
    history->perform (new RenameSnapshotAction (&f.snapshots, 0, "Main"));
    EXPECT_NE (copy.get(), nullptr); // the undone add is only set aside

    // The add action goes with the history, and its mixer and copy with it.
    history.reset();
    EXPECT_EQ (copy.get(), nullptr);
    EXPECT_EQ (f.mixers.getNumMixers(), 1);
    // The clipboard no longer lists the freed copy. Pasting adds nothing, and the arrangement
    // keeps its one source.
    EXPECT_FALSE (f.clipboard.hasCopiedSources());
    EXPECT_TRUE (f.clipboard.pasteAt (0.0, -1, f.mixers.getMixer (0)).isEmpty());
    EXPECT_EQ (f.mixers.getMixer (0)->getNumSources(), 1);
}

// ---------------------------------------------------------------------------------------------
// Remove

TEST (SnapshotsTab, RemoveByTheMarkAndUndoBringsBackSnapshotMixerSelectionAndNote)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    // Three adds give snapshots 0 to 3.
    addSnapshot (f);
    f.snapshots.setSnapshotName (2, "Chorus");
    f.snapshots.setMidiNoteForSnapshot (2, 62);
    f.snapshots.setMidiNoteForSnapshot (3, 64);
    f.snapshots.selectSnapshot (3);
    auto* mixer2 = f.mixers.getMixer (2);
    // Clears the adds from the history, so the remove is the only undo step.
    f.undo.clearUndoHistory();

    // Clicking row 2's mark removes snapshot 2, named "Chorus".
    f.clickMark (2);
    EXPECT_EQ (f.undo.getUndoDescription(), "remove snapshot");
    ASSERT_EQ (f.snapshots.getNumSnapshots(), 3);
    EXPECT_EQ (f.mixers.getNumMixers(), 3);
    // Its mixer leaves the manager, but the object is not checked as freed: undo brings the same
    // pointer back.
    EXPECT_EQ (f.mixers.indexOfMixer (mixer2), -1);
    // Note 62 now maps to nothing. Note 64 follows its snapshot from index 3 down to index 2.
    EXPECT_EQ (f.snapshots.getSnapshotForNote (62), nullptr);
    EXPECT_EQ (f.snapshots.getSnapshotForNote (64), f.snapshots.getSnapshot (2));
    // The selection moves from 3 to 2, so it stays on the same snapshot.
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 2);
    EXPECT_EQ (f.list().getNumItems(), 4);

    // Undo restores the name, the same mixer object at index 2, the selection 3 and both notes.
    ASSERT_TRUE (f.undo.undo());
    ASSERT_EQ (f.snapshots.getNumSnapshots(), 4);
    EXPECT_EQ (f.snapshots.getSnapshot (2)->getName(), "Chorus");
    EXPECT_EQ (f.mixers.getMixer (2), mixer2);
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 3);
    EXPECT_EQ (f.list().getSelectedIndex(), 3);
    EXPECT_EQ (f.snapshots.getSnapshot (2)->getMidiNote(), 62);
    EXPECT_EQ (f.snapshots.getSnapshot (3)->getMidiNote(), 64);
    EXPECT_EQ (f.list().getItemText (2), "Chorus");

    // The click on a row away from its mark only loads it; row 0 has no mark to click.
    f.click (1);
    EXPECT_EQ (f.undo.getUndoDescription(), "select snapshot");
    // Clicking where row 0's mark would be loads the arrangement (index 0) and removes nothing.
    f.clickMark (0);
    EXPECT_EQ (f.snapshots.getNumSnapshots(), 4);
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 0);
}

TEST (SnapshotsTab, AddAndRemoveActionsDestroyedPerformedOrUndoneFreeTheirMixerOnce)
{
    // Sanitizer build: a leak or a second delete of the mixer fails here.
    for (const bool undone : { false, true })
    {
        SCOPED_TRACE (undone);
        SnapshotsTabFixture f;
        f.selectNewVoice();
        f.clipboard.copySelection();
        {
            // The add lives in an inner scope, so its destructor runs at the closing brace.
            AddSnapshotAction add (&f.snapshots, &f.clipboard, &f.mixers, &f.harmony);
            add.perform();
            // Once performed, the mixer belongs to the manager. After undo the action owns it and
            // frees it on destruction, leaving one mixer.
            EXPECT_FALSE (add.ownsTheMixer());
            if (undone)
            {
                add.undo();
                EXPECT_TRUE (add.ownsTheMixer());
                EXPECT_EQ (f.mixers.getNumMixers(), 1);
            }
        }
        EXPECT_EQ (f.mixers.getNumMixers(), undone ? 1 : 2);

        if (! undone)
        {
            // Snapshot 1 is selected and playing: the player must leave its mixer before the
            // action deletes it.
            RemoveSnapshotAction remove (&f.snapshots, 1, &f.mixers);
            remove.perform();
            EXPECT_FALSE (remove.isMixerInManager());
            EXPECT_EQ (f.mixers.getNumMixers(), 1);
            EXPECT_EQ (f.processor.getTransport().getSource(), f.mixers.getMixer (0));
        }
        else
        {
            // The undone case adds a fresh snapshot 1. Removing it and undoing returns the mixer
            // to the manager, so the action's destructor leaves it alone.
            addSnapshot (f);
            RemoveSnapshotAction remove (&f.snapshots, 1, &f.mixers);
            remove.perform();
            remove.undo();
            EXPECT_TRUE (remove.isMixerInManager());
        }
        EXPECT_EQ (f.mixers.getNumMixers(), undone ? 2 : 1);
    }
}

TEST (SnapshotsTab, RemovedSnapshotsVoicesLeaveTheClipboardWhenTheHistoryLetsGo)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    // The clipboard filled from snapshot 1's voices (the pasted copies themselves).
    auto* mixer1 = f.mixers.getMixer (1);
    ASSERT_EQ (mixer1->getNumSources(), 1);
    juce::Array<CtvrJMovableStretchableAudioFormatReaderSource*> voices;
    // The snapshot's one source is the pasted copy itself. The clipboard now lists that copy.
    voices.add (dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer1->getSource (0)));
    f.clipboard.setCopiedSources (voices);
    juce::WeakReference<CtvrJMovableStretchableAudioFormatReaderSource> voice (voices[0]);

    // Removes snapshot 1 through its mark.
    f.clickMark (1);
    EXPECT_EQ (f.undo.getUndoDescription(), "remove snapshot");
    EXPECT_NE (voice.get(), nullptr); // kept by the action while it can be undone

    // Undo, redo, then drop the history: the performed remove deletes the mixer and its voice.
    ASSERT_TRUE (f.undo.undo());
    ASSERT_TRUE (f.undo.redo());
    // Clearing the history destroys the performed remove, which frees the mixer and the voice. The
    // clipboard must drop the voice from its list as well.
    f.undo.clearUndoHistory();
    EXPECT_EQ (voice.get(), nullptr);
    EXPECT_FALSE (f.clipboard.hasCopiedSources());
    // Checks that whatever the clipboard still lists lives in the arrangement mixer. The sanitizer
    // build watches this read.
    EXPECT_TRUE (clipboardListsOnlyLiveVoices (f.clipboard, { f.mixers.getMixer (0) }));
    EXPECT_TRUE (f.clipboard.pasteAt (0.0, -1, f.mixers.getMixer (0)).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Rename, select

TEST (SnapshotsTab, RenameAndSelectAreOneUndoStepEach)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    f.undo.clearUndoHistory();

    // Renaming goes through the list's edit callback as one "rename snapshot" step. Undo brings
    // back both the list text and the model name.
    f.tab.itemTextEdited (1, "Verse");
    EXPECT_EQ (f.undo.getUndoDescription(), "rename snapshot");
    EXPECT_EQ (f.list().getItemText (1), "Verse");
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.list().getItemText (1), "Snapshot 1");
    EXPECT_EQ (f.snapshots.getSnapshot (1)->getName(), "Snapshot 1");

    // Selected: 2. A click on row 1 loads it; undo goes back to 2.
    f.click (1);
    EXPECT_EQ (f.undo.getUndoDescription(), "select snapshot");
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (f.mixers.getCurrentMixerIndex(), 1);
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 2);
    EXPECT_EQ (f.list().getSelectedIndex(), 2);

    // A selection of -1 records nothing.
    f.undo.clearUndoHistory();
    // Clearing the list's selection records no step and keeps snapshot 2 selected.
    f.list().setSelectedIndex (-1, true);
    EXPECT_FALSE (f.undo.canUndo());
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 2);

    // A key with a snapshot loads it the same way; one without does nothing.
    f.snapshots.setMidiNoteForSnapshot (1, 62);
    f.undo.clearUndoHistory();
    auto& keyboard = f.tab.getKeyboard();
    sendClick (*keyboard.getKey (0), { 5.0f, 40.0f });
    EXPECT_FALSE (f.undo.canUndo());
    sendClick (*keyboard.getKey (2), { 5.0f, 40.0f });
    EXPECT_EQ (f.undo.getUndoDescription(), "select snapshot");
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 1);
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.snapshots.getSelectedSnapshotIndex(), 2);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

TEST (SnapshotsKeyboard, AssignByDropAndUndoRestoresTheMappingAndHoverTexts)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    f.snapshots.setSnapshotName (2, "Bridge");
    f.snapshots.setMidiNoteForSnapshot (1, 64);
    f.undo.clearUndoHistory();
    auto& keyboard = f.tab.getKeyboard();
    auto* key = keyboard.getKey (4); // E3, note 64

    // While a row is dragged over a key, the key shows the drag-over state and help naming the
    // snapshot and note. Leaving clears both.
    key->itemDragEnter (dragOf (f, 2));
    EXPECT_EQ (f.parent.info.text, "Assign 'Bridge' to midi note E3");
    EXPECT_TRUE (key->isDragOver());
    key->itemDragExit (dragOf (f, 2));
    EXPECT_EQ (f.parent.info.text, "");
    EXPECT_FALSE (key->isDragOver());

    // The drop is one "assign midi note" step. It gives note 64 to snapshot 2 and takes it from
    // snapshot 1.
    dropRowOnKey (f, 2, 4);
    EXPECT_FALSE (key->isDragOver());
    EXPECT_EQ (f.undo.getUndoDescription(), "assign midi note");
    EXPECT_EQ (f.snapshots.getSnapshot (2)->getMidiNote(), 64);
    EXPECT_EQ (f.snapshots.getSnapshot (1)->getMidiNote(), -1); // a note recalls one snapshot
    EXPECT_EQ (f.list().getItemText (2), "Bridge");

    // Hovering a mapped key names the snapshot it loads.
    sendMouseEnter (*key, { 5.0f, 40.0f });
    EXPECT_EQ (f.parent.info.text, "Click to load 'Bridge' in the editor.");
    sendMouseExit (*key, { 5.0f, 80.0f });
    EXPECT_EQ (f.parent.info.text, "");

    // Undo restores both sides of the mapping.
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.snapshots.getSnapshot (2)->getMidiNote(), -1);
    EXPECT_EQ (f.snapshots.getSnapshot (1)->getMidiNote(), 64);

    // The arrangement row assigns the arrangement.
    dropRowOnKey (f, 0, 0);
    EXPECT_EQ (f.snapshots.getSnapshotForNote (60), f.snapshots.getSnapshot (0));
}

TEST (SnapshotsKeyboard, GeometryOctavesAndTabLayout)
{
    SnapshotsTabFixture f;
    auto& keyboard = f.tab.getKeyboard();
    EXPECT_EQ (f.list().getBounds(), juce::Rectangle<int> (217, 20, 151, 176));
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (401, 20, 362, 151));

    int white = 0;
    // White key n starts at 13 + 16n and is 16 × 61. A black key starts 6 px left of the next
    // white key's edge and is 13 × 33. Example: key 1 (C#) comes after one white key, so x is 23.
    for (int i = 0; i < Keyboard::numKeys; ++i)
    {
        auto* key = keyboard.getKey (i);
        if (key->isBlackKey())
        {
            EXPECT_EQ (key->getBounds(), juce::Rectangle<int> (13 + 16 * white - 6, 68, 13, 33)) << i;
            // Over the white keys it overlaps.
            EXPECT_GT (keyboard.getIndexOfChildComponent (key), keyboard.getIndexOfChildComponent (keyboard.getKey (i - 1)));
        }
        else
            EXPECT_EQ (key->getBounds(), juce::Rectangle<int> (13 + 16 * white++, 68, 16, 61)) << i;
    }
    // 21 white keys make three octaves of seven.
    EXPECT_EQ (white, 21);
    EXPECT_EQ (keyboard.getOctaveUpButton().getBounds(), juce::Rectangle<int> (340, 132, 21, 19));
    EXPECT_EQ (keyboard.getOctaveDownButton().getBounds(), juce::Rectangle<int> (313, 132, 21, 19));
    EXPECT_EQ (keyboard.getOctaveLabel().getBounds(), juce::Rectangle<int> (181, 132, 128, 19));
    EXPECT_EQ (keyboard.getOctaveLabel().getText(), "Octave: C3");
    // The lowest key starts at note 60, which is shown as C3.
    EXPECT_EQ (keyboard.getKey (0)->getMidiNote(), 60);

    // Five clicks down from 60 would reach 0, but the lowest note stops at 24 (C0). The last two
    // clicks change nothing.
    for (int i = 0; i < 5; ++i)
        keyboard.getOctaveDownButton().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (keyboard.getLowestNote(), 24);
    EXPECT_EQ (keyboard.getOctaveLabel().getText(), "Octave: C0");

    // Seven clicks up from 24 would reach 108, but the lowest note stops at 96. Key 35 then plays
    // 96 + 35 = 131.
    for (int i = 0; i < 7; ++i)
        keyboard.getOctaveUpButton().triggerClick();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (keyboard.getLowestNote(), 96);
    EXPECT_EQ (keyboard.getOctaveLabel().getText(), "Octave: C6");
    EXPECT_EQ (keyboard.getKey (35)->getMidiNote(), 131); // above any MIDI note, still assignable

    struct Name { int note; const char* text; };
    // Names use octave = note / 12 - 2. Example: 127 gives 10 - 2 = 8, and 127 % 12 = 7 gives G,
    // so G8.
    for (auto [note, text] : { Name { 60, "C3" }, Name { 61, "C#3" }, Name { 24, "C0" }, Name { 35, "B0" }, Name { 127, "G8" } })
        EXPECT_EQ (Keyboard::getNoteName (note), text);
}

TEST (SnapshotsKeyboard, KeyColoursMappedAndWhileDraggedOver)
{
    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    f.snapshots.setMidiNoteForSnapshot (1, 62); // white D3
    f.snapshots.setMidiNoteForSnapshot (2, 61); // black C#3
    auto& keyboard = f.tab.getKeyboard();

    struct Case
    {
        int key;
        bool over;
        juce::Colour expected;
        juce::Point<int> at;
    };
    // Each key is painted mapped and plain, with and without a drag over it. White keys are
    // sampled at (8, 20) and black keys at (6, 18).
    const Case cases[] = {
        { 2, false, { 255, 203, 42 }, { 8, 20 } },  // mapped white
        { 0, false, { 255, 255, 255 }, { 8, 20 } }, // plain white
        { 2, true, { 182, 145, 30 }, { 8, 20 } },
        { 0, true, { 182, 182, 182 }, { 8, 20 } },
        { 1, false, { 70, 58, 0 }, { 6, 18 } },     // mapped black, below its gradient
        { 3, false, { 56, 56, 56 }, { 6, 18 } },
        { 1, true, { 122, 114, 72 }, { 6, 18 } },
        { 3, true, { 112, 112, 112 }, { 6, 18 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        SCOPED_TRACE (c.over);
        auto* key = keyboard.getKey (c.key);
        // The drag-over state is entered only for the case and left afterwards, so it does not
        // colour the next case.
        if (c.over)
            key->itemDragEnter (dragOf (f, 1));
        const auto image = paintToImage (*key);
        // A tolerance of 1 per channel allows for gradient rounding.
        EXPECT_TRUE (coloursNear (pixelAt (image, c.at.x, c.at.y), c.expected, 1)) << describe (pixelAt (image, c.at.x, c.at.y));
        if (c.over)
            key->itemDragExit (dragOf (f, 1));
    }

    // The index: black on a mapped white key, white on a mapped black one.
    const auto whiteKey = paintToImage (*keyboard.getKey (2));
    // Samples a strip from 15 to 5 px above each key's bottom edge. The keys are 61 and 33 px
    // tall.
    EXPECT_GT (countPixels (whiteKey, { 0, 61 - 15, 16, 10 }, [] (juce::Colour p) { return p.getBrightness() < 0.3f; }), 0);
    const auto blackKey = paintToImage (*keyboard.getKey (1));
    EXPECT_GT (countPixels (blackKey, { 0, 33 - 15, 13, 10 }, [] (juce::Colour p) { return p.getBrightness() > 0.7f; }), 0);
}

// ---------------------------------------------------------------------------------------------
// End to end

TEST (SnapshotsTab, AKeyAssignedHereTriggersItsSnapshotThroughProcessBlock)
{
    SnapshotsTabFixture f;
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    f.processor.setRateAndBufferSizeDetails (rate, block);
    f.processor.prepareToPlay (rate, block);
    f.processor.setFollowHost (0);
    addSnapshot (f);
    // Goes back to the arrangement, so a change to mixer 1 can only come from the note.
    f.click (0); // back to the arrangement
    ASSERT_EQ (f.mixers.getCurrentMixerIndex(), 0);

    dropRowOnKey (f, 1, 0); // note 60
    ASSERT_EQ (f.snapshots.getSnapshotForNote (60), f.snapshots.getSnapshot (1));

    // Turns on MIDI trigger mode, so incoming notes recall their snapshots.
    f.processor.setMidiTriggerMode (1);
    juce::AudioBuffer<float> buffer (10, block);
    juce::MidiBuffer midi;
    // A note-on for 60 at sample 10 of the block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    f.processor.processBlock (buffer, midi);
    // processBlock switches the current mixer and the transport source during the call itself.
    EXPECT_EQ (f.mixers.getCurrentMixerIndex(), 1);
    EXPECT_EQ (f.processor.getTransport().getSource(), f.mixers.getMixer (1));

    // The list selection follows later through the message loop, so the test runs the loop until
    // row 1 is selected, bounded by 20000.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.list().getSelectedIndex() == 1; }, 20000));
    f.processor.releaseResources();
}
