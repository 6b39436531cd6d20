// Note objects headless: geometry and binding from the engine's note, hit area, colour,
// envelope visibility, the three drawings through recording looks, and the hover state.
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"

#include "PitchRollTestFixtures.h"
#include "support/juce/SyntheticInput.h"

#include <cmath>

using namespace testsupport;
using namespace pitchtest;

namespace
{
// One voice on mixer track 0 (active) with a note from 1.0 s to 1.5 s at pitch 60, and one on
// track 1 with a note at pitch 64.
struct NoteObjects : PitchRollFixture
{
    NoteObjects()
    {
        // Track 0 is made active; the envelope and the transparency checks depend on which track
        // is active.
        voice = makeVoice (0, { { 100, 150, 60.0f } });
        other = makeVoice (1, { { 100, 150, 64.0f } });
        mixer->setTrackActive (0, true);
        display.addTrack (voice);
        display.addTrack (other);
        backToFirstZoom();
    }

    CtvrJPitchControllerObject& model() { return *voice->getPitchObject (0); }
    CtvrJPitchDisplayObject& note() { return noteObject (0, 0); }

    // Returns the first recorded looks call with the given name, or null if the last paint made
    // none.
    const RecordingLooks::Call* findCall (const char* what) const
    {
        for (auto& c : looks.calls)
            if (c.what == what)
                return &c;
        return nullptr;
    }

    TestPSOLAVoice* voice = nullptr;
    TestPSOLAVoice* other = nullptr;
};

// Counts move and resize callbacks, to check whether setBounds ran.
struct MoveCounter : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component&, bool, bool) override { ++count; }
    int count = 0;
};

// Opaque, near-black pixels; used to detect caption text.
bool isBlack (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40;
}
} // namespace

TEST_F (NoteObjects, GeometryFollowsTheModel)
{
    // At 200 px/s the 1.0 to 1.5 s note gives x 200 and width 100. Pitch 60's row starts at (127 -
    // 60) * 12 = 804, and the component begins one 12-px row higher, at 792.
    EXPECT_EQ (note().getBounds(), juce::Rectangle<int> (200, 792, 100, 37));

    model().setDisplayedPitch (60.4f);
    note().updateFromModel (-1);
    // With 60.4 the row starts at 799.2, minus 12 gives 787.2, truncated to 787.
    EXPECT_EQ (note().getY(), 787);

    // Bounds are set only when one of the whole numbers changes.
    model().setDisplayedPitch (60.0f);
    note().updateFromModel (-1);
    MoveCounter moves;
    note().addComponentListener (&moves);
    model().setDisplayedPitch (59.999f);   // y 792.012
    note().updateFromModel (-1);
    EXPECT_EQ (moves.count, 0);
    model().setDisplayedPitch (59.9f);
    note().updateFromModel (-1);
    // 59.9 gives 793.2, so y changes to 793 and bounds are set once.
    EXPECT_EQ (moves.count, 1);
    EXPECT_EQ (note().getY(), 793);
    note().removeComponentListener (&moves);
}

TEST_F (NoteObjects, OnlyTheNotesOwnRowCatchesTheMouse)
{
    struct Case { int y; bool hit; };
    // Only the bar's row (y 13 to 23) catches the mouse; row edges and the area above do not.
    for (const auto& c : { Case { 12, false }, Case { 13, true }, Case { 23, true }, Case { 24, false }, Case { 2, false } })
        EXPECT_EQ (note().hitTest (50, c.y), c.hit) << c.y;

    // With the handles shown, the rows above and below the bar are hit as well.
    NoteState::shown (note()) = 1;
    EXPECT_TRUE (note().hitTest (50, 2));
    EXPECT_TRUE (note().hitTest (50, 30));
    NoteState::shown (note()) = 0;

    // Through the display: the middle row of the note is the note, the row above the canvas.
    EXPECT_EQ (display.getComponentAt (250, 792 + 18), &note());
    EXPECT_EQ (display.getComponentAt (250, 792 + 4), &display);
}

