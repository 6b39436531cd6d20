// The canvas's display tracks and selection: the rubber band, select-all, the last track's
// objects, pruning a selection whose objects went away, and dropping stale tracks.
#include "TimelineTestFixtures.h"

#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace testsupport;
using namespace timelinetest;
using juce::Rectangle;

namespace
{
using MainDisplaySelection = CanvasFixture;

// Copies the selection's item array into a vector, so whole selections can be compared in order
// with EXPECT_EQ.
std::vector<CtvrJAudioDisplayObject*> selected (CtvrJMainDisplay& d)
{
    const auto& items = d.getSelection().getItemArray();
    return { items.begin(), items.end() };
}
} // namespace

TEST_F (MainDisplaySelection, RubberBandCatchesWhatItTouches)
{
    // Keeps synthetic mouse and modifier state scoped to this test, so it cannot leak into other
    // tests.
    ScopedInputState input;
    auto* track = display.addDisplayTrack (voiceA);
    // A 50×20 object at (100, 100) covers pixels 100..149 across and 100..119 down, so 150 and 120
    // are the first pixels outside it.
    auto* object = display.addObject (track, { 100, 100, 50, 20 });   // pixels 100..149, 100..119

    struct Case
    {
        const char* name;
        juce::Point<float> from, to;
        bool caught;
    };
    // Each case starts a new band without ctrl, so it replaces the previous selection. The first
    // case drags up and to the left, so a band drawn backwards must still catch the object.
    const Case cases[] = {
        { "its last pixel, corner to corner", { 160.0f, 130.0f }, { 149.0f, 119.0f }, true },
        { "its first pixel", { 90.0f, 90.0f }, { 101.0f, 101.0f }, true },
        { "one pixel right of it", { 150.0f, 90.0f }, { 170.0f, 130.0f }, false },
        { "one pixel below it", { 90.0f, 120.0f }, { 170.0f, 130.0f }, false },
        { "around it", { 50.0f, 50.0f }, { 300.0f, 300.0f }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sendMouseDown (display, c.from);
        sendMouseDrag (display, c.from, c.to);
        // The selection updates during the drag itself, and the object's own selected flag must
        // agree with the selection set.
        EXPECT_EQ (display.getSelection().isSelected (object), c.caught);
        EXPECT_EQ (object->isSelected(), c.caught);
        sendMouseUp (display, c.from, c.to);
        EXPECT_EQ (display.getSelection().isSelected (object), c.caught) << "the release keeps it";
    }
    // The last lasso area is the final band normalised to (50, 50) with size 250×250, kept after
    // the mouse is released.
    EXPECT_EQ (display.getLastLassoArea(), Rectangle<int> (50, 50, 250, 250));
}

TEST_F (MainDisplaySelection, RubberBandIgnoresEmptyObjectsButNotHiddenOnes)
{
    ScopedInputState input;
    auto* track = display.addDisplayTrack (voiceA);
    // Objects with zero height or zero width are never caught by the band. A hidden object that
    // has a real size still is caught.
    auto* flat = display.addObject (track, { 300, 100, 20, 0 });
    auto* thin = display.addObject (track, { 340, 100, 0, 20 });
    auto* hidden = display.addObject (track, { 380, 100, 20, 20 });
    auto* shown = display.addObject (track, { 420, 100, 20, 20 });
    hidden->setVisible (false);

    sendMouseDown (display, { 250.0f, 50.0f });
    sendMouseDrag (display, { 250.0f, 50.0f }, { 500.0f, 200.0f });
    sendMouseUp (display, { 250.0f, 50.0f }, { 500.0f, 200.0f });
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { hidden, shown }));
    EXPECT_FALSE (flat->isSelected());
    EXPECT_FALSE (thin->isSelected());

    // A rubber band with ctrl combines with the selection: it toggles what it catches.
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // This band covers x 410..500, so it reaches only `shown` (420..439). Ctrl toggles `shown` off
    // and leaves `hidden` selected.
    sendMouseDown (display, { 410.0f, 50.0f }, ctrlLeft);
    sendMouseDrag (display, { 410.0f, 50.0f }, { 500.0f, 200.0f }, ctrlLeft);
    sendMouseUp (display, { 410.0f, 50.0f }, { 500.0f, 200.0f }, ctrlLeft);
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { hidden }));
}

