// The piano-roll canvas headless: its key rows, the note objects it keeps per voice (made,
// rebound, deleted, hidden), voice activation and the edit modes.
#include "views/pitch/CtvrJPitchCurveComponent.h"

#include "PitchRollTestFixtures.h"
#include "TimelineTestFixtures.h"

using namespace testsupport;
using namespace pitchtest;

namespace
{
// Counts note objects directly among the display's children, whichever track they belong to, so
// leaked or undeleted objects still show up in the count.
struct PitchDisplay : PitchRollFixture
{
    int countNoteObjects()
    {
        int n = 0;
        // Children that are not note objects, such as the pitch-curve component, fail the
        // dynamic_cast and add nothing.
        for (int i = 0; i < display.getNumChildComponents(); ++i)
            n += dynamic_cast<CtvrJPitchDisplayObject*> (display.getChildComponent (i)) != nullptr ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (PitchDisplay, ConstructionValues)
{
    EXPECT_EQ (display.getLength(), 20.0f);
    EXPECT_EQ (display.getRowHeight(), 12.0f);
    EXPECT_EQ (display.getPixelsPerSecond(), 200.0);
    EXPECT_EQ (display.getNumRows(), 128);
    EXPECT_EQ (display.getCurveThreshold(), 40.0f);
    EXPECT_EQ (display.getTempo(), 120.0f);
    EXPECT_TRUE (display.getWantsKeyboardFocus());
    ASSERT_NE (display.getPitchCurveComponent(), nullptr);
    // The curve overlay covers the whole canvas but takes no clicks for itself or its children, so
    // mouse events reach the display and the notes below it.
    EXPECT_EQ (display.getPitchCurveComponent()->getBounds(), display.getLocalBounds());
    EXPECT_TRUE (display.isPitchCurveVisible());
    bool self = true, children = true;
    display.getPitchCurveComponent()->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST_F (PitchDisplay, APitchCurveSwitchedOffStaysOffThroughPaints)
{
    // Painting must not reset the visibility flag: each state is checked after a paint.
    display.setPitchCurveVisible (false);
    paintToImage (display);
    EXPECT_FALSE (display.isPitchCurveVisible());
    display.setPitchCurveVisible (true);
    paintToImage (display);
    EXPECT_TRUE (display.isPitchCurveVisible());
}

// Rows run down from pitch 127, so pitch p's row starts at y = (127 - p) * 12: pitch 61 gives 66 *
// 12 = 792, and +6 samples its middle at 798. Pitch 61 is a black key and pitch 60 a white one.
// The line at 68 * 12 = 816 closes pitch 60's row and is drawn in the octave colour. The line at
// 804, between 61 and 60, takes the black-key stroke colour.
TEST_F (PitchDisplay, KeyRowsAndTheirLines)
{
    const juce::Colour white (250, 240, 200), black (90, 90, 120), stroke (10, 160, 10), octave (200, 30, 30);
    auto& p = view.getProperties();
    p.set ("white_key_background_color", white.toString());
    p.set ("black_key_background_color", black.toString());
    p.set ("black_key_stroke_color", stroke.toString());
    p.set ("4th_bar_line_color", octave.toString());

    const auto image = paintToImage (display);
    const int x = 110;   // between grid lines
    EXPECT_EQ (pixelAt (image, x, 66 * 12 + 6), black);    // pitch 61
    EXPECT_EQ (pixelAt (image, x, 67 * 12 + 6), white);    // pitch 60
    EXPECT_EQ (pixelAt (image, x, 68 * 12), octave);       // the line under pitch 60
    EXPECT_EQ (pixelAt (image, x, 67 * 12), stroke);       // the line under pitch 61
    EXPECT_EQ (pixelAt (image, x, 0 * 12 + 6), white);     // pitch 127 (G)
    EXPECT_EQ (pixelAt (image, x, 127 * 12 + 6), white);   // pitch 0 (C)
}

// Deleting the middle note leaves three objects for two notes. The update deletes the last object
// and drops it from the selection. The first two objects are then bound again by index, so object
// 1 now shows the old third note.
TEST_F (PitchDisplay, UpdatingDeselectsAndDeletesSurplusObjectsAndRebindsTheRest)
{
    auto* voice = makeVoice (0, { { 10, 40, 60.0f }, { 50, 80, 62.0f }, { 90, 120, 64.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (voice);
    auto* track = display.getDisplayTrack (0);
    ASSERT_EQ (track->objects.size(), 3);

    CtvrJAudioDisplayObject* surplus = &noteObject (0, 2);   // compared only, never reached
    display.getSelection().addToSelection (surplus);
    display.getSelection().addToSelection (&noteObject (0, 0));
    voice->removePitchObject (voice->getPitchObject (1));

    // Returns true because an object was deleted; the call at the equal count returns false.
    EXPECT_TRUE (display.updateTrackObjects (*track, 0));
    ASSERT_EQ (track->objects.size(), 2);
    EXPECT_FALSE (display.getSelection().getItemArray().contains (surplus));
    EXPECT_EQ (display.getSelection().getNumSelected(), 1);
    EXPECT_EQ (countNoteObjects(), 2);
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_EQ (noteObject (0, j).getModel(), voice->getPitchObject (j));
        EXPECT_EQ (noteObject (0, j).getNoteIndex(), j);
    }
    // Pitch 64 belonged to the third note, which shows that index 1 was rebound rather than kept.
    EXPECT_EQ (noteObject (0, 1).getRoundedPitch(), 64);

    // Equal counts: nothing made or deleted, still rebound.
    EXPECT_FALSE (display.updateTrackObjects (*track, 0));

    // More notes: objects are added and bound by index.
    addNote (*voice, { 130, 160, 67.0f });
    // Two appended notes make four against two objects, so two new objects are made and bound to
    // indices 2 and 3.
    addNote (*voice, { 170, 190, 69.0f });
    EXPECT_TRUE (display.updateTrackObjects (*track, 0));
    ASSERT_EQ (track->objects.size(), 4);
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (noteObject (0, j).getModel(), voice->getPitchObject (j));
        EXPECT_EQ (noteObject (0, j).getNoteIndex(), j);
        EXPECT_TRUE (noteObject (0, j).isVisible());
        EXPECT_EQ (display.findTrackOfNote (&noteObject (0, j)), track);
    }
    EXPECT_EQ (countNoteObjects(), 4);
}

TEST_F (PitchDisplay, RefreshHidesTheNotesOfHiddenTracks)
{
    auto* a = makeVoice (0, { { 10, 40, 60.0f }, { 50, 80, 62.0f } });
    auto* b = makeVoice (1, { { 10, 40, 64.0f }, { 50, 80, 65.0f } });
    display.addTrack (a);
    display.addTrack (b);

    mixer->setTrackVisible (1, false);
    // refreshNotes hides the objects of a track the mixer marks hidden, shows them again once it
    // is visible, and leaves track 0's objects alone.
    display.refreshNotes (nullptr);
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_TRUE (noteObject (0, j).isVisible());
        EXPECT_FALSE (noteObject (1, j).isVisible());
    }

    mixer->setTrackVisible (1, true);
    display.refreshNotes (nullptr);
    EXPECT_TRUE (noteObject (1, 1).isVisible());
}

TEST_F (PitchDisplay, ActivatingATrackMakesItTheOnlyActiveOne)
{
    auto* a = makeVoice (0, { { 10, 40, 60.0f } });
    auto* b = makeVoice (1, { { 10, 40, 64.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (a);
    display.addTrack (b);

    // Out-of-range indices, here 2 and -1, report inactive instead of failing.
    EXPECT_TRUE (display.isTrackActive (0));
    EXPECT_FALSE (display.isTrackActive (1));
    EXPECT_FALSE (display.isTrackActive (2));
    EXPECT_FALSE (display.isTrackActive (-1));

    // Returns 0 on success, and the mixer's flags move so only track 1 stays active.
    EXPECT_EQ (display.activateTrack (1), 0);
    EXPECT_TRUE (mixer->isTrackActive (1));
    EXPECT_FALSE (mixer->isTrackActive (0));
    EXPECT_TRUE (display.isTrackActive (1));
    // Its notes come to the front.
    EXPECT_EQ (display.getIndexOfChildComponent (&noteObject (1, 0)) > display.getIndexOfChildComponent (&noteObject (0, 0)), true);

    // A nonzero result comes both from activating a track that is already active and from an index
    // with no track.
    EXPECT_NE (display.activateTrack (1), 0);
    EXPECT_NE (display.activateTrack (5), 0);
    ASSERT_TRUE (drainPostedMessages());
}

TEST_F (PitchDisplay, EditModesNeedEditModesAllowed)
{
    timelinetest::ActionRecorder actions;
    display.addActionListener (&actions);

    display.setAdvancedEditMode (true);
    EXPECT_TRUE (display.isAdvancedEditMode());
    display.setVibratoEditMode (true);
    EXPECT_TRUE (display.isVibratoEditMode());
    display.setAdvancedEditMode (false);
    display.setVibratoEditMode (false);

    // Once edit modes are disallowed, both setters leave their modes off.
    display.setEditModesAllowed (false);
    display.setAdvancedEditMode (true);
    display.setVibratoEditMode (true);
    EXPECT_FALSE (display.isAdvancedEditMode());
    EXPECT_FALSE (display.isVibratoEditMode());

    ASSERT_TRUE (drainPostedMessages());
    // The count is exact, so any change in which of these calls post the message fails here.
    EXPECT_EQ (actions.count ("MainEditModeChanged"), 3);
    display.removeActionListener (&actions);
}

TEST_F (PitchDisplay, RebuildsLeaveNoChildrenBehind)
{
    auto* voice = makeVoice (0, { { 10, 40, 60.0f }, { 50, 80, 62.0f }, { 90, 120, 64.0f } });
    mixer->setTrackActive (0, true);
    display.addTrack (voice);

    auto touchBubbles = [this]
    {
        // As a drag's feedback would.
        for (auto* object : display.getDisplayTrack (0)->objects)
            static_cast<CtvrJPitchDisplayObject*> (object)->getBubble();
    };

    touchBubbles();
    // The baseline is taken after the bubbles exist, so it includes whatever children they add.
    const int children = display.getNumChildComponents();

    struct Rebuild { const char* name; std::function<void()> run; };
    const Rebuild rebuilds[] = {
        { "replace", [&] { display.replaceTrackSource (voice, voice); } },
        { "remove and add", [&] { display.removeTrack (voice); display.addTrack (voice); } },
        { "refresh", [&] { display.refreshNotes (nullptr); } },
    };
    // Each kind of rebuild runs 20 times, touching the bubbles after each. Unchanged child counts
    // show that every rebuild removes the children it replaces.
    for (const auto& r : rebuilds)
    {
        for (int i = 0; i < 20; ++i)
        {
            r.run();
            touchBubbles();
        }
        EXPECT_EQ (display.getNumChildComponents(), children) << r.name;
        EXPECT_EQ (countNoteObjects(), 3) << r.name;
    }
}

TEST_F (PitchDisplay, RemovingAllTracksDeletesEveryNoteObject)
{
    auto* a = makeVoice (0, { { 10, 40, 60.0f } });
    auto* b = makeVoice (1, { { 10, 40, 64.0f }, { 50, 80, 65.0f } });
    display.addTrack (a);
    display.addTrack (b);
    // A note of the surviving track is selected, so removeAllTracks must also clear the selection
    // of objects it deletes.
    display.getSelection().addToSelection (&noteObject (1, 1));
    ASSERT_EQ (countNoteObjects(), 3);

    // Removing track a deletes only its single object, leaving b's two.
    display.removeTrack (a);
    EXPECT_EQ (display.getNumDisplayTracks(), 1);
    EXPECT_EQ (countNoteObjects(), 2);

    display.removeAllTracks();
    EXPECT_EQ (display.getNumDisplayTracks(), 0);
    EXPECT_EQ (countNoteObjects(), 0);
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
}
