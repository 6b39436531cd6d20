// The hybrid view's behaviour around its notes: the clef column's octave drag, the vertical
// fit and zoom limits, what a double click, the pitch-curve switch and the clef column leave
// alone, and how a score note's drag turns its handle kinds.
#include "views/score/ScoreNotation.h"

#include "views/arrangement/CtvrJHorizontalDisplay.h"

#include "ScoreTestFixtures.h"

using namespace scoretest;
using namespace scorenotation;

namespace
{
struct ScoreView : ScoreFixture
{
    void dragClefs (float steps)
    {
        const float stepPixels = 96.0f / 7.0f * clefs->getRowHeight();
        const juce::Point<float> from (20.0f, 700.0f);
        sendMouseDrag (*clefs, from, from + juce::Point<float> (0.0f, steps * stepPixels));
    }
    void pressClefs() { sendMouseDown (*clefs, { 20.0f, 700.0f }); }
    void releaseClefs() { sendMouseUp (*clefs, { 20.0f, 700.0f }, { 20.0f, 700.0f }); }

    juce::Image staves() { return drawToImage (50, (int) (128.0f * display->getRowHeight()) + 2, [this] (juce::Graphics& g) { display->drawKeyRows (g); }); }
};
} // namespace

TEST_F (ScoreView, TheClefDragMovesTheStavesByOctavesUpToTwoEitherWay)
{
    addVoice (0, { { 50, 100, 64.0f } });
    const auto noteBounds = note (0, 0).getBounds();
    const auto before = inkRows (staves(), 10, 0, 2000);
    ActionLog log;
    clefs->addActionListener (&log);

    struct Step
    {
        float steps;
        int transposition;
        int messages;   // "VerZoomChangedVer" so far
    };
    // One press: up one step, up two, three (held at +24 but still announced), back to two.
    pressClefs();
    const Step up[] = { { -0.4f, 0, 0 }, { -1.0f, 12, 1 }, { -2.0f, 24, 2 }, { -3.0f, 24, 3 }, { -2.0f, 24, 4 } };
    for (auto& s : up)
    {
        dragClefs (s.steps);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (clefs->getTransposition(), s.transposition) << s.steps;
        EXPECT_EQ (display->getTransposition(), s.transposition) << s.steps;
        EXPECT_EQ (log.messages.size(), s.messages) << s.steps;
    }
    releaseClefs();

    // The staves moved up two octaves (24 rows); the note stayed.
    const auto after = inkRows (staves(), 10, 0, 2000);
    ASSERT_EQ (after.size(), before.size());
    const int rows = juce::roundToInt (24.0f * display->getRowHeight());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR (after[i], before[i] - rows, 1) << i;
    EXPECT_EQ (note (0, 0).getBounds(), noteBounds);

    // A new press counts from where the last one left off: down three steps gives -12.
    pressClefs();
    dragClefs (3.0f);
    releaseClefs();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (clefs->getTransposition(), -12);
    EXPECT_EQ (display->getTransposition(), -12);
    pressClefs();
    dragClefs (2.0f);
    releaseClefs();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (clefs->getTransposition(), -24);
    clefs->removeActionListener (&log);
}

TEST_F (ScoreView, TheVerticalFitKeepsBothStavesAndGrowsOnlyForNotesOutsideThem)
{
    const float visible = (float) view->getZoomableViewport()->getMaximumVisibleHeight();
    ASSERT_GT (visible / 50.0f, 6.0f);
    addVoice (0, { { 50, 100, 60.0f } });
    display->zoomToTrackPitchRange (0);
    // 36 to 84 with a row to spare: no widening around the one pitch as in the piano roll.
    EXPECT_NEAR (display->getRowHeight(), visible / 50.0f, 0.05f);
    EXPECT_EQ (display->getY(), -juce::roundToInt ((128.0f - 84.0f - 1.0f) * display->getRowHeight()));

    addVoice (1, { { 50, 100, 30.0f } });
    display->zoomToTrackPitchRange (0);
    EXPECT_NEAR (display->getRowHeight(), visible / 56.0f, 0.05f);

    // The zoom-to-fit rectangle uses the same range.
    const auto fit = display->getZoomToFitBounds (true);
    EXPECT_EQ (fit.getHeight(), (int) (visible * 128.0 / 56.0));
}

