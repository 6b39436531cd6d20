// The piano-roll view with its chord bar in a real window under the product's looks, over a
// harmonized melody: a click through the window on a chord opens the scale's chord menu, the
// keyboard picks a chord in it, and that chord and the harmony voices' notes change in one
// "change chord" step.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/arrangement/CtvrZoomableViewPort.h"

#include "ChordBarFixtures.h"
#include "ToolbarTestFixtures.h"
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

// At the piano roll's first zoom a chord lasts one note, a button of about 24 pixels: every name,
// the longest four-voiced ones too, is laid out whole (no ellipsis in place of a cut) inside its
// button, set smaller where it must be, at 8 pixels high at the least.
TEST_F (ChordBarWindow, ChordNamesAtTheFirstZoomAreShownWhole)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    guitest::ScopedProductLook productLook;
    // The editor's first zoom: its 20 s over the 978 pixels of the piano roll.
    auto* display = view->getPitchDisplay();
    display->setBounds (display->getBounds().withWidth (juce::roundToInt (display->getLength() * 978.0 / 20.0)));
    display->updateAdditionalBar();
    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    auto& button = *bar->getButton (3);
    ASSERT_LT (button.getWidth(), 30);

    const ChordDescriptor chords[] = { chordOf (2, 1, 10), chordOf (0, 0, 9), chordOf (7, 0, 11), chordOf (11, 2, 12),
                                       chordOf (1, 2, 13), chordOf (9, 1, 14), chordOf (6, 3), chordOf (4, 2) };
    for (const auto& c : chords)
    {
        button.setChord (c, 0);
        const auto name = getChordName (c, false);
        SCOPED_TRACE (name);
        auto glyphs = button.arrangeName();
        juce::String laidOut;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            auto& glyph = glyphs.getGlyph (i);
            if (glyph.isWhitespace())
                continue;
            laidOut += glyph.getCharacter();
            EXPECT_GE (glyph.getLeft(), 0.0f);
            EXPECT_LE (glyph.getRight(), (float) button.getWidth());
            EXPECT_GE (glyph.getBounds().getHeight(), CtvrJHarmonyButton::smallestNameHeight - 0.01f);
        }
        EXPECT_EQ (laidOut, name.removeCharacters (" "));
    }

    // "d m7" as the window shows it: the 7 stands in the button's right third, well above the
    // baseline, where "d..." would have only its dots on the baseline.
    button.setChord (chords[0], 0);
    ASSERT_TRUE (drainPostedMessages());
    const auto shot = window.capture();
    const auto place = inRoot (button);
    writeScreenshot (shot.getClippedImage (place.expanded (30, 4)).rescaled ((place.getWidth() + 60) * 6, (place.getHeight() + 8) * 6),
                     "chord-bar-short-chord-name");
    const auto background = juce::Colour (80, 80, 90);
    const auto rightThirdAboveBaseline = place.withTrimmedLeft (place.getWidth() * 2 / 3).withTrimmedRight (1).withTrimmedBottom (3 + 3);
    EXPECT_GT (inkIn (shot, rightThirdAboveBaseline, background), 3);
}
