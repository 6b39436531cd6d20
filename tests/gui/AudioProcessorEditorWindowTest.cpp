// The editor window on screen (Xvfb): a drag is refused while the interface shows the import
// overlay, with no drop warning, and taken again once the overlay has gone; what the window
// shows then is captured.
#include "editor/CtvrJCantorelAudioProcessorEditor.h"
#include "editor/CtvrJCantorelImportOverlay.h"
#include "editor/CtvrJCantorelLookandFeel.h"
#include "editor/CtvrJCantorelUIComponent.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TemporaryPreferences.h"

#include <gtest/gtest.h>

namespace
{
// Installs the processor's static instance hooks and content factory for the test and clears them
// again on destruction; because it is declared before the processor, the hooks stay installed for
// the processor's whole life.
struct PluginFactories
{
    PluginFactories()
    {
        CtvrJCantorelAudioProcessor::setInstanceHooks (&CtvrJCantorelLookandFeel::processorInstanceAdded,
                                                       &CtvrJCantorelLookandFeel::processorInstanceRemoved);
        CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);
    }
    ~PluginFactories()
    {
        CtvrJCantorelAudioProcessor::setContentFactory (nullptr);
        CtvrJCantorelAudioProcessor::setInstanceHooks (nullptr, nullptr);
    }
};
} // namespace

TEST (EditorWindowOnScreen, TheImportOverlayRefusesDropsWithoutAWarning)
{
    if (! testsupport::hasDisplay())
        GTEST_SKIP() << "needs a display";
    testsupport::TemporaryPreferences preferences;
    PluginFactories factories;
    CtvrJCantorelAudioProcessor processor;
    auto editor = std::make_unique<CtvrJCantorelAudioProcessorEditor> (processor);
    auto& interface = *editor->getInterface();
    testsupport::TestWindow window (*editor);
    // The welcome overlay is hidden if it is shown, so that only the import overlay can refuse
    // drags.
    if (auto* welcome = interface.getWelcomeOverlay())
        welcome->hide();

    juce::TemporaryFile wav (".wav");
    // A file containing "x" is enough, since the editor accepts it by name, as the first
    // expectation shows.
    ASSERT_TRUE (wav.getFile().replaceWithText ("x"));
    const juce::StringArray files { wav.getFile().getFullPathName() };
    EXPECT_TRUE (editor->isInterestedInFileDrag (files));

    interface.showImportOverlay (0.0);
    // The loop runs until the interface reports the overlay as shown, and the drag checks start
    // only after that.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return interface.isImportOverlayShowing(); }, 10000));
    EXPECT_FALSE (editor->isInterestedInFileDrag (files));
    EXPECT_FALSE (editor->isInterestedInTextDrag ("<regions/>"));
    // Refusing a drag must not attach the drop warning to any parent.
    EXPECT_EQ (editor->getDropWarning().getParentComponent(), nullptr) << "no warning";

    const auto image = window.capture();
    testsupport::writeScreenshot (image, "editor-window-import-overlay");
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 680);
    // The import overlay dims the interface around its box.
    const auto dimmed = [] (juce::Colour c) {
        // This is the colour band the dimmed interface falls into around the overlay's box.
        return c.getRed() >= 72 && c.getRed() <= 98 && c.getGreen() >= 72 && c.getGreen() <= 98 && c.getBlue() >= 81 && c.getBlue() <= 107;
    };
    // Every one of the 100000 pixels in the top 100 rows must fall in the dimmed band.
    EXPECT_EQ (testsupport::countPixels (image, { 0, 0, 1000, 100 }, dimmed), 1000 * 100);

    // Once the overlay is hidden, the same files are accepted again.
    interface.getImportOverlay()->hide();
    EXPECT_TRUE (editor->isInterestedInFileDrag (files));
    editor.reset();
}
