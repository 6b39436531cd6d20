// The overlays and the Properties tab in real windows (Xvfb), over a 1000 x 680 stand-in for
// the interface component: the standard pitch typed into the preferences' pop-up reaches a
// real processor's saved project, the tutorial pages with the keyboard once shown, and each
// panel is captured and checked.
#include "controllablelib/toolbox/StateBlock.h"
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelPreferencesOverlay.h"
#include "editor/CtvrJCantorelPropertiesTab.h"
#include "editor/CtvrJCantorelTutorialOverlay.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJMixerManager.h"
#include "support/editor/MelodyRegions.h"
#include "support/editor/OverlayTestHost.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
const juce::Colour slate (119, 140, 156);

// In the content's coordinates.
juce::Point<float> centreIn (juce::Component& content, juce::Component& c)
{
    return content.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
}

bool typeInto (juce::Component& c, const juce::String& text)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
    for (auto ch : text)
        peer->handleKeyPress (juce::KeyPress ((int) ch, {}, ch));
    return true;
}

// A pixel outside the box shows the host through the dimming: (80,81,90) at 0.9 over anything.
void expectDimmedOutsideTheBox (const juce::Image& image, const char* name)
{
    for (auto p : { juce::Point<int> (100, 400), juce::Point<int> (900, 600), juce::Point<int> (500, 100), juce::Point<int> (150, 650) })
    {
        const auto c = pixelAt (image, p.x, p.y);
        EXPECT_TRUE (c.getRed() >= 72 && c.getRed() <= 98 && c.getGreen() >= 72 && c.getGreen() <= 98 && c.getBlue() >= 81
                     && c.getBlue() <= 107)
            << name << " at " << p.x << "," << p.y << ": " << describe (c);
    }
}

void expectWhiteTitle (const juce::Image& image, const char* name)
{
    EXPECT_GT (countPixels (image, { 200, 140, 600, 40 }, [] (juce::Colour c)
                            { return c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245; }),
               40)
        << name;
}

juce::Image captureAndSave (TestWindow& window, const char* name)
{
    drainPostedMessages();
    auto image = window.capture();
    EXPECT_TRUE (writeScreenshot (image, name).existsAsFile()) << name;
    return image;
}
} // namespace

TEST (OverlaysWindow, PreferencesPitchReachesTheSavedProject)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    CtvrJCantorelAudioProcessor processor;
    OverlayTestHost host;
    CtvrJCantorelPreferencesOverlay preferences (processor.getMixerManager(), processor.getUndoManager(), host);
    TestWindow window (host);
    preferences.show (&host.inner);
    auto& widgets = preferences.getWidgetContainer();
    EXPECT_EQ (widgets.getPitchField().getText(), "440");

    auto& popup = widgets.getPitchOverlay().getTextEditor();
    const auto field = centreIn (host, widgets.getPitchField());
    window.moveMouse (field);
    window.click (field);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return popup.hasKeyboardFocus (false); }, 5000));
    drainPostedMessages();
    // Letters and a fourth digit are refused on the way.
    typeInto (popup, "4x42y5");
    EXPECT_EQ (popup.getText(), "442");
    popup.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.getMixerManager().getTargetTuningFreq() == 442.0f; }, 5000));
    EXPECT_EQ (widgets.getPitchField().getText(), "442");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto project = tvrControllableToolbox::StateBlock::read (state.getData(), state.getSize());
    ASSERT_NE (project, nullptr);
    EXPECT_DOUBLE_EQ (project->getDoubleAttribute ("TargetTuningFreq"), 442.0);
    CtvrJCantorelAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored.getMixerManager().getTargetTuningFreq(), 442.0f);

    // A click on the compensation toggle through the window.
    window.click (centreIn (host, widgets.getCompensationToggle()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.getMixerManager().isTargetTuningFreqCompensationEnabled(); }, 5000));

    const auto image = captureAndSave (window, "overlay-preferences");
    expectDimmedOutsideTheBox (image, "preferences");
    expectWhiteTitle (image, "preferences");
    // The widget panel's slate box under the item's place.
    EXPECT_TRUE (coloursNear (pixelAt (image, 700, 250), slate, 2)) << describe (pixelAt (image, 700, 250));
}