TEST_F (MainDisplaySelection, SelectAllTakesTheVisibleObjectsOfTheActiveTrack)
{
    auto* trackA = display.addDisplayTrack (voiceA);
    auto* trackB = display.addDisplayTrack (voiceB);
    auto* a1 = display.addObject (trackA, { 0, 0, 10, 10 });
    auto* a2 = display.addObject (trackA, { 20, 0, 10, 10 });
    auto* b1 = display.addObject (trackB, { 0, 20, 10, 10 });
    auto* b2 = display.addObject (trackB, { 20, 20, 10, 10 });
    a2->setVisible (false);

    // Marking mixer track 0 active makes the first display track the one selectAll reads. settle()
    // lets that change take effect before selecting.
    mixer->setTrackActive (0, true);
    settle();
    display.selectAll();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { a1 })) << "hidden objects are left out";
    // The change notice is posted asynchronously, so the queue is drained before counting; exactly
    // one notice is expected per selectAll that selects something.
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (selectionChanges.count, 1);

    display.deselectAll();
    mixer->setTrackActive (1, true);
    display.selectAll();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { b1, b2 }));

    // An active track without a source: nothing, and no change message.
    display.deselectAll();
    // ensureTrack creates mixer track 2 without a voice, so no display track matches it.
    mixer->ensureTrack (2);
    mixer->setTrackActive (2, true);
    settle();
    display.selectAll();
    EXPECT_TRUE (selected (display).empty());
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (selectionChanges.count, 0);

    // A display track whose source left the mixer does not count as being on track 0.
    mixer->setTrackActive (0, true);
    // This voice was never added to the mixer, so its display track must not be matched to any
    // mixer track. While track 0 is active, only a1 is selected.
    auto* loose = new testsupport::TestVoice();
    auto* looseTrack = display.addDisplayTrack (loose);
    display.addObject (looseTrack, { 40, 0, 10, 10 });
    display.selectAll();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { a1 }));
    // The loose track's objects are removed while its voice still exists, and only then is the
    // voice deleted.
    display.removeTrackObjects (*looseTrack);
    delete loose;

    // Without a current mixer selectAll does nothing.
    display.deselectAll();
    // A mixer index of -1 leaves no current mixer.
    manager.setCurrentMixer (-1, false);
    display.selectAll();
    EXPECT_TRUE (selected (display).empty());
}

TEST_F (MainDisplaySelection, SelectLastTrackObjectsVisibleOrNot)
{
    auto* trackA = display.addDisplayTrack (voiceA);
    auto* a1 = display.addObject (trackA, { 0, 0, 10, 10 });
    // Uses the most recently added display track.
    display.selectLastTrackObjects();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { a1 }));

    auto* trackB = display.addDisplayTrack (voiceB);
    auto* b1 = display.addObject (trackB, { 0, 20, 10, 10 });
    auto* b2 = display.addObject (trackB, { 20, 20, 10, 10 });
    b1->setVisible (false);
    // Unlike selectAll, hidden objects are included here. Objects of earlier tracks are
    // deselected.
    display.selectLastTrackObjects();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { b1, b2 }));
    EXPECT_FALSE (a1->isSelected());

    // A display with no tracks still clears an existing selection, even one holding an object that
    // belongs to no track.
    TestMainDisplay empty (&undo, &manager);
    TestObject outsider (99, nullptr, nullptr);
    empty.getSelection().addToSelection (&outsider);
    empty.selectLastTrackObjects();
    EXPECT_EQ (empty.getSelection().getNumSelected(), 0) << "no track: the selection is only cleared";
}

TEST_F (MainDisplaySelection, PruneKeepsSurvivorsInReverseOrder)
{
    std::vector<int> log;
    auto* track = display.addDisplayTrack (voiceA);
    auto* a = display.addObject (track, { 0, 0, 10, 10 }, &log);
    auto* b = display.addObject (track, { 20, 0, 10, 10 }, &log);
    auto& set = display.getSelection();

    // Two survivors: reversed, announced once.
    set.addToSelection (a);
    set.addToSelection (b);
    settle();
    log.clear();
    // Pruning rebuilds the selection from its surviving objects in reverse order, so a, b becomes
    // b, a. The log shows each survivor selected again and never deselected, and a single change
    // notice is posted.
    display.pruneSelection();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { b, a }));
    EXPECT_TRUE (a->isSelected());
    EXPECT_TRUE (b->isSelected());
    EXPECT_EQ (log, (std::vector<int> { b->id, a->id })) << "survivors are selected again, never deselected";
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (selectionChanges.count, 1);

    // One survivor: nothing changes.
    set.selectOnly (a);
    settle();
    log.clear();
    display.pruneSelection();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { a }));
    EXPECT_TRUE (log.empty());
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (selectionChanges.count, 0);
}

TEST_F (MainDisplaySelection, PruneNeverTouchesAnObjectItsTrackDropped)
{
    std::vector<int> log;
    auto* track = display.addDisplayTrack (voiceA);
    auto* a = display.addObject (track, { 0, 0, 10, 10 }, &log);
    auto* dropped = display.addObject (track, { 20, 0, 10, 10 }, &log);
    auto* b = display.addObject (track, { 40, 0, 10, 10 }, &log);
    auto& set = display.getSelection();
    for (auto* o : { a, dropped, b })
        set.addToSelection (o);

    // Kept alive here, so that any call on it shows in the log.
    display.dropFromTrack (track, dropped);
    std::unique_ptr<TestObject> keep (dropped);
    settle();
    log.clear();
    display.pruneSelection();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { b, a }));
    // A touch would be logged as the id or its negative, so both are counted and the total must be
    // zero.
    EXPECT_EQ (std::count (log.begin(), log.end(), dropped->id) + std::count (log.begin(), log.end(), -dropped->id), 0);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (selectionChanges.count, 1);

    // Really deleted: the sanitizer build shows any touch as a use after free.
    auto* gone = display.addObject (track, { 60, 0, 10, 10 }, &log);
    set.addToSelection (gone);
    display.dropFromTrack (track, gone);
    delete gone;
    // Pruning reverses again: the b, a left by the last prune becomes a, b. The deleted `gone` is
    // dropped without ever being read.
    display.pruneSelection();
    EXPECT_EQ (selected (display), (std::vector<CtvrJAudioDisplayObject*> { a, b }));
}

