// The piano roll in a real window with the product looks: four voices, handle views, the pitch
// curve, hover help from the keyboard, and an edit-mode switch under the pointer.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "resources/CtvrJContextInfo.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"

#include "PitchRollTestFixtures.h"
#include "PianoRollTestView.h"
#include "support/juce/Screenshots.h"
#include "support/juce/SyntheticInput.h"
#include "support/juce/TestDisplay.h"

using namespace testsupport;
using namespace pitchtest;

namespace
{
// Stores the text of the latest showInfo call so a test can read the hover help; hideInfo does
// nothing, so the last text stays readable after the pointer has moved on.
struct RecordingInfo : CtvrJContextInfo::InfoComponent
{
    void showInfo (juce::Component*, const juce::String& text, int) override { shown = text; }
    void hideInfo (juce::Component*) override {}
    juce::String shown;
};

// The window's root component is also the context-info container and hands out its own
// RecordingInfo, so help shown for components inside it, such as the keyboard, lands in root.info.
struct InfoRoot : juce::Component, CtvrJContextInfo::ContainingComponent
{
    CtvrJContextInfo::InfoComponent* getInfoComponent() override { return &info; }
    RecordingInfo info;
};

using pitchtest::PianoRollView;

// Product looks, four voices on mixer tracks 0 to 3 and a 900 x 600 piano-roll view inside root;
// each test opens its own window, so a machine without a display can skip before anything is
// shown.
struct PianoRollWindow : ::testing::Test
{
    PianoRollWindow()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        // Voice 0 sings 62 then 63.3; the others one long note each.
        addVoice (0, { { 20, 60, 62.0f }, { 60, 100, 62.0f }, { 110, 170, 62.0f } });
        addVoice (1, { { 30, 90, 65.0f } });
        addVoice (2, { { 40, 110, 69.0f } });
        addVoice (3, { { 50, 120, 57.0f } });
        // One colour per track, set before the view is built.
        const juce::Colour colours[] = { { 70, 160, 90 }, { 200, 110, 40 }, { 60, 110, 210 }, { 180, 60, 160 } };
        for (int t = 0; t < 4; ++t)
            mixer->setTrackColour (t, colours[t]);
        mixer->setTrackActive (0, true);
        // The marks of voice 0 stay near 62 (62 ± 0.3), so its second note is displayed 1.3 above
        // what the curve sings.
        voices[0]->getPitchObject (1)->setDisplayedPitch (63.3f);

        root.setSize (900, 600);
        view = new PianoRollView (&looks, &undo, &manager);
        root.addAndMakeVisible (view);
        view->setBounds (0, 0, 900, 600);
        display = view->pitchDisplay;
        // Tracks are added in voice order, so display track t is voice t.
        for (auto* v : voices)
            display->addTrack (v);
        // Rows 75 down to about 30 in view.
        view->showTwelvePixelRowsFrom (75);
    }

    // Deletes the view, which was created with new and added as root's child.
    ~PianoRollWindow() override { root.deleteAllChildren(); }

    // Every note list needs at least one note, because the first note's pitch is read. Marks come
    // every spacing samples over 2 s at that pitch plus 0.3·sin(0.0002·p). For example, at sample
    // p = 7854 the sine is about 1, so a voice singing 62 is at 62.3 there.
    void addVoice (int track, std::initializer_list<NoteSpec> notes)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
        const float sung = notes.begin()->pitch;
        fake.addMarks (0, (int) (2.0 * rate), spacing, [sung] (int p) { return sung + 0.3f * std::sin ((float) p * 0.0002f); });
        auto* voice = new TestPSOLAVoice (fake, 2.0);
        for (auto& n : notes)
            PitchRollFixture::addNote (*voice, n);
        mixer->addSourceToTrack (voice, track, false, true);
        voices.push_back (voice);
    }

    // Maps a point from c's coordinates into root's, as floats, which is the form the window's
    // mouse moves and pixelAt lookups are given here.
    juce::Point<float> inRoot (juce::Component& c, juce::Point<int> p)
    {
        return root.getLocalPoint (&c, p).toFloat();
    }

    // Each voice keeps a reference to its fake; declared first, the fakes are destroyed after
    // every member below.
    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;
    CtvrJCantorelAudioViewLooks looks;
    juce::UndoManager undo;
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    std::vector<TestPSOLAVoice*> voices;
    InfoRoot root;
    PianoRollView* view = nullptr;
    CtvrJPitchDisplay* display = nullptr;
};
} // namespace

