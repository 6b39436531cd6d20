// Deleting notes through the hybrid view while the score repaints: every change the delete
// announces repaints the score before the view rebinds its note objects, with ledger lines to
// draw for most notes; nothing freed may be read (this suite runs in the sanitizer build).
#include "gui/ScoreTestFixtures.h"

using namespace scoretest;

namespace
{
// Paints the score's first 800 pixels, notes included, whenever the mixer announces a change,
// and then lets the view rebuild.
struct Painter : juce::ChangeListener
{
    Painter (ScoreFixture& f) : fixture (f) {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        auto* display = fixture.display;
        drawToImage (800, (int) (128.0f * display->getRowHeight()), [display] (juce::Graphics& g) {
            display->paintEntireComponent (g, false);
        });
        ++paints;
        fixture.view->refreshFromModel();
    }
    ScoreFixture& fixture;
    int paints = 0;
};

struct ScoreDeleteWhilePainting : ScoreFixture
{
};
} // namespace

TEST_F (ScoreDeleteWhilePainting, DeletingThroughTheViewWhileTheScoreRepaintsReadsNoFreedNote)
{
    display->setRowHeight (6.0f, -1.0f);
    auto* voice = addVoice (0, { { 20, 50, 36.0f }, { 50, 80, 84.0f }, { 80, 110, 60.0f }, { 110, 140, 38.0f },
                                 { 140, 170, 86.0f }, { 170, 200, 60.0f }, { 200, 230, 40.0f } });
    auto* other = addVoice (1, { { 20, 60, 84.0f }, { 60, 100, 36.0f } });
    ASSERT_EQ (display->getDisplayTrack (0)->objects.size(), 7);

    refreshOnChange = false;
    Painter painter (*this);
    mixer->addChangeListener (&painter);

    auto& selection = display->getSelection();
    for (int i : { 0, 1, 3, 5 })
        selection.addToSelection (&note (0, i));
    selection.addToSelection (&note (1, 0));
    ASSERT_FALSE (display->isRebuilding());
    ASSERT_TRUE (view->deleteSelectedObjects());

    EXPECT_GT (painter.paints, 0);
    EXPECT_EQ (voice->getNumPitchObjects(), 3);
    EXPECT_EQ (other->getNumPitchObjects(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (note (0, i).getModel(), voice->getPitchObject (i));

    // And back: the undo's announcements repaint the same way.
    painter.paints = 0;
    ASSERT_TRUE (undo.undo());
    EXPECT_GT (painter.paints, 0);
    EXPECT_EQ (voice->getNumPitchObjects(), 7);
    mixer->removeChangeListener (&painter);
}