TEST_F (NoteObjects, DisabledOrOutsideTheRegionIsHiddenAndCatchesNothing)
{
    const juce::Point<int> inside (250, 792 + 18);

    // A disabled note is hidden, so the display hands the point to something else.
    model().setEnabled (false);
    note().updateFromModel (-1);
    EXPECT_FALSE (note().isVisible());
    EXPECT_NE (display.getComponentAt (inside), &note());

    model().setEnabled (true);
    note().updateFromModel (-1);
    ASSERT_TRUE (note().isVisible());
    EXPECT_EQ (display.getComponentAt (inside), &note());

    // The region now starts at 1.6 s, after the note's 1.5 s end, so the note is hidden and
    // hitTest also refuses the point.
    voice->setHeadCut (1.6, false);   // the region now starts after the note
    note().updateFromModel (-1);
    EXPECT_FALSE (note().isVisible());
    EXPECT_FALSE (note().hitTest (50, 18));
    EXPECT_NE (display.getComponentAt (inside), &note());
}

TEST_F (NoteObjects, ColourIsTheVoicesElseTheTracksAndIsWrittenOnlyWhenItChanges)
{
    const juce::Colour trackColour (10, 200, 30), voiceColour (200, 40, 90);
    // With no voice colour, the note takes the track's colour.
    mixer->setTrackColour (0, trackColour);
    note().updateFromModel (-1);
    EXPECT_EQ (note().getProperties()["default_pitch_color"].toString(), trackColour.toString());

    voice->setColour (voiceColour);
    note().updateFromModel (-1);
    EXPECT_EQ (note().getProperties()["default_pitch_color"].toString(), voiceColour.toString());

    // A value written by hand survives the next update because the computed colour has not
    // changed, so the property is not rewritten.
    note().getProperties().set ("default_pitch_color", "ff123456");
    note().updateFromModel (-1);
    EXPECT_EQ (note().getProperties()["default_pitch_color"].toString(), "ff123456");
}

TEST_F (NoteObjects, TheEnvelopeShowsOnlyOnTheActiveVoice)
{
    // Only notes of the active track show their envelope; making track 1 active and refreshing
    // moves it to track 1.
    EXPECT_TRUE (noteObject (0, 0).getEnvelope()->isVisible());
    EXPECT_FALSE (noteObject (1, 0).getEnvelope()->isVisible());

    mixer->setTrackActive (1, true);
    display.refreshNotes (nullptr);
    EXPECT_FALSE (noteObject (0, 0).getEnvelope()->isVisible());
    EXPECT_TRUE (noteObject (1, 0).getEnvelope()->isVisible());
}

TEST_F (NoteObjects, ADetachedNoteCatchesNothingDrawsNothingAndIgnoresItsTimer)
{
    auto& n = note();
    // Armed and then detached from its model, with the engine's note removed as well.
    NoteState::armed (n) = 1;
    n.setModel (nullptr, 0);
    voice->removePitchObject (&model());   // the engine's note is gone

    EXPECT_FALSE (n.hitTest (50, 18));
    NoteState::shown (n) = 1;
    EXPECT_FALSE (n.hitTest (50, 18));
    NoteState::shown (n) = 0;
    n.getEnvelope()->setVisible (true);
    const auto image = paintToImage (n);
    // Nothing is painted even though the envelope is set visible.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    // The timer, a change notice and an update must neither bring the handles back nor read the
    // missing model; the rounded pitch falls back to 0.
    n.timerCallback();
    EXPECT_FALSE (n.areHandlesShown());
    n.changeListenerCallback (&display);
    n.updateFromModel (0);
    EXPECT_FALSE (n.isTransportInside (true));
    EXPECT_EQ (n.getRoundedPitch(), 0);
}

