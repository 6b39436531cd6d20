// The Snapshots tab in a real window (Xvfb): a row dragged onto a key with the mouse, and the
// captured picture of the tab with three snapshots, two of them on keys.
#include "support/editor/SnapshotsTabFixture.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
void addSnapshot (SnapshotsTabFixture& f)
{
    f.selectNewVoice();
    f.click (f.addRow());
}

// A point of a component in the window's content (the fixture's parent).
juce::Point<float> at (SnapshotsTabFixture& f, juce::Component& c, juce::Point<int> local)
{
    return f.parent.getLocalPoint (&c, local).toFloat();
}
} // namespace

TEST (SnapshotsWindow, ARowDraggedOntoAKeyAssignsItAndTheTabLooksRight)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    addSnapshot (f);
    f.undo.clearUndoHistory();
    TestWindow window (f.parent);
    auto& keyboard = f.tab.getKeyboard();

    // Row 2 onto the key of E3 (key 4), through JUCE's own drag and drop.
    auto& page = f.pageOf (2);
    const auto start = at (f, page, f.rowPoint (2).toInt());
    const auto target = at (f, *keyboard.getKey (4), { 8, 45 });
    window.moveMouse (start);
    window.pressMouse (start);
    for (int step = 1; step <= 12; ++step)
    {
        window.dragMouse (start + (target - start) * ((float) step / 12.0f));
        drainPostedMessages();
    }
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.tab.isDragAndDropActive(); }, 20000));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return keyboard.getKey (4)->isDragOver(); }, 20000));
    window.releaseMouse (target);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.undo.canUndo(); }, 20000));
    EXPECT_EQ (f.undo.getUndoDescription(), "assign midi note");
    EXPECT_EQ (f.undo.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (f.snapshots.getSnapshot (2)->getMidiNote(), 64);
    EXPECT_FALSE (keyboard.getKey (4)->isDragOver());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! f.tab.isDragAndDropActive(); }, 20000));
    // The drag image leaves the window after the drop.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.parent.getNumChildComponents() == 1 && f.tab.getNumChildComponents() == 2; }, 20000));

    // A second mapped key, a black one, then the picture with the mouse away from the list.
    f.snapshots.setMidiNoteForSnapshot (3, 61);
    window.leaveWindow();
    drainPostedMessages();
    const auto image = window.capture();
    const auto file = writeScreenshot (image, "snapshots-tab");
    EXPECT_TRUE (file.existsAsFile());

    // The mapped white key's body, away from its digit and its top shadow.
    const auto body = f.parent.getLocalPoint (keyboard.getKey (4), juce::Point<int> (8, 25));
    EXPECT_EQ (pixelAt (image, body.x, body.y), juce::Colour (255, 203, 42)) << describe (pixelAt (image, body.x, body.y));
    // A plain white key beside it.
    const auto plain = f.parent.getLocalPoint (keyboard.getKey (5), juce::Point<int> (3, 50));
    EXPECT_EQ (pixelAt (image, plain.x, plain.y), juce::Colours::white) << describe (pixelAt (image, plain.x, plain.y));
    // The add row's plus, neither hovered nor selected.
    const auto plus = f.parent.getLocalPoint (&page, juce::Point<int> (page.getWidth() - 11,
                                                                      juce::roundToInt (4 * 150.0f / 7.0f) + 11));
    EXPECT_EQ (pixelAt (image, plus.x, plus.y), juce::Colour (66, 67, 75)) << describe (pixelAt (image, plus.x, plus.y));
}

TEST (SnapshotsWindow, RenamingByDoubleClickRefillsTheListFromInsideTheEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    SnapshotsTabFixture f;
    addSnapshot (f);
    addSnapshot (f);
    f.undo.clearUndoHistory();
    TestWindow window (f.parent);

    const auto row = at (f, f.pageOf (1), f.rowPoint (1).toInt());
    window.moveMouse (row);
    bool opened = false;
    for (int attempt = 0; attempt < 6 && ! opened; ++attempt)
    {
        window.click (row);
        opened = f.list().getItemEditor() != nullptr && f.list().getItemEditor()->isEditing();
    }
    ASSERT_TRUE (opened);
    auto& field = f.list().getItemEditor()->getTextField();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); }, 20000));
    EXPECT_EQ (field.getText(), "Snapshot 1");

    field.setText ("Verse", false);
    auto* peer = field.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return f.list().isNotEditing(); }, 20000));
    drainPostedMessages();

    EXPECT_EQ (f.undo.getUndoDescription(), "rename snapshot");
    EXPECT_EQ (f.snapshots.getSnapshot (1)->getName(), "Verse");
    EXPECT_EQ (f.list().getItemText (1), "Verse");
    EXPECT_EQ (f.list().getSelectedIndex(), 1);
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.list().getItemText (1), "Snapshot 1");
}