TEST (OverlaysWindow, WelcomeThenTutorialPagedByKeys)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    OverlayTestHost host;
    TestWindow window (host);
    auto& welcome = *host.welcome;
    auto& tutorial = *host.tutorial;
    welcome.show (&host.inner);

    const auto welcomeImage = captureAndSave (window, "overlay-welcome");
    expectDimmedOutsideTheBox (welcomeImage, "welcome");
    expectWhiteTitle (welcomeImage, "welcome");

    // A click beside the introduction button's picture does nothing; on it, the tutorial opens.
    auto& intro = welcome.getIntroductionButton();
    window.click (host.getLocalPoint (&intro, juce::Point<float> (40.0f, 16.0f)));
    drainPostedMessages();
    EXPECT_TRUE (host.target.invoked.empty());
    window.click (centreIn (host, intro));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tutorial.getParentComponent() == &host; }, 5000));

    // The keys work as soon as the overlay holds the focus, which its timer takes.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tutorial.hasKeyboardFocus (false); }, 5000));
    window.pressKey (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tutorial.getSlides().getX() == -1000 && ! tutorial.getSlides().isSliding(); }, 5000));

    // The real pointer goes there too: a motion event of the server's own would otherwise move
    // the hover away before the capture.
    const auto dotCentre = tutorial.getDotAreas()[4].getCentre();
    juce::Desktop::setMousePosition (tutorial.localPointToGlobal (dotCentre));
    window.moveMouse (host.getLocalPoint (&tutorial, dotCentre.toFloat()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tutorial.getHoveredDot() == 4; }, 5000));
    const auto slideImage = captureAndSave (window, "overlay-tutorial-slide-1");
    EXPECT_TRUE (coloursNear (pixelAt (slideImage, 990, 300), juce::Colour (97, 98, 106), 1)) << describe (pixelAt (slideImage, 990, 300));
    // Dot 1 is marked as the current slide, dot 0 is not.
    EXPECT_FALSE (coloursNear (pixelAt (slideImage, 468, 664), pixelAt (slideImage, 484, 664), 10));
    EXPECT_TRUE (coloursNear (pixelAt (slideImage, 468, 664), slate, 2)) << describe (pixelAt (slideImage, 468, 664));
    // The tag above the hovered dot.
    const auto tag = tutorial.getTagBounds (4);
    EXPECT_TRUE (coloursNear (pixelAt (slideImage, tag.getX() + 3, tag.getCentreY()), slate, 2));

    window.pressKey (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tutorial.getSlides().getX() == -2000 && ! tutorial.getSlides().isSliding(); }, 5000));
    EXPECT_EQ (tutorial.getSlides().getCurrentSlide(), 2);

    // Escape ends the tutorial; the welcome is still there beneath.
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (tutorial.getParentComponent(), nullptr);
    EXPECT_EQ (host.getChildren().getLast(), &welcome);
    EXPECT_TRUE (welcome.isShowing());
}

TEST (OverlaysWindow, ImportOverlayCaptured)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    MelodyRegions regions;
    auto* melody = regions.addMelody (0.0, 3.0, 9, 5);
    OverlayTestHost host;
    juce::UndoManager undo;
    CtvrJCantorelImportOverlay overlay (regions.manager, undo, host);
    TestWindow window (host);
    overlay.setImportTime (0.0);
    overlay.show (&host.inner);

    // A click on the C key through the window writes the melody's key.
    auto& keys = overlay.getWidgetContainer().getKeySelector();
    const auto c = host.getLocalPoint (&keys, juce::Point<float> (20.0f, (float) keys.getKeyAreas()[0].getCentreY()));
    window.moveMouse (c);
    window.click (c);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return melody->getIntSetting (0) == 0; }, 5000));

    const auto image = captureAndSave (window, "overlay-import");
    expectDimmedOutsideTheBox (image, "import");
    expectWhiteTitle (image, "import");

    window.click (centreIn (host, overlay.getButton()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return host.toolbar->isPulsing(); }, 5000));
    EXPECT_EQ (overlay.getParentComponent(), nullptr);
}

TEST (OverlaysWindow, PropertiesTabUnlockedCaptured)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    ScopedOverlayLook look;
    MelodyRegions regions;
    auto* melody = regions.addMelody (0.0, 3.0, 2, 5);
    CtvrJCantorelPropertiesTab tab (regions.manager);
    tab.setSize (980, 201);
    TestWindow window (tab);
    tab.setTimeRange (1.0, 2.0);

    auto& padlock = tab.getUnlockBox().getUnlockButton();
    const auto padlockCentre = centreIn (tab, padlock);
    const auto lockedImage = window.capture();
    window.moveMouse (padlockCentre);
    window.click (padlockCentre);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return tab.getKeySelector().interactive; }, 5000));
    EXPECT_TRUE (tab.getInputProperties().getStandardPitchField().isEnabled());

    auto& keys = tab.getKeySelector();
    const auto e = tab.getLocalPoint (&keys, juce::Point<float> (20.0f, (float) keys.getKeyAreas()[4].getCentreY()));
    window.moveMouse (e);
    window.click (e);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return melody->getIntSetting (0) == 4; }, 5000));

    window.moveMouse ({ 10.0f, 10.0f });
    const auto image = captureAndSave (window, "properties-tab-unlocked");
    // The open padlock differs from the closed one that showed before.
    const auto p = padlock.getBounds().getCentre() + tab.getUnlockBox().getPosition();
    EXPECT_GT (countPixels (image, padlock.getBounds() + tab.getUnlockBox().getPosition(),
                            [] (juce::Colour c) { return c.getRed() < 80 && c.getBlue() < 100; }),
               countPixels (lockedImage, padlock.getBounds() + tab.getUnlockBox().getPosition(),
                            [] (juce::Colour c) { return c.getRed() < 80 && c.getBlue() < 100; }))
        << p.x << "," << p.y;
}