TEST_F (ScoreView, RowHeightsStayWithinThreeAndTwelvePixels)
{
    EXPECT_GE (display->getRowHeight(), 3.0f);
    EXPECT_LE (display->getRowHeight(), 12.0f);
    for (float wanted : { 1.0f, 2.0f, 7.0f, 12.5f, 40.0f })
    {
        display->setRowHeight (wanted, -1.0f);
        clefs->setRowHeight (wanted);
        EXPECT_GE (display->getRowHeight(), 3.0f) << wanted;
        EXPECT_LE (display->getRowHeight(), 12.0f) << wanted;
        EXPECT_GE (clefs->getRowHeight(), 3.0f) << wanted;
        EXPECT_LE (clefs->getRowHeight(), 12.0f) << wanted;
    }
}

TEST_F (ScoreView, ADoubleClickChangesNothing)
{
    auto* voice = addVoice (0, { { 50, 100, 64.0f }, { 120, 170, 66.0f } });
    drainPostedMessages();
    const auto state = NoteEditing::stateOf (*voice);
    const auto bounds = display->getBounds();
    const float rh = display->getRowHeight();
    const int steps = undo.getNumActionsInCurrentTransaction() + undo.getUndoDescriptions().size();

    auto& n = note (0, 1);
    n.mouseDoubleClick (makeMouseEvent (n, { 5.0f, 5.0f }, {}, 2));
    display->mouseDoubleClick (makeMouseEvent (*display, { 30.0f, 300.0f }, {}, 2));
    ASSERT_TRUE (drainPostedMessages());

    EXPECT_EQ (NoteEditing::stateOf (*voice), state);
    EXPECT_EQ (display->getBounds(), bounds);
    EXPECT_FLOAT_EQ (display->getRowHeight(), rh);
    EXPECT_FALSE (display->isAdvancedEditMode());
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction() + undo.getUndoDescriptions().size(), steps);
}

TEST_F (ScoreView, ThePitchCurveOverlayNeverShows)
{
    addVoice (0, { { 50, 100, 64.0f } });
    EXPECT_FALSE (display->isPitchCurveVisible());
    display->setPitchCurveVisible (true);
    EXPECT_FALSE (display->isPitchCurveVisible());
    paintToImage (*display);
    EXPECT_FALSE (display->isPitchCurveVisible());
}

TEST_F (ScoreView, ClickingTheClefColumnSelectsNoPitches)
{
    addVoice (0, { { 50, 100, 64.0f }, { 120, 170, 64.0f } });
    const float y = (127.0f - 64.0f + 0.5f) * clefs->getRowHeight();
    sendClick (*clefs, { 20.0f, y });
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (display->getSelection().getNumSelected(), 0);
}