TEST_F (MainDisplaySelection, RemovingTrackObjectsDeselectsThemFirst)
{
    auto* track = display.addDisplayTrack (voiceA);
    // Each object writes through diedSelected whether it was still selected when destroyed. The
    // flags start true so that only a real write of false passes.
    bool firstDiedSelected = true, secondDiedSelected = true;
    auto* a = display.addObject (track, { 0, 0, 10, 10 });
    auto* b = display.addObject (track, { 20, 0, 10, 10 });
    a->diedSelected = &firstDiedSelected;
    b->diedSelected = &secondDiedSelected;
    display.getSelection().addToSelection (a);
    display.getSelection().addToSelection (b);
    const int children = display.getNumChildComponents();

    display.removeTrackObjects (*track);
    EXPECT_FALSE (firstDiedSelected);
    EXPECT_FALSE (secondDiedSelected);
    EXPECT_TRUE (track->objects.isEmpty());
    // Each removed object was a child component of the display, so the child count drops by
    // exactly two.
    EXPECT_EQ (display.getNumChildComponents(), children - 2);
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
}

TEST_F (MainDisplaySelection, StaleTracksGoWithTheirObjects)
{
    auto* trackA = display.addDisplayTrack (voiceA);
    auto* trackB = display.addDisplayTrack (voiceB);
    // This source-less track must survive removeStaleTracks, which is why three tracks are counted
    // before the removal and two after.
    display.addDisplayTrack (nullptr);   // a track without a source is never stale
    display.addObject (trackA, { 0, 0, 10, 10 });
    auto* b1 = display.addObject (trackB, { 0, 20, 10, 10 });
    bool b1DiedSelected = true;
    b1->diedSelected = &b1DiedSelected;
    display.getSelection().addToSelection (b1);

    CtvrJMainDisplay::DisplayTrack* found = nullptr;
    // findTrack returns the track's index and sets `found`. findObjectPosition reports a track
    // index and an object index within that track.
    EXPECT_EQ (display.findTrack (voiceB, found), 1);
    EXPECT_EQ (found, trackB);
    int t = -1, o = -1;
    display.findObjectPosition (b1, t, o);
    EXPECT_EQ (t, 1);
    EXPECT_EQ (o, 0);

    // Without a current mixer nothing is stale.
    mixer->removeSource (voiceB, true);
    manager.setCurrentMixer (-1, false);
    display.removeStaleTracks();
    EXPECT_EQ (display.getNumDisplayTracks(), 3);

    manager.setCurrentMixer (0, false);
    display.removeStaleTracks();
    // With mixer 0 current, trackB is stale because its source left the mixer. It is removed with
    // its objects, and b1 is deselected before it is destroyed.
    ASSERT_EQ (display.getNumDisplayTracks(), 2);
    EXPECT_EQ (display.getDisplayTrack (0), trackA);
    EXPECT_EQ (display.getDisplayTrack (1)->source, nullptr);
    EXPECT_FALSE (b1DiedSelected);
    // After removal the lookup gives −1 and resets `found` to null.
    EXPECT_EQ (display.findTrack (voiceB, found), -1);
    EXPECT_EQ (found, nullptr);
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
}

TEST_F (MainDisplaySelection, BringObjectsToFrontKeepsTheirOrder)
{
    auto* trackA = display.addDisplayTrack (voiceA);
    auto* trackB = display.addDisplayTrack (voiceB);
    auto* a1 = display.addObject (trackA, { 0, 0, 10, 10 });
    auto* a2 = display.addObject (trackA, { 0, 0, 10, 10 });
    auto* b1 = display.addObject (trackB, { 0, 0, 10, 10 });
    // All three objects share the same bounds, so only child order decides which draws on top.
    // trackA's objects must move above b1 while a2 stays directly after a1.
    trackA->bringObjectsToFront();
    const int ia1 = display.getIndexOfChildComponent (a1), ia2 = display.getIndexOfChildComponent (a2);
    EXPECT_GT (ia1, display.getIndexOfChildComponent (b1));
    EXPECT_EQ (ia2, ia1 + 1);
    // The transport line and the rubber band stay on top.
    EXPECT_GT (display.getIndexOfChildComponent (display.getTransportCursor()), ia2);
}