TEST_F (PianoRollWindow, FourVoicesHandleViewsCurveAndKeyboardHelp)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_TRUE (display->isShowing());
    // With 12-px rows and pitch 127 at the display's top, showing 75 first puts the display at
    // -(127 - 75) · 12 = -624.
    ASSERT_EQ (display->getY(), -(127 - 75) * 12);
    ASSERT_TRUE (display->isPitchCurveVisible());

    window.capture();   // a first plain drawing gives every note its colour
    auto& advanced = *display->getNoteObject (0, 0);
    auto& vibrato = *display->getNoteObject (0, 1);
    // Note 0 shows its handles; note 1 shows them in the vibrato view. Both are repainted so the
    // next capture shows them.
    NoteState::shown (advanced) = 1;
    NoteState::shown (vibrato) = 1;
    NoteState::vibrato (vibrato) = 1;
    advanced.repaint();
    vibrato.repaint();

    // Through the window to the keyboard's key of pitch 60.
    auto& keyboard = *view->keyboard;
    // The middle of pitch 60's key row: (127 - 60) · 12 + 6 = 810 px down the keyboard, 20 px in.
    const auto key60 = inRoot (keyboard, { 20, (127 - 60) * 12 + 6 });
    // The pointer approaches from the right, 30 px above the key, so the window gets a run of
    // moves before it reaches the key.
    for (float x : { 600.0f, 400.0f, 200.0f, 60.0f })
        window.moveMouse ({ x, key60.y - 30.0f });
    window.moveMouse (key60);
    EXPECT_EQ (root.info.shown, "Snap all selected notes to C-5");

    const auto image = window.capture();
    writeScreenshot (image, "piano_roll_four_voices");

    // Every voice's notes show over their key rows.
    const auto whiteRow = getColourProperty (display, "white_key_background_color", true, juce::Colours::black);
    // For each track, the centre of note 0 must differ by more than 6 from the display pixel 20 px
    // to the note's left on the same row.
    for (int t = 0; t < 4; ++t)
    {
        auto& note = *display->getNoteObject (t, 0);
        ASSERT_TRUE (note.isVisible()) << t;
        const auto at = inRoot (note, { note.getWidth() / 2, note.getHeight() / 2 }).toInt();
        const auto background = inRoot (*display, { note.getX() - 20, note.getY() + note.getHeight() / 2 }).toInt();
        EXPECT_FALSE (coloursNear (pixelAt (image, at.x, at.y), pixelAt (image, background.x, background.y), 6))
            << t << " " << describe (pixelAt (image, at.x, at.y));
    }

    // Pitch 61's row is the black-key background laid over the display's own.
    const int x = (int) inRoot (*display, { 610, 0 }).x;
    const auto row60 = pixelAt (image, x, (int) inRoot (*display, { 0, (127 - 60) * 12 + 6 }).y);
    const auto row61 = pixelAt (image, x, (int) inRoot (*display, { 0, (127 - 61) * 12 + 6 }).y);
    const auto blackRow = getColourProperty (display, "black_key_background_color", true, juce::Colours::black);
    EXPECT_TRUE (coloursNear (row61, row60.overlaidWith (blackRow), 2)) << describe (row61) << describe (row60);
    // Laying the white-key colour over row 60 moves it by at most 1, so only the black-key rows
    // visibly change.
    EXPECT_TRUE (coloursNear (row60, row60.overlaidWith (whiteRow), 1));
    EXPECT_FALSE (coloursNear (row60, row61, 2));
    ASSERT_TRUE (drainPostedMessages());
}

TEST_F (PianoRollWindow, AnEditModeSwitchUnderThePointerChangesTheHandleViewAtOnce)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    ASSERT_TRUE (drainPostedMessages());

    // The hovered note is note 2 of voice 0; note 0 is away from the pointer and must not react.
    auto& hovered = *display->getNoteObject (0, 2);
    auto& elsewhere = *display->getNoteObject (0, 0);
    // The pointer itself goes there too: whether the mouse is over a component is asked of it.
    const juce::Point<int> middle (hovered.getWidth() / 2, hovered.getHeight() / 2);
    juce::Desktop::setMousePosition (hovered.localPointToGlobal (middle));
    window.moveMouse (inRoot (hovered, middle));
    ASSERT_TRUE (hovered.isMouseOver (true));
    // Before any mode switch, hovering alone shows no handles.
    ASSERT_FALSE (hovered.areHandlesShown());

    // Switching on advanced mode while the pointer rests on a note shows that note's handles,
    // without another mouse move.
    display->setAdvancedEditMode (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return hovered.areHandlesShown(); }, 10000));
    EXPECT_FALSE (hovered.isVibratoView());
    EXPECT_FALSE (elsewhere.areHandlesShown());

    // Vibrato mode turns the hovered note's handle view into the vibrato view.
    display->setVibratoEditMode (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return hovered.isVibratoView(); }, 10000));
    writeScreenshot (window.capture(), "piano_roll_vibrato_under_pointer");

    // Turning advanced mode off hides the handles even though vibrato mode is still on.
    display->setAdvancedEditMode (false);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! hovered.areHandlesShown(); }, 10000));
    // The pointer leaves and the pending messages are handled, so none are left over when the
    // window closes.
    window.leaveWindow();
    ASSERT_TRUE (drainPostedMessages());
}
