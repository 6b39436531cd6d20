// The hybrid view with its chord bar in a real window under the product's looks, over a melody
// in D major harmonized by the chord engine: the capture shows the chord bar, the grand staff,
// both clefs faded, the key signature and the natural before the melody's C; a click through
// the window on a chord opens its menu, and the chord picked there changes, with the harmony
// voices' notes on the staves, in one "change chord" step.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/score/ScoreNotation.h"

#include "ChordBarFixtures.h"
#include "ScoreTestFixtures.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

#include <map>

using namespace chordbar;
using namespace testsupport;

namespace
{
struct HybridViewWindow : HarmonizedSession, ::testing::Test
{
    HybridViewWindow()
    {
        // Half a second of lead-in keeps the signature clear of the first notes.
        melodyKey = 2;
        leadIn = 50;
        melody = &addMelody ({ 62, 64, 66, 67, 69, 71, 72, 74 });
        // Unquantized input keeps the melody's C natural.
        melody->sub->setInt (7, 0);
        melody->sub->harmonize();
        const juce::Colour colours[] = { { 255, 203, 42 }, { 238, 55, 50 }, { 156, 179, 244 }, { 120, 200, 120 } };
        for (int t = 0; t < 4; ++t)
            mixer->setTrackColour (t, colours[t]);
        mixer->setTrackActive (0, true);

        root.setSize (1000, 540);
        bar = new CtvrJAdditionalHarmonyBar (&mixers, &undo);
        view = new CtvrJScoreView (&undo, &mixers, nullptr, &looks, bar);
        root.addAndMakeVisible (view);
        view->setBounds (root.getLocalBounds());
        view->refreshFromModel();
        display = view->getScoreDisplay();
        display->updateAdditionalBar();
        view->resized();
    }
    // The view owns the bar.
    ~HybridViewWindow() override { root.deleteAllChildren(); }

    juce::Rectangle<int> inRoot (juce::Component& c, juce::Rectangle<float> r) { return root.getLocalArea (&c, r).toNearestInt(); }
    juce::Rectangle<int> inRoot (juce::Component& c) { return root.getLocalArea (c.getParentComponent(), c.getBounds()); }

    juce::Component* openMenu()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    int displayTrackOf (const CtvrJPositionablePSOLASource* voice) const
    {
        for (int t = 0; t < display->getNumDisplayTracks(); ++t)
            if (display->getVoiceOfTrack (t) == voice)
                return t;
        return -1;
    }

    // Where the display shows each harmony voice's note (the top of its object).
    std::vector<int> harmonyNoteTops (int note)
    {
        std::vector<int> tops;
        for (auto* voice : melody->harmony)
        {
            auto* object = display->getNoteObject (displayTrackOf (voice), note);
            tops.push_back (object != nullptr ? object->getY() : -1);
        }
        return tops;
    }

    Melody* melody = nullptr;
    CtvrJCantorelAudioViewLooks looks;
    noteedit::InfoRoot root;
    CtvrJAdditionalHarmonyBar* bar = nullptr;
    CtvrJScoreView* view = nullptr;
    CtvrJScoreDisplay* display = nullptr;
};

// Pixels of the area that stand out from their row: each row's reference is the colour most of
// its pixels between x0 and x1 show, so staff lines, which fill rows of their own, add nothing.
int inkAgainstRows (const juce::Image& image, juce::Rectangle<int> area, int x0, int x1)
{
    int ink = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        std::map<juce::uint32, int> seen;
        for (int x = x0; x < x1; ++x)
            ++seen[pixelAt (image, x, y).getARGB()];
        if (seen.empty())
            continue;
        const auto most = std::max_element (seen.begin(), seen.end(), [] (auto& a, auto& b) { return a.second < b.second; });
        const juce::Colour reference (most->first);
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += coloursNear (pixelAt (image, x, y), reference, 24) ? 0 : 1;
    }
    return ink;
}
} // namespace

