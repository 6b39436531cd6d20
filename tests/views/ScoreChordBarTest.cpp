// The hybrid view carries a chord bar of its own, wired as the piano roll's: buttons over the
// melody's notes, notes and chords never selected together, and a chord chosen from its menu
// changing the harmony in one "change chord" step.
#include "views/pitch/CtvrJPitchDisplayObject.h"
#include "views/score/CtvrJScoreDisplay.h"
#include "views/score/CtvrJScoreView.h"

#include "gui/ChordBarFixtures.h"

using namespace chordbar;
using namespace testsupport;

namespace
{
struct ScoreWithChordBar : ViewWithChordBarOf<CtvrJScoreView>, ::testing::Test
{
    ScoreWithChordBar()
    {
        melody = &addMelody ({ 60, 62, 64, 65, 67, 69, 71, 72 });
        show();
    }

    Melody* melody = nullptr;
    ScopedInputState input;
};
} // namespace

TEST_F (ScoreWithChordBar, TheBarFollowsTheMelodyAndChangesItsChords)
{
    ASSERT_EQ (view.getAdditionalBar(), bar);
    ASSERT_EQ (bar->getNumButtons(), 8);
    EXPECT_EQ (button (2).getBounds(), juce::Rectangle<int> (200, 0, 100, 20));

    // A chord selected clears the notes; a change of the score clears the chords.
    display().getSelection().addToSelection (display().getNoteObject (0, 1));
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    sendMouseDown (button (2), { 5.0f, 5.0f }, ctrl);
    sendMouseUp (button (2), { 5.0f, 5.0f }, { 5.0f, 5.0f }, ctrl);
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (display().getSelection().getNumSelected(), 0);
    EXPECT_TRUE (button (2).isSelected());
    display().sendChangeMessage();
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_FALSE (button (2).isSelected());

    auto& chords = melody->controller->getChords();
    ScaleChordArray listed;
    int count = 0;
    button (2).createChordMenu (listed, count);
    ASSERT_GT (count, 2);
    const int id = sameChord (listed[1], chords.getChord (2)) ? 3 : 2;
    const auto harmonyBefore = harmonyOf (*melody);
    button (2).makeMenuCallback (listed, count) (id);
    EXPECT_EQ (undo.getUndoDescription(), "change chord");
    EXPECT_TRUE (sameChord (chords.getChord (2), listed[(size_t) (id - 1)]));
    EXPECT_NE (harmonyOf (*melody), harmonyBefore);

    // The change reaches the bar through the view's refresh.
    ASSERT_TRUE (drainPostedMessages());
    bar->rebuild();
    EXPECT_EQ (getChordName (button (2).getChord(), false), getChordName (listed[(size_t) (id - 1)], false));
}
