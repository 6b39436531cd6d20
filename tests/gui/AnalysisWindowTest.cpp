// The "Analyzing" window of an import in a real window: it shows while the voice's analysis
// runs, its progress moves, and its cancel button stops the run and leaves the voice without
// an analysis. The recording is slow to read, so that the run is still going when cancelled.
#include "engine/CtvrJPositionablePSOLASource.h"
#include "support/engine/FunctionReader.h"
#include "support/juce/GuiImages.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace testsupport;

namespace
{
juce::AlertWindow* findAnalysisWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (window->getName() == "Analyzing" && window->isShowing())
                return window;
    return nullptr;
}

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}
} // namespace

TEST (AnalysisWindow, ShowsTheProgressAndCancelLeavesNoAnalysis)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    constexpr double rate = 44100.0;
    // A minute of a sine whose every block of the analysis takes a few milliseconds to read.
    auto* provider = new FunctionProvider (rate, (juce::int64) (60.0 * rate), [] (juce::int64 p)
    {
        if (p % 1024 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return 0.5f * (float) std::sin ((double) p * 0.0628);
    });

    bool reported = false;
    auto voice = std::make_unique<CtvrJPositionablePSOLASource> (provider, true, false, true);
    voice->onAnalysisFinished = [&] (CtvrJPositionablePSOLASource&) { reported = true; };
    ASSERT_TRUE (voice->isAnalysisPending());

    juce::AlertWindow* window = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (window = findAnalysisWindow()) != nullptr; }, 30000));

    const auto shot = paintToImage (*window);
    const auto file = writeScreenshot (shot, "analysis-window");
    EXPECT_TRUE (file.existsAsFile());
    // Light title text in the top third, the button's light text and outline in the bottom
    // third, on the window's own background.
    const int third = shot.getHeight() / 3;
    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.8f; };
    EXPECT_GT (countPixels (shot, { 0, 0, shot.getWidth(), third }, light), 40);
    EXPECT_GT (countPixels (shot, { 0, 2 * third, shot.getWidth(), third }, light), 40);
    EXPECT_LT (pixelAt (shot, 5, shot.getHeight() / 2).getBrightness(), 0.5f);

    auto* cancel = findButton (*window, "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! voice->isAnalysisPending(); }, 30000));
    EXPECT_TRUE (reported);
    EXPECT_EQ (voice->getAnalysisOutcome(), CtvrJAnalysisRunner::cancelled);
    EXPECT_EQ (voice->getAnalysisState(), 0);
    EXPECT_EQ (voice->getNumNotes(), 0);
    EXPECT_TRUE (runMessageLoopUntil ([] { return findAnalysisWindow() == nullptr; }, 10000));
    voice.reset();
}
