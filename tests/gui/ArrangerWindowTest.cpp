// The arranger in a real window with the product's looks and set-up: a drag through the window
// moves a voice by a grid step as one undo step and the mixer plays it from there; the Delete key
// removes it and undo brings it back; the capture shows the selection.
#include "ArrangerTestFixtures.h"

#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

#include <iostream>

using namespace arrangertest;
using namespace testsupport;

namespace
{
// The mixer's left channel over [from, from + seconds).
std::vector<float> render (CtvrJPositionableMixerAudioSource& mixer, double from, double seconds)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (2, n);
    mixer.setNextReadPosition ((juce::int64) std::llround (from * 44100.0));
    mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
    return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
}
} // namespace

TEST (ArrangerWindow, DragDeleteAndUndoThroughTheWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::UndoManager undo;
    CtvrJMixerManager manager (true);
    auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
    manager.addMixer (mixer);
    manager.setCurrentMixer (0, false);
    mixer->prepareToPlay (512, 44100.0);

    testsupport::TestVoice* voices[3];
    const double starts[3] = { 0.0, 4.0, 9.0 };
    const float levels[3] = { 0.2f, 0.5f, 0.7f };
    for (int i = 0; i < 3; ++i)
    {
        voices[i] = new testsupport::TestVoice();
        voices[i]->gate = true;
        voices[i]->level = levels[i];
        place (*voices[i], starts[i], 2.0);
        mixer->addSourceToTrack (voices[i], 0, false, true);
    }
    auto* moved = voices[1];

    CtvrJCantorelAudioViewLooks looks;
    guitest::WidgetTestLook look;
    juce::Component root;
    root.setLookAndFeel (&look);
    root.setSize (800, 18 + 256);
    {
        CtvrJTrackView view (&undo, &manager, nullptr, &looks, nullptr);
        // As the main interface sets the arranger up.
        view.setLaneLimit (1);
        view.getTrackDisplay()->setLaneLimit (1);
        view.getTrackDisplay()->setResizeEnabled (false);
        view.setSnapToGrid (true);
        view.setVerticalDisplayVisible (false);
        view.setScrollBarsShown (false, false);
        root.addAndMakeVisible (view);
        view.setBounds (root.getLocalBounds());

        TestWindow window (root);
        ASSERT_TRUE (drainPostedMessages());
        auto* display = view.getTrackDisplay();
        ASSERT_EQ (display->getNumDisplayTracks(), 3);
        // The whole arrangement in view: 20 s over 800 px.
        display->setPixelsPerSecond (40.0, 0.0);
        ASSERT_TRUE (drainPostedMessages());

        // One second (40 px, a grid step) to the right.
        auto* object = display->getObjectForSource (moved);
        ASSERT_NE (object, nullptr);
        const auto grab = root.getLocalPoint (object, object->getLocalBounds().getCentre()).toFloat();
        window.moveMouse (grab);
        window.pressMouse (grab);
        window.dragMouse (grab + juce::Point<float> (15.0f, 0.0f));
        window.dragMouse (grab + juce::Point<float> (40.0f, 0.0f));
        window.releaseMouse (grab + juce::Point<float> (40.0f, 0.0f));
        ASSERT_TRUE (drainPostedMessages());

        EXPECT_NEAR (startOf (*moved), 5.0, 1e-4);
        EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("edit"));
        EXPECT_TRUE (display->getSelection().isSelected (display->getObjectForSource (moved)));

        // Silent from 4.5 s up to the new start, the moved voice from there.
        const auto block = render (*mixer, 4.5, 1.0);
        const int newStart = 22050;
        EXPECT_EQ (std::count (block.begin(), block.begin() + newStart - 2, 0.0f), newStart - 2);
        EXPECT_FLOAT_EQ (block[(size_t) newStart + 2], 0.5f);
        EXPECT_FLOAT_EQ (block.back(), 0.5f);

        // A capture with the moved object selected and the others not.
        ASSERT_TRUE (drainPostedMessages());
        const auto shot = window.capture();
        const auto file = writeScreenshot (shot, "arranger-window");
        std::cout << "screenshot: " << file.getFullPathName() << std::endl;
        auto edgePixel = [&] (Source* voice) {
            auto* o = display->getObjectForSource (voice);
            const auto p = root.getLocalPoint (o, juce::Point<int> (2, (int) (o->getHeight() * 0.6f)));
            return shot.getPixelAt (p.x, p.y);
        };
        // The selected object's wider outline reaches into its fill; the noise of the background
        // shows through the others' fill alike.
        EXPECT_FALSE (coloursNear (edgePixel (moved), edgePixel (voices[0]), 30)) << describe (edgePixel (moved));
        EXPECT_TRUE (coloursNear (edgePixel (voices[0]), edgePixel (voices[2]), 8)) << describe (edgePixel (voices[0]));

        // The Delete key takes the selected object and its voice.
        EXPECT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::deleteKey)));
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (mixer->getNumSources(), 2);
        EXPECT_EQ (display->getObjectForSource (moved), nullptr);
        EXPECT_EQ (render (*mixer, 5.5, 0.1)[0], 0.0f);

        undo.undo();
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (mixer->getNumSources(), 3);
        EXPECT_NE (display->getObjectForSource (moved), nullptr);
        EXPECT_FLOAT_EQ (render (*mixer, 5.5, 0.1)[0], 0.5f);

        root.removeChildComponent (&view);
    }
    root.setLookAndFeel (nullptr);
    mixer->releaseResources();
}
