// The processor's whole content in a real window with a melody imported: a click through the
// window on the Harmonize button harmonizes it in one step, the piano roll then shows the
// harmony voices of tracks 1 and 2 in their colours, and the Harmony Settings tab comes up.
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelSettingsTabContainer.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "support/editor/ImportedMelodyRig.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TestDisplay.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchView.h"

using namespace testsupport;

namespace
{
using UI = CtvrJCantorelUIComponent;

// Pixels inside the area in the colour's hue, more saturated than the roll's grey background:
// the notes are drawn translucent with gradients, so the voice colour itself shows as its hue.
int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const float dh = std::abs (c.getHue() - colour.getHue());
            n += juce::jmin (dh, 1.0f - dh) < 8.0f / 360.0f && c.getSaturation() > 0.12f ? 1 : 0;
        }
    return n;
}
} // namespace

TEST (HarmonizeWindow, AClickOnHarmonizeHarmonizesTheMelodyAndThePianoRollShowsTwoHarmonyVoices)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    ImportedMelodyRig rig (&UI::createFor);
    auto* content = UI::of (rig.processor);
    ASSERT_NE (content, nullptr);
    content->setSize (rig.processor.getEditorWidth(), rig.processor.getEditorHeight());
    TestWindow window (*content);
    ASSERT_TRUE (drainPostedMessages());

    ASSERT_NE (rig.importMelody ({ 60, 62, 64, 65, 67, 65, 64, 62, 60 }, 0.0), nullptr);
    // The user has read the welcome and the import review.
    content->getWelcomeOverlay()->hide();
    content->getImportOverlay()->hide();
    ASSERT_TRUE (drainPostedMessages());
    auto& undo = rig.processor.getUndoManager();
    undo.clearUndoHistory();

    const juce::Point<float> harmonize (425.0f + 75.0f, 10.0f + 20.0f);
    window.moveMouse (harmonize);
    window.click (harmonize);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.arrangement().getNumSources() == 4; }, 20000));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (undo.getUndoDescription(), "harmonize");
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
    undo.undo();
    EXPECT_FALSE (undo.canUndo()) << "one step";
    undo.redo();
    ASSERT_TRUE (drainPostedMessages());

    auto& settings = *content->getSettingsTabContainer();
    EXPECT_EQ (settings.getCurrentIndex(), 2);
    EXPECT_EQ (settings.getTabButton (settings.getCurrentIndex())->getName(), "Harmony Settings");

    // The two voices lie too far apart for one screen: the user scrolls to each in turn, with
    // the selection (red outlines) cleared.
    auto* pianoRoll = content->getPianoRollView();
    pianoRoll->deselectAll();
    const auto rollArea = content->getLocalArea (pianoRoll, pianoRoll->getLocalBounds());
    const float rowHeight = pianoRoll->getPitchDisplay()->getRowHeight();
    const struct { int track; juce::Colour colour; } voices[] { { 1, juce::Colour (238, 55, 50) }, { 2, juce::Colour (156, 179, 244) } };
    for (const auto& v : voices)
    {
        SCOPED_TRACE ("track " + juce::String (v.track));
        auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (rig.arrangement().getSource (v.track));
        ASSERT_NE (voice, nullptr);
        float highest = 0.0f;
        for (int k = 0; k < voice->getNumNotes(); ++k)
            highest = juce::jmax (highest, voice->getPitchObject (k)->getDisplayedPitch());
        pianoRoll->getZoomableViewport()->setViewPosition (0, juce::roundToInt ((127.0f - highest - 2.0f) * rowHeight));

        juce::Image shot;
        const bool shown = runMessageLoopUntil ([&] {
            shot = window.capture();
            return pixelsOf (shot, rollArea, v.colour) > 200;
        }, 20000);
        writeScreenshot (shot, "harmonize-window-track" + juce::String (v.track));
        EXPECT_TRUE (shown) << pixelsOf (shot, rollArea, v.colour) << " pixels";
    }
}