//==============================================================================
TEST_F (NoteObjects, ThePlainBarTakesTheFullWidthAndTheVoicesAlpha)
{
    // End the note 22171 samples after its start: 100.548 pixels, the component 100 wide.
    for (int t : { 0, 1 })
    {
        // Both notes get full volume and a velocity of 0.25, so the only difference left is
        // whether the track is active: 0.75 for the active one, 0.425 for the other.
        auto& m = t == 0 ? model() : *other->getPitchObject (0);
        m.iCurEndSamplePos = m.iCurStartSamplePos + 22171;
        m.setVolume (1.0f);
        m.fOrigVelocity = 0.25f;
    }
    display.refreshNotes (nullptr);

    struct Case { int track; float alpha; };
    for (const auto& c : { Case { 0, 0.75f }, Case { 1, 0.425f } })
    {
        auto& n = noteObject (c.track, 0);
        ASSERT_EQ (n.getWidth(), 100);
        looks.calls.clear();
        paintToImage (n);
        const auto* bar = findCall ("bar");
        ASSERT_NE (bar, nullptr) << c.track;
        // The bar's width comes from the exact pixel length minus 1 (about 99.548), not from the
        // rounded component width of 100.
        const float wd = (float) (22171.0 / rate * 200.0);
        EXPECT_EQ (bar->x, 0.0f);
        EXPECT_EQ (bar->y, 12.0f);
        EXPECT_NEAR (bar->w, wd - 1.0f, 1e-3);
        EXPECT_EQ (bar->h, 12.0f);
        EXPECT_NEAR (bar->colour.getFloatAlpha(), c.alpha, 0.005f) << c.track;
        EXPECT_EQ (bar->thickness, 1.0f);
        EXPECT_EQ (bar->corner, 3.0f);
        EXPECT_FALSE (bar->flag);
        EXPECT_EQ (findCall ("selected"), nullptr);
    }
}

// A selected note goes through the looks' "selected" call instead of "bar", in the voice colour
// over the full 100 px width of the bar's row.
TEST_F (NoteObjects, ASelectedNoteIsDrawnAsSelectedWithTheRedOutline)
{
    voice->setColour (juce::Colour (30, 120, 200));
    note().updateFromModel (-1);
    display.getSelection().addToSelection (&note());
    paintToImage (note());
    const auto* selected = findCall ("selected");
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (findCall ("bar"), nullptr);
    EXPECT_TRUE (selected->flag);
    EXPECT_EQ (selected->colour, juce::Colour (30, 120, 200));
    EXPECT_EQ (juce::Rectangle<float> (selected->x, selected->y, selected->w, selected->h),
               juce::Rectangle<float> (0.0f, 12.0f, 100.0f, 12.0f));
}

TEST_F (NoteObjects, TheTransportInsideHighlightsTheNote)
{
    const juce::Colour colour (30, 120, 200);
    voice->setColour (colour);
    model().setVolume (1.0f);
    model().fOrigVelocity = 0.25f;
    note().updateFromModel (-1);
    note().getEnvelope()->setVisible (false);

    // 1.25 s lies inside the note (1.0 to 1.5 s); at 3.0 s the highlight is gone.
    display.setTransportPosition (1.25, false, true);
    ASSERT_TRUE (note().isTransportInside (false));
    const auto image = paintToImage (note());
    const auto top = pixelAt (image, 50, 4);   // the row above the bar: only the highlight
    // About 153 out of 255, in the note's colour.
    EXPECT_NEAR (top.getAlpha(), 0.6 * 255.0, 2.0) << describe (top);
    EXPECT_EQ (top.getRed(), colour.getRed());

    display.setTransportPosition (3.0, false, true);
    const auto outside = paintToImage (note());
    EXPECT_EQ (pixelAt (outside, 50, 4).getAlpha(), 0);
}

