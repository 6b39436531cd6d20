// A note's pitch dragged through a real window: the advanced view opens under the pointer, the
// drag shows its bubble, the release leaves one undo step.
#include "editor/CtvrJCantorelAudioViewLooks.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrZoomableViewPort.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"

#include "NoteEditingFixtures.h"
#include "PianoRollTestView.h"
#include "support/juce/Screenshots.h"
#include "support/juce/TestDisplay.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
using pitchtest::PianoRollView;

struct NoteEditingWindow : ::testing::Test
{
    NoteEditingWindow()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);

        // The fake analysis has marks across the whole 2 s at a steady pitch of 60, so the added
        // note and its source audio agree.
        fake.addMarks (0, (int) (2.0 * rate), spacing, [] (int) { return 60.0f; });
        voice = new TestPSOLAVoice (fake, 2.0);
        PitchRollFixture::addNote (*voice, { 100, 160, 60.0f });
        mixer->addSourceToTrack (voice, 0, false, true);
        mixer->setTrackColour (0, juce::Colour (70, 160, 90));
        mixer->setTrackActive (0, true);

        root.setSize (900, 600);
        view = new PianoRollView (&looks, &undo, &manager);
        root.addAndMakeVisible (view);
        view->setBounds (0, 0, 900, 600);
        // The display belongs to the view, so this pointer is only valid while the view is alive.
        display = view->pitchDisplay;
        display->addTrack (voice);
        // With 12-px rows, each row a pointer moves is exactly one semitone.
        view->showTwelvePixelRowsFrom (75);
    }

    ~NoteEditingWindow() override { root.deleteAllChildren(); }

    // The window's mouse calls take root coordinates, so points inside a child are mapped up to
    // the root first.
    juce::Point<float> inRoot (juce::Component& c, juce::Point<int> p) { return root.getLocalPoint (&c, p).toFloat(); }

    FakeVoiceAnalysis fake;   // outlives the voice
    CtvrJCantorelAudioViewLooks looks;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    TestPSOLAVoice* voice = nullptr;
    InfoRoot root;
    PianoRollView* view = nullptr;
    CtvrJPitchDisplay* display = nullptr;
};
} // namespace

TEST_F (NoteEditingWindow, APitchDragShowsItsBubbleAndUndoesInOneStep)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    TestWindow window (root);
    // Messages are drained so the window is shown and laid out before advanced edit mode is turned
    // on.
    ASSERT_TRUE (drainPostedMessages());
    display->setAdvancedEditMode (true);
    ASSERT_TRUE (drainPostedMessages());

    auto& note = *display->getNoteObject (0, 0);
    auto* model = voice->getPitchObject (0);
    const juce::Point<int> middle (note.getWidth() / 2, note.getHeight() / 2);
    // The desktop pointer and the window's own move are both set to the note's middle, so either
    // way of reading the pointer finds it there.
    juce::Desktop::setMousePosition (note.localPointToGlobal (middle));
    window.moveMouse (inRoot (note, middle));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return note.areHandlesShown(); }, 10000));
    // A second move after the handles appear lets the note choose its hover handle again, now that
    // the handles exist.
    window.moveMouse (inRoot (note, middle));
    ASSERT_EQ (note.getHandleKind(), 1);
    // The frame before the drag is the baseline for the pixel comparison below.
    const auto before = window.capture();

    const auto start = inRoot (note, middle);
    window.pressMouse (start);
    // Four 6-px steps give 24 px up, which is two 12-px rows: 60 becomes 62, as the bubble says.
    for (float dy : { -6.0f, -12.0f, -18.0f, -24.0f })
        window.dragMouse (start + juce::Point<float> (0.0f, dy));
    EXPECT_FLOAT_EQ (model->getDisplayedPitch(), 62.0f);
    EXPECT_EQ (note.getBubbleText(), "2 semitones\nC-5 -> D-5");

    auto* bubble = note.getBubble();
    ASSERT_NE (bubble, nullptr);
    ASSERT_TRUE (bubble->isVisible());
    const auto during = window.capture();
    writeScreenshot (during, "note_pitch_drag_bubble");

    // The bubble covers the canvas where it shows.
    const auto area = root.getLocalArea (bubble->getParentComponent(), bubble->getBounds()).reduced (6);
    ASSERT_FALSE (area.isEmpty());
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += coloursNear (pixelAt (during, x, y), pixelAt (before, x, y), 8) ? 0 : 1;
    // More than a third of the pixels must differ from the earlier frame by more than the
    // tolerance of 8.
    EXPECT_GT (differing, area.getWidth() * area.getHeight() / 3) << area.toString();
    EXPECT_TRUE (note.areHandlesShown());

    // Releasing at the last drag point adds no extra movement to the edit.
    window.releaseMouse (start + juce::Point<float> (0.0f, -24.0f));
    EXPECT_EQ (undo.getUndoDescription(), "edit pitch");
    EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
    // Undoing once must restore 60 and leave nothing more to undo.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (model->getDisplayedPitch(), 60.0f);
    EXPECT_FALSE (undo.canUndo());
    window.leaveWindow();
    ASSERT_TRUE (drainPostedMessages());
}
