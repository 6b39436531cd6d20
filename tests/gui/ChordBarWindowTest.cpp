// The piano-roll view with its chord bar in a real window under the product's looks, over a
// harmonized melody: a click through the window on a chord opens the scale's chord menu, the
// keyboard picks a chord in it, and that chord and the harmony voices' notes change in one
// "change chord" step.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "ChordBarFixtures.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

using namespace chordbar;
using namespace testsupport;

namespace
{
struct ChordBarWindow : HarmonizedSession, ::testing::Test
{
    ChordBarWindow()
    {
        melody = &addMelody ({ 60, 62, 64, 65, 67, 69, 71, 72 });
        root.setSize (1000, 400);
        bar = new CtvrJAdditionalHarmonyBar (&mixers, &undo);
        view = new CtvrJPitchView (&undo, &mixers, nullptr, &looks, bar);
        root.addAndMakeVisible (view);
        view->setBounds (root.getLocalBounds());
        view->refreshFromModel();
        view->getPitchDisplay()->updateAdditionalBar();
        view->getZoomableViewport()->setViewPosition (0, juce::roundToInt ((127 - 80) * view->getPitchDisplay()->getRowHeight()));
    }
    ~ChordBarWindow() override { root.deleteAllChildren(); }

    juce::Rectangle<int> inRoot (juce::Component& c) { return root.getLocalArea (c.getParentComponent(), c.getBounds()); }

    juce::Component* openMenu()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    Melody* melody = nullptr;
    CtvrJCantorelAudioViewLooks looks;
    juce::Component root;
    CtvrJAdditionalHarmonyBar* bar = nullptr;
    CtvrJPitchView* view = nullptr;
};

int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int ink = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            ink += std::abs (c.getBrightness() - background.getBrightness()) > 0.3f ? 1 : 0;
        }
    return ink;
}
} // namespace

TEST_F (ChordBarWindow, AClickOnAChordOpensTheMenuAndTheChoiceChangesTheChordInOneStep)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (bar->getNumButtons(), 8);
    auto& chords = melody->controller->getChords();
    auto& target = *bar->getButton (3);
    const auto place = inRoot (target);
    ASSERT_FALSE (place.isEmpty());

    // The menu's third chord (D minor in C major) unless note 3 already has it.
    const auto old = chords.getChord (3);
    ScaleChordArray listed;
    int count = 0;
    target.createChordMenu (listed, count);
    int pick = 2;
    if (sameChord (listed[(size_t) pick], old))
        pick = 3;
    const auto wanted = listed[(size_t) pick];
    const auto harmonyBefore = harmonyOf (*melody);
    const int steps = undo.getUndoDescriptions().size();

    const auto before = window.capture();
    writeScreenshot (before, "chord-bar-before");
    const auto background = juce::Colour (80, 80, 90);
    EXPECT_GT (inkIn (before, place.reduced (2, 0), background), 10);

    window.moveMouse (place.getCentre().toFloat());
    window.click (place.getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return openMenu() != nullptr && openMenu()->isShowing(); }, 10000));
    auto* menu = openMenu();
    const auto shown = menu->createComponentSnapshot (menu->getLocalBounds());
    writeScreenshot (shown, "chord-bar-menu");
    EXPECT_GT (menu->getHeight(), 14 * 10);

    // Keys reach the modal menu whatever has the focus.
    for (int k = 0; k <= pick; ++k)
        window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return undo.getUndoDescriptions().size() == steps + 1; }, 10000));
    ASSERT_TRUE (drainPostedMessages());

    EXPECT_EQ (undo.getUndoDescription(), "change chord");
    EXPECT_TRUE (sameChord (chords.getChord (3), wanted));
    const auto harmonyAfter = harmonyOf (*melody);
    EXPECT_NE (harmonyAfter, harmonyBefore);
    EXPECT_EQ (getChordName (bar->getButton (3)->getChord(), false), getChordName (wanted, false));

    const auto after = window.capture();
    writeScreenshot (after, "chord-bar-after");
    EXPECT_GT (inkIn (after, inRoot (*bar->getButton (3)).reduced (2, 0), background), 10);

    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (sameChord (chords.getChord (3), old));
    EXPECT_EQ (harmonyOf (*melody), harmonyBefore);
}
