// The hybrid view in a real window under the product's looks, over a harmonized melody in
// D major: the capture shows the grand staff, both clefs faded, the key signature's sharps in
// their glyph boxes and the natural before a harmony part's F.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/score/ScoreNotation.h"

#include "ScoreTestFixtures.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

using namespace scoretest;
using namespace scorenotation;

namespace
{
struct ScoreViewWindow : ::testing::Test
{
    ScoreViewWindow()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        // The melody (D, E, F sharp, G) harmonized over 0.5-2.5 s by two parts a third and a
        // sixth below, the second part's third note an F natural.
        melody = harmonyVoice ({ { 50, 100, 74.0f }, { 100, 150, 76.0f }, { 150, 200, 78.0f }, { 200, 250, 79.0f } });
        controller = new KeyedMainController();
        controller->key = 2;
        controller->setMelodySource (melody, false);
        sub = new KeyedSubController();
        sub->key = 2;
        controller->addSubController (sub);
        const float lower[2][4] = { { 71.0f, 73.0f, 74.0f, 76.0f }, { 66.0f, 67.0f, 65.0f, 71.0f } };
        for (auto& p : lower)
        {
            auto* part = harmonyVoice ({ { 50, 100, p[0] }, { 100, 150, p[1] }, { 150, 200, p[2] }, { 200, 250, p[3] } });
            part->setOutputKeyIndex (2);
            sub->addVoice (part);
            parts.push_back (part);
        }
        const juce::Colour colours[] = { { 255, 203, 42 }, { 238, 55, 50 }, { 156, 179, 244 } };
        mixer->addSourceToTrack (melody, 0, false, true);
        mixer->addSourceToTrack (parts[0], 1, false, true);
        mixer->addSourceToTrack (parts[1], 2, false, true);
        for (int t = 0; t < 3; ++t)
            mixer->setTrackColour (t, colours[t]);
        mixer->setTrackActive (0, true);

        root.setSize (1000, 520);
        view = new CtvrJScoreView (&undo, &manager, nullptr, &looks, nullptr);
        root.addAndMakeVisible (view);
        view->setBounds (root.getLocalBounds());
        view->refreshFromModel();
        display = view->getScoreDisplay();
        display->updateAdditionalBar();
        view->resized();
    }

    ~ScoreViewWindow() override { root.deleteAllChildren(); }

    TestHarmonyVoice* harmonyVoice (std::initializer_list<NoteSpec> notes)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
        fake.addMarks (0, (int) (3.0 * rate), spacing, [] (int) { return 70.0f; });
        auto* v = new TestHarmonyVoice (fake, 3.0);
        for (auto& n : notes)
            v->addNote (n.first, n.stop, n.pitch)->setDisplayedPitch (n.pitch);
        return v;
    }

    juce::Rectangle<int> inRoot (juce::Component& c, juce::Rectangle<float> r)
    {
        return root.getLocalArea (&c, r).toNearestInt();
    }

    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;
    CtvrJCantorelAudioViewLooks looks;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    TestHarmonyVoice* melody = nullptr;
    std::vector<TestHarmonyVoice*> parts;
    KeyedMainController* controller = nullptr;
    KeyedSubController* sub = nullptr;
    InfoRoot root;
    CtvrJScoreView* view = nullptr;
    CtvrJScoreDisplay* display = nullptr;
};
} // namespace

TEST_F (ScoreViewWindow, AHarmonizedMelodyShowsOnTheGrandStaffWithItsKeySignatureAndAccidentals)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    auto* clefs = view->getClefColumn();
    const float rh = display->getRowHeight();
    ASSERT_GE (rh, 3.0f);
    ASSERT_LE (rh, 12.0f);

    // Both staves in view.
    const auto trebleTop = inRoot (*display, { 0.0f, (float) yOfStaffPosition (staffPosition (77.0f, false) + 12.0f / 7.0f, rh), 1.0f, 1.0f });
    const auto bassBottom = inRoot (*display, { 0.0f, (float) yOfStaffPosition (staffPosition (43.0f, false) + 12.0f / 7.0f, rh), 1.0f, 1.0f });
    ASSERT_GT (trebleTop.getY(), 0);
    ASSERT_LT (bassBottom.getY(), root.getHeight());

    const auto shot = window.capture();
    writeScreenshot (shot, "score_view_harmonized");

    // The same window with the music in C major: no signature, no accidental before the F.
    controller->key = 0;
    sub->key = 0;
    for (auto* p : parts)
        p->setOutputKeyIndex (0);
    display->refreshNotes (nullptr);
    display->repaint();
    ASSERT_TRUE (drainPostedMessages());
    const auto plain = window.capture();
    writeScreenshot (plain, "score_view_c_major");
    controller->key = 2;
    sub->key = 2;
    for (auto* p : parts)
        p->setOutputKeyIndex (2);

    // The key signature: F sharp and C sharp on each staff, at the start of the melody's track.
    const auto regions = display->collectSignatureRegions();
    const auto drawn = std::find_if (regions.begin(), regions.end(), [] (auto& r) { return r.endX > r.startX; });
    ASSERT_NE (drawn, regions.end());
    EXPECT_EQ (drawn->key, 2);
    for (int i = 0; i < 2; ++i)
        for (bool treble : { true, false })
        {
            const auto box = inRoot (*display, display->getAccidentalBox (*drawn, i, treble));
            EXPECT_GT (differingPixels (shot, plain, box), 15) << i << (treble ? " treble" : " bass") << " " << box.toString();
        }

    // The natural before the second part's F, drawn in its note's accidental box.
    display->refreshNotes (nullptr);
    auto* f = dynamic_cast<CtvrJScoreDisplayObject*> (display->getNoteObject (2, 2));
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getAccidental(), naturalChar);
    const float h = 3.0f * rh - 2.66f;
    const auto accidentalBox = inRoot (*f, { 1.0f, -(float) (int) (2.0f * h * 0.25f), (float) (int) juce::jmin ((float) f->getWidth(), h),
                                             (float) (int) (2.0f * h) })
                                   .getIntersection (inRoot (*f, f->getLocalBounds().toFloat()));
    EXPECT_GT (differingPixels (shot, plain, accidentalBox), 10) << accidentalBox.toString();

    // The clefs show at 30 %: inked, but nowhere near black between the staff lines.
    for (bool treble : { true, false })
    {
        const auto area = inRoot (*clefs, clefs->getClefArea (treble)).getIntersection (inRoot (*clefs, clefs->getLocalBounds().toFloat()));
        ASSERT_FALSE (area.isEmpty());
        const auto ink = clefInk (shot, area, pixelAt (shot, area.getX() + 1, 2));
        EXPECT_GT (ink.inked, 30) << (treble ? "treble" : "bass");
        EXPECT_LT (ink.black, 5) << (treble ? "treble" : "bass");
    }
}