TEST_F (ScoreView, NoteDragsTurnKindsByFixedModifiersWithoutSnappingOrHighlighting)
{
    auto* voice = addVoice (0, { { 50, 100, 64.0f } });
    display->setSnapEnabled (true);
    const auto alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        int kind;
        int mods;
        int turnedTo;
    };
    const Case cases[] = {
        { 128, 0, 131 },   { 130, 0, 133 },  { 131, 0, 131 },           { 131, alt, 128 },
        { 133, alt, 130 }, { 130, alt, 130 }, { 131, alt | shift, 131 }, { 129, shift, 129 },
    };
    for (auto& c : cases)
    {
        auto& n = note (0, 0);
        const juce::Point<float> at (20.0f, (float) n.getHeight() / 2.0f);
        const double start = voice->getPitchObject (0)->getClippedStartTime();
        input.setModifiers (juce::ModifierKeys (c.mods));
        sendMouseDown (n, at, juce::ModifierKeys (c.mods | juce::ModifierKeys::leftButtonModifier));
        NoteAccess::kindOf (n) = c.kind;
        // 37 pixels: 0.185 s, between two grid steps.
        sendMouseDrag (n, at, at + juce::Point<float> (37.0f, 0.0f), juce::ModifierKeys (c.mods | juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (NoteAccess::kindOf (n), c.turnedTo) << c.kind << " " << c.mods;
        EXPECT_EQ (clefs->getHighlightedKey(), -1);
        if (c.turnedTo == 131)
        {
            EXPECT_NEAR (voice->getPitchObject (0)->getClippedStartTime() - start, 37.0 / display->getPixelsPerSecond(), 1e-3)
                << c.kind << " " << c.mods;
        }
        sendMouseUp (n, at, at + juce::Point<float> (37.0f, 0.0f), juce::ModifierKeys (c.mods | juce::ModifierKeys::leftButtonModifier));
        input.setModifiers ({});
        ASSERT_TRUE (drainPostedMessages());
        while (undo.canUndo())
            undo.undo();
        ASSERT_TRUE (drainPostedMessages());
        ASSERT_NEAR (voice->getPitchObject (0)->getClippedStartTime(), 0.5, 1e-3);
    }
}

namespace
{
struct CountingBar : CtvrJHorizontalDisplay
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
    int heard = 0;
};
} // namespace

TEST_F (ScoreView, AChordBarIsWiredToTheScoreAsToThePianoRoll)
{
    // The view's bar viewport owns the bar, as the piano roll's owns its own.
    auto& bar = *new CountingBar();
    auto withBar = std::make_unique<CtvrJScoreView> (&undo, &manager, nullptr, &looks, &bar);
    root.addAndMakeVisible (*withBar);
    withBar->setBounds (root.getLocalBounds());
    withBar->refreshFromModel();
    auto* scoreDisplay = withBar->getScoreDisplay();
    ASSERT_EQ (withBar->getAdditionalBar(), &bar);
    ASSERT_NE (withBar->getAdditionalBarViewport(), nullptr);
    EXPECT_EQ (withBar->getAdditionalBarViewport()->getViewedComponent(), &bar);

    // The display's changes reach the bar; the bar's changes clear the score's note selection.
    addVoice (0, { { 50, 100, 64.0f } });
    withBar->refreshFromModel();
    scoreDisplay->sendChangeMessage();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_GT (bar.heard, 0);
    auto* object = scoreDisplay->getNoteObject (0, 0);
    ASSERT_NE (object, nullptr);
    scoreDisplay->getSelection().addToSelection (object);
    bar.sendChangeMessage();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (scoreDisplay->getSelection().getNumSelected(), 0);

    withBar.reset();
}

TEST_F (ScoreView, TheClefColumnTakesOverANewCurrentKey)
{
    display->setCurrentKey (5);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (clefs->getDisplayedKey(), 5);
}

TEST_F (ScoreView, AWheelEditLeftOpenWhenTheMouseLeavesANoteIsOneStepThatRedoes)
{
    auto* voice = addVoice (0, { { 50, 100, 64.0f } });
    auto& n = note (0, 0);
    const juce::Point<float> at (20.0f, (float) n.getHeight() / 2.0f);
    const float before = voice->getPitchObject (0)->getVolume();

    // Alt and the wheel turn the volume; the step stays open until the gesture ends.
    input.setModifiers (juce::ModifierKeys::altModifier);
    sendMouseMove (n, at, juce::ModifierKeys::altModifier);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    for (int i = 0; i < 3; ++i)
        n.mouseWheelMove (makeMouseEvent (n, at, juce::ModifierKeys::altModifier), wheel);
    input.setModifiers ({});
    const float after = voice->getPitchObject (0)->getVolume();
    ASSERT_NE (after, before);
    sendMouseExit (n, at);
    ASSERT_TRUE (drainPostedMessages());

    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (voice->getPitchObject (0)->getVolume(), before);
    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (voice->getPitchObject (0)->getVolume(), after);
}