TEST_F (NoteObjects, TheGhostBarMarksTheDistanceToTheSemitone)
{
    // With drawing by the looks switched off, a note sitting exactly on its semitone paints
    // nothing at all.
    looks.draw = false;   // only what the note draws itself
    note().getEnvelope()->setVisible (false);
    auto drawn = [this] { auto image = paintToImage (note());
                          return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }); };

    EXPECT_EQ (drawn(), 0);   // on the semitone: invisible

    model().setDisplayedPitch (60.3f);
    note().updateFromModel (-1);
    note().getEnvelope()->setVisible (false);
    const auto image = paintToImage (note());
    // On the row of pitch 60, 0.3 rows below the bar's own row, at alpha 0.3.
    const auto ghost = pixelAt (image, 50, (int) (12.0f + 0.3f * 12.0f) + 6);
    EXPECT_NEAR (ghost.getAlpha(), 0.3 * 255.0, 3.0) << describe (ghost);
    EXPECT_GT (drawn(), 0);
}

//==============================================================================
TEST_F (NoteObjects, AdvancedViewHoldsTheFadeInEndAwayFromTheEdges)
{
    voice->setColour (juce::Colour (30, 120, 200));
    note().updateFromModel (-1);
    note().getEnvelope()->setVisible (false);
    // shown selects the view with handles; the envelope is hidden so it does not cover the pixels
    // being checked.
    NoteState::shown (note()) = 1;

    // At fade-in time 0 the end is held at 3: the 3 pixel handle line is centred on 3.5.
    model().setVolumeFadeInTime (0.0f);
    model().setVolumeFadeOutTime (0.0f);
    auto image = paintToImage (note());
    EXPECT_TRUE (coloursNear (pixelAt (image, 4, 6), juce::Colour (0xff006400), 3)) << describe (pixelAt (image, 4, 6));
    EXPECT_NE (findCall ("background"), nullptr);

    // Over the whole note it is held at w - 3 = 97: the line covers 96 to 99 (under the
    // fade-out area, itself held at 3), where an end at 100 would leave 96 and 97 to the area.
    model().setVolumeFadeInTime (0.5f);
    model().setVolumeFadeOutTime (0.5f);
    image = paintToImage (note());
    auto greenish = [] (juce::Colour c) { return c.getGreen() > 50 && c.getRed() < 60 && c.getBlue() < 60; };
    // Pixel 95 lies outside the handle line, while pixels 96 and 97 belong to the line centred on
    // 97.5 rather than to the fade-out area.
    EXPECT_FALSE (greenish (pixelAt (image, 95, 6))) << describe (pixelAt (image, 95, 6));
    EXPECT_TRUE (greenish (pixelAt (image, 96, 6))) << describe (pixelAt (image, 96, 6));
    EXPECT_TRUE (greenish (pixelAt (image, 97, 6))) << describe (pixelAt (image, 97, 6));

    // Captions: "volume" above, the drift text below.
    auto blackIn = [] (const juce::Image& image, int top) { return countPixels (image, { 20, top, 60, 12 }, isBlack); };
    model().setVolumeFadeInTime (0.0f);
    image = paintToImage (note());
    // Both caption rows (x 20 to 80) contain dark text; an empty drift_text leaves the lower row
    // blank.
    EXPECT_GT (blackIn (image, 0), 5);
    EXPECT_GT (blackIn (image, 24), 5);
    note().getProperties().set ("drift_text", "");
    image = paintToImage (note());
    EXPECT_EQ (blackIn (image, 24), 0);
}

