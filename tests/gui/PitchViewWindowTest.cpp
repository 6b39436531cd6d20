// The piano-roll view in a real window under the product's looks: a rubber band dragged across
// two notes selects them and the Delete key removes them; the captures before and after show
// the key rows where the two notes were and every other note unchanged.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/pitch/CtvrJPitchView.h"

#include "NoteEditingFixtures.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
struct PitchViewWindow : ::testing::Test
{
    PitchViewWindow()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        const juce::Colour colours[] = { { 70, 160, 90 }, { 200, 120, 60 }, { 80, 110, 210 }, { 190, 70, 160 } };
        for (int t = 0; t < 4; ++t)
        {
            auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
            const float p = 60.0f - 4.0f * (float) t;
            fake.addMarks (0, (int) (3.0 * rate), spacing, [p] (int) { return p; });
            auto* voice = new TestPSOLAVoice (fake, 3.0);
            for (auto n : { NoteSpec { 50, 100, p }, NoteSpec { 120, 170, p }, NoteSpec { 200, 250, p } })
                PitchRollFixture::addNote (*voice, n);
            for (int i = 0; i < 3; ++i)
                voice->getPitchObject (i)->setDisplayedPitch (p);
            mixer->addSourceToTrack (voice, t, false, true);
            mixer->setTrackColour (t, colours[t]);
            voices.push_back (voice);
        }
        mixer->setTrackActive (0, true);

        root.setSize (1000, 400);
        view = new CtvrJPitchView (&undo, &manager, nullptr, &looks, nullptr);
        root.addAndMakeVisible (view);
        view->setBounds (root.getLocalBounds());
        view->refreshFromModel();
        display = view->getPitchDisplay();
        display->updateAdditionalBar();
        view->getZoomableViewport()->setViewPosition (0, juce::roundToInt ((127 - 63) * display->getRowHeight()));
    }

    ~PitchViewWindow() override { root.deleteAllChildren(); }

    juce::Rectangle<int> inRoot (juce::Component& c) { return root.getLocalArea (c.getParentComponent(), c.getBounds()); }

    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;
    std::vector<TestPSOLAVoice*> voices;
    CtvrJCantorelAudioViewLooks looks;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    InfoRoot root;
    CtvrJPitchView* view = nullptr;
    CtvrJPitchDisplay* display = nullptr;
};
} // namespace

TEST_F (PitchViewWindow, ARubberBandAndTheDeleteKeyRemoveTwoNotesAndNothingElse)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());

    auto& first = *display->getNoteObject (0, 0);
    auto& second = *display->getNoteObject (0, 1);
    const auto gone = { inRoot (first), inRoot (second) };
    std::vector<juce::Rectangle<int>> kept;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 3; ++i)
            if (t != 0 || i == 2)
                kept.push_back (inRoot (*display->getNoteObject (t, i)));
    for (auto& r : gone)
        ASSERT_TRUE (root.getLocalBounds().contains (r)) << r.toString();
    const auto before = window.capture();
    writeScreenshot (before, "pitch_view_before_delete");

    // Through the middles of the first two notes, from left of the first.
    const auto a = inRoot (first), b = inRoot (second);
    const juce::Point<float> from ((float) a.getX() - 10.0f, (float) a.getCentreY() - 1.0f);
    const juce::Point<float> to ((float) b.getRight() - 4.0f, (float) a.getCentreY() + 1.0f);
    window.pressMouse (from);
    for (float f : { 0.25f, 0.5f, 0.75f, 1.0f })
        window.dragMouse (from + (to - from) * f);
    window.releaseMouse (to);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (display->getSelection().getNumSelected(), 2);

    EXPECT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (voices[0]->getNumPitchObjects(), 1);
    const auto after = window.capture();
    writeScreenshot (after, "pitch_view_after_delete");

    // Where the notes were, the key row shows: the same colour as the row left of them.
    for (auto& r : gone)
    {
        const auto row = pixelAt (after, a.getX() - 20, r.getCentreY());
        EXPECT_TRUE (coloursNear (pixelAt (after, r.getCentreX(), r.getCentreY()), row, 10)) << r.toString();
        EXPECT_FALSE (coloursNear (pixelAt (before, r.getCentreX(), r.getCentreY()), row, 10)) << r.toString();
    }
    for (auto& r : kept)
    {
        const auto inner = r.reduced (2).getIntersection (root.getLocalBounds().reduced (0, 30));
        for (int y = inner.getY(); y < inner.getBottom(); y += 2)
            for (int x = inner.getX(); x < inner.getRight(); x += 3)
                ASSERT_TRUE (coloursNear (pixelAt (after, x, y), pixelAt (before, x, y), 2)) << r.toString() << " " << x << "," << y;
    }
}

TEST_F (PitchViewWindow, ActivatingAVoiceShowsItsNameInABubbleThatGoesAway)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    mixer->setTrackName (2, "Tenor");
    const auto shownFrom = juce::Time::getMillisecondCounter();
    EXPECT_EQ (display->activateTrack (2), 0);
    EXPECT_TRUE (mixer->isTrackActive (2));
    auto* bubble = display->getActivationBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isOnDesktop());
    EXPECT_TRUE (bubble->isVisible());

    // The text is the name with an empty line above and two below: drawn as a bubble of our
    // own with that text draws it.
    juce::BubbleMessageComponent expected;
    expected.showAt (juce::Rectangle<int> (0, 0, 10, 10), juce::AttributedString ("\nTenor\n\n"), 0);
    const auto contentOf = [] (juce::BubbleMessageComponent& b) {
        int w = 0, h = 0;
        b.getContentSize (w, h);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        b.paintContent (g, w, h);
        return image;
    };
    const auto drawn = contentOf (*bubble), wanted = contentOf (expected);
    ASSERT_EQ (drawn.getBounds(), wanted.getBounds());
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) == wanted.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (differing, 0);
    const auto shot = bubble->createComponentSnapshot (bubble->getLocalBounds());
    writeScreenshot (shot, "pitch_view_activation_bubble");
    // Three lines of text around the name: taller than it is for one line; the name's glyphs
    // stand out from the bubble's fill in its middle.
    EXPECT_GT (bubble->getHeight(), 40);
    const auto fill = pixelAt (shot, shot.getWidth() / 2, shot.getHeight() - 8);
    int ink = 0;
    for (int y = shot.getHeight() / 3; y < 2 * shot.getHeight() / 3; ++y)
        for (int x = shot.getWidth() / 4; x < 3 * shot.getWidth() / 4; ++x)
            ink += coloursNear (pixelAt (shot, x, y), fill, 30) ? 0 : 1;
    EXPECT_GT (ink, 10);

    // Already active: no second bubble. The bubble stays its 2800 ms, then fades.
    EXPECT_NE (display->activateTrack (2), 0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! bubble->isVisible(); }, 20000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownFrom, 2800u);
}