TEST_F (HybridViewWindow, AChordPickedThroughTheWindowChangesTheHarmonyOnTheGrandStaff)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (view->getAdditionalBar(), bar);
    ASSERT_EQ (bar->getNumButtons(), 8);
    const float rh = display->getRowHeight();
    ASSERT_GE (rh, 3.0f);
    ASSERT_LE (rh, 12.0f);
    const auto shot = window.capture();
    writeScreenshot (shot, "hybrid_view_before");

    // The chord bar: the button over the melody's fourth note carries its chord's name.
    auto& target = *bar->getButton (3);
    const auto place = inRoot (target);
    ASSERT_FALSE (place.isEmpty());
    EXPECT_GT (inkAgainstRows (shot, place.reduced (2, 2), place.getX() - 40, place.getX() - 2), 10) << place.toString();

    // The grand staff: the treble's top line and the bass's bottom line inside the window.
    using scorenotation::staffPosition;
    using scorenotation::yOfStaffPosition;
    const auto trebleTop = inRoot (*display, { 0.0f, (float) yOfStaffPosition (staffPosition (77.0f, false) + 12.0f / 7.0f, rh), 1.0f, 1.0f });
    const auto bassBottom = inRoot (*display, { 0.0f, (float) yOfStaffPosition (staffPosition (43.0f, false) + 12.0f / 7.0f, rh), 1.0f, 1.0f });
    ASSERT_GT (trebleTop.getY(), place.getBottom());
    ASSERT_LT (bassBottom.getY(), root.getHeight());

    // The clefs at 30 %: inked, but nowhere near black off the staff lines.
    auto* clefs = view->getClefColumn();
    for (bool treble : { true, false })
    {
        const auto area = inRoot (*clefs, clefs->getClefArea (treble)).getIntersection (inRoot (*clefs, clefs->getLocalBounds().toFloat()));
        ASSERT_FALSE (area.isEmpty());
        // Against the clef column just above the clef.
        const auto ink = scoretest::clefInk (shot, area, pixelAt (shot, area.getX() + 1, area.getY() - 1));
        EXPECT_GT (ink.inked, 30) << (treble ? "treble" : "bass");
        EXPECT_LT (ink.black, 5) << (treble ? "treble" : "bass");
    }

    // The key signature: F sharp and C sharp on each staff at the melody track's start, against
    // the empty staff between the signature and the first note.
    const auto regions = display->collectSignatureRegions();
    const auto drawn = std::find_if (regions.begin(), regions.end(), [] (auto& r) { return r.endX > r.startX; });
    ASSERT_NE (drawn, regions.end());
    EXPECT_EQ (drawn->key, 2);
    const int emptyFrom = inRoot (*display, display->getAccidentalBox (*drawn, 1, true)).getRight() + juce::roundToInt (2.0f * rh);
    const int emptyTo = inRoot (*display, { 0.5f * (float) display->getPixelsPerSecond(), 0.0f, 1.0f, 1.0f }).getX() - 4;
    ASSERT_GT (emptyTo - emptyFrom, 10);
    for (int i = 0; i < 2; ++i)
        for (bool treble : { true, false })
        {
            const auto box = inRoot (*display, display->getAccidentalBox (*drawn, i, treble));
            EXPECT_GT (inkAgainstRows (shot, box, emptyFrom, emptyTo), 40) << i << (treble ? " treble" : " bass") << " " << box.toString();
        }

    // The natural before the melody's C, against the rest of the same note.
    const int melodyTrack = displayTrackOf (melody->voice);
    ASSERT_GE (melodyTrack, 0);
    auto* c = dynamic_cast<CtvrJScoreDisplayObject*> (display->getNoteObject (melodyTrack, 6));
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getAccidental(), scorenotation::naturalChar);
    const float h = 3.0f * rh - 2.66f;
    const auto noteArea = inRoot (*c, c->getLocalBounds().toFloat());
    const auto accidentalBox = inRoot (*c, { 1.0f, -(float) (int) (2.0f * h * 0.25f), (float) (int) juce::jmin ((float) c->getWidth(), h),
                                             (float) (int) (2.0f * h) })
                                   .getIntersection (noteArea);
    EXPECT_GT (inkAgainstRows (shot, accidentalBox, accidentalBox.getRight() + 8, noteArea.getRight() - 8), 20) << accidentalBox.toString();

    // A click on the chord opens the scale's chord menu; the keyboard picks its third chord
    // (E minor in D major), or the fourth when the note has that one already.
    auto& chords = melody->controller->getChords();
    const auto old = chords.getChord (3);
    ScaleChordArray listed;
    int count = 0;
    target.createChordMenu (listed, count);
    ASSERT_EQ (count, 14);
    const int pick = sameChord (listed[2], old) ? 3 : 2;
    const auto wanted = listed[(size_t) pick];
    const auto harmonyBefore = harmonyOf (*melody);
    const auto topsBefore = harmonyNoteTops (3);
    const int steps = undo.getUndoDescriptions().size();

    window.moveMouse (place.getCentre().toFloat());
    window.click (place.getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return openMenu() != nullptr && openMenu()->isShowing(); }, 10000));
    for (int k = 0; k <= pick; ++k)
        window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return undo.getUndoDescriptions().size() == steps + 1; }, 10000));
    ASSERT_TRUE (drainPostedMessages());

    EXPECT_EQ (undo.getUndoDescription(), "change chord");
    EXPECT_TRUE (sameChord (chords.getChord (3), wanted));
    EXPECT_EQ (getChordName (bar->getButton (3)->getChord(), false), getChordName (wanted, false));
    const auto harmonyAfter = harmonyOf (*melody);
    EXPECT_NE (harmonyAfter, harmonyBefore);
    // Only the changed chord's notes move, and the staves show them where they now sound.
    for (size_t v = 0; v < harmonyAfter.size(); ++v)
        for (size_t k = 0; k < harmonyAfter[v].size(); ++k)
        {
            if (k != 3)
            {
                EXPECT_EQ (harmonyAfter[v][k], harmonyBefore[v][k]) << v << " " << k;
            }
        }
    EXPECT_NE (harmonyNoteTops (3), topsBefore);

    const auto after = window.capture();
    writeScreenshot (after, "hybrid_view_after");
    const auto changedPlace = inRoot (*bar->getButton (3));
    EXPECT_GT (inkAgainstRows (after, changedPlace.reduced (2, 2), changedPlace.getX() - 40, changedPlace.getX() - 2), 10);

    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (sameChord (chords.getChord (3), old));
    EXPECT_EQ (harmonyOf (*melody), harmonyBefore);
}