TEST_F (NoteObjects, VibratoViewPlacesTheBandByTheVibratoValue)
{
    voice->setColour (juce::Colour (30, 120, 200));
    note().updateFromModel (-1);
    note().getEnvelope()->setVisible (false);
    NoteState::shown (note()) = 1;
    NoteState::vibrato (note()) = 1;

    // x = min(w - 3, pps (0.9 d - 0.8 d v)), d = 0.5 s, w = 100.
    struct Case { float v; int x; };
    // With pps 200: v 0.5 gives 200 * (0.45 - 0.2) = 50; v 0 gives 90; v -1 gives 170, held at 97.
    for (const auto& c : { Case { 0.5f, 50 }, Case { 0.0f, 90 }, Case { -1.0f, 97 } })
    {
        model().setVibratoFrequency (c.v);
        const auto image = paintToImage (note());
        const auto line = pixelAt (image, c.x - 1, 18);
        EXPECT_TRUE (coloursNear (line, juce::Colour (0xff0000ff), 3)) << c.v << " " << describe (line);
        // The band is sampled 3 px right of the line, capped at 99 to stay inside the 100-px note,
        // and must be clearly bluer than red.
        const auto band = pixelAt (image, juce::jmin (99, c.x + 3), 4);
        EXPECT_GT ((int) band.getBlue(), (int) band.getRed() + 40) << c.v << " " << describe (band);
        EXPECT_TRUE (note().isVibratoView());
    }

    // In cut/glue mode the plain drawing takes over and the vibrato flag goes.
    display.setCutGlueMode (true);
    looks.calls.clear();
    paintToImage (note());
    EXPECT_FALSE (note().isVibratoView());
    display.setCutGlueMode (false);
}

//==============================================================================
TEST_F (NoteObjects, TheTimerShowsHandlesOfAudioNotesOnly)
{
    // The last argument makes this a non-audio voice, so its armed note must not show handles.
    auto* midiVoice = makeVoice (2, { { 100, 150, 67.0f } }, 2.0, false);
    display.addTrack (midiVoice);

    struct Case { int track; bool shows; };
    for (const auto& c : { Case { 0, true }, Case { 2, false } })
    {
        auto& n = noteObject (c.track, 0);
        // The handles need both an armed note and an audio voice; an unarmed note shows none
        // either.
        NoteState::armed (n) = 1;
        n.timerCallback();
        EXPECT_EQ (n.areHandlesShown(), c.shows) << c.track;
    }

    auto& n = note();
    NoteState::armed (n) = 0;
    n.timerCallback();
    EXPECT_FALSE (n.areHandlesShown());
}

TEST_F (NoteObjects, APlainDrawingWithTheTransportInsideDisarmsTheHover)
{
    NoteState::armed (note()) = 1;
    // Painting with the transport inside the note clears the armed state and starts a 100 ms
    // timer; the timer is stopped so it cannot fire after the check.
    display.setTransportPosition (1.25, false, true);
    paintToImage (note());
    EXPECT_FALSE (note().isHoverArmed());
    EXPECT_TRUE (note().isTimerRunning());
    EXPECT_EQ (note().getTimerInterval(), 100);
    note().stopTimer();

    // Outside the note nothing changes.
    NoteState::armed (note()) = 1;
    // 0.2 s is before the note, so the paint leaves the armed state alone.
    display.setTransportPosition (0.2, false, true);
    paintToImage (note());
    EXPECT_TRUE (note().isHoverArmed());
}

//==============================================================================
TEST_F (NoteObjects, TheCutCursorIsAOnePixelLineInTheNoteColourThatIsNeverHit)
{
    const juce::Colour colour (200, 40, 90);
    voice->setColour (colour);
    note().updateFromModel (-1);
    // The cursor's colour is handed over only by a plain paint, so the note is painted before the
    // cursor is read.
    paintToImage (note());   // a plain drawing hands the colour on

    auto& cursor = *note().getCursor();
    EXPECT_EQ (cursor.getCursorColour(), colour);
    EXPECT_EQ (cursor.getWidth(), 1);
    EXPECT_EQ (cursor.getHeight(), note().getHeight());
    // Its hitTest refuses every point, from top to bottom.
    for (int y : { 0, 18, 36 })
        EXPECT_FALSE (cursor.hitTest (0, y));

    cursor.setVisible (true);
    const auto image = paintToImage (cursor);
    // A visible cursor paints the whole line, top and bottom rows included, in the note colour.
    EXPECT_EQ (pixelAt (image, 0, 10), colour);
    EXPECT_EQ (pixelAt (image, 0, 36), colour);
}
