// The piano-roll view headless: its layout values, which mixer sources it shows, a refresh that
// reaches every voice, the copy of notes of two voices to the clipboard and the edit-mode message.
#include "engine/CtvrJAudioClipboard.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"
#include "views/pitch/CtvrJPitchView.h"

#include "NoteEditingFixtures.h"
#include "support/engine/TestVoice.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
// A view of 1000 x 400 that is never put on screen, built with a clipboard, whose messages are
// recorded by log.
struct PitchViewTest : ::testing::Test
{
    PitchViewTest()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        view.setBounds (0, 0, 1000, 400);
        view.addListener (&log);
    }
    // The destructor body runs before any member is destroyed, so log is removed while the view
    // still exists.
    ~PitchViewTest() override { view.removeListener (&log); }

    // Every voice is 3 s long and its marks sing 60; each note carries its own pitch.
    TestPSOLAVoice* addVoice (int track, std::initializer_list<NoteSpec> notes)
    {
        auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
        fake.addMarks (0, (int) (3.0 * rate), spacing, [] (int) { return 60.0f; });
        auto* voice = new TestPSOLAVoice (fake, 3.0);
        for (auto& n : notes)
            PitchRollFixture::addNote (*voice, n);
        mixer->addSourceToTrack (voice, track, false, true);
        return voice;
    }

    CtvrJPitchDisplay& display() { return *view.getPitchDisplay(); }

    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;
    guitest::WidgetTestLook look;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    CtvrJAudioClipboard clipboard { &manager };
    // log is destroyed before the view because it is declared after it; the destructor has already
    // detached it by then.
    CtvrJPitchView view { &undo, &manager, &clipboard, nullptr, nullptr };
    MessageLog log;
};
} // namespace

TEST_F (PitchViewTest, LayoutAndTheSourcesItShows)
{
    EXPECT_EQ (view.getRulerHeight(), 20);
    EXPECT_EQ (view.getVerticalDisplayViewport()->getWidth(), 48);
    EXPECT_NE (dynamic_cast<CtvrJKeyboardDisplay*> (view.getVerticalDisplay()), nullptr);

    // A plain TestVoice gets no display track after a refresh.
    mixer->addSourceToTrack (new TestVoice (2.0), 0, false, true);
    view.refreshFromModel();
    EXPECT_EQ (display().getNumDisplayTracks(), 0);

    // The first voice gains a note and the second one too: both follow in one refresh.
    auto* first = addVoice (1, { { 20, 60, 60.0f } });
    auto* second = addVoice (2, { { 20, 60, 60.0f } });
    view.refreshFromModel();
    ASSERT_EQ (display().getNumDisplayTracks(), 2);
    // Notes are appended after the display already holds both tracks; a single refresh brings each
    // track to two objects.
    PitchRollFixture::addNote (*first, { 100, 140, 62.0f });
    PitchRollFixture::addNote (*second, { 100, 140, 62.0f });
    view.refreshFromModel();
    EXPECT_EQ (display().getDisplayTrack (0)->objects.size(), 2);
    EXPECT_EQ (display().getDisplayTrack (1)->objects.size(), 2);
}

TEST_F (PitchViewTest, ANewVoiceFitsTheRowsAndTheKeyboardFollows)
{
    addVoice (0, { { 20, 60, 60.0f } });
    view.refreshFromModel();
    ASSERT_EQ (display().getNumDisplayTracks(), 1);
    display().updateAdditionalBar();

    // The voice sings 60: pitches 51 to 69 fill the visible area, 69 at the top, and the
    // keyboard shows the same rows.
    const int visible = display().getParentHeight();
    // Twenty rows fill the parent; for a parent 400 high, that gives 20-px rows.
    EXPECT_NEAR (display().getRowHeight(), visible / 20.0f, 0.05f);
    // Pitch 69 sits at the top, so the display is moved up by 58 rows: 127 - 69.
    EXPECT_NEAR (display().getY(), -(127 - 69) * display().getRowHeight(), 1.0f);
    auto* keyboard = view.getVerticalDisplay();
    EXPECT_FLOAT_EQ (keyboard->getRowHeight(), display().getRowHeight());
    EXPECT_EQ (keyboard->getY(), display().getY());
    // The note's centre, in the parent's coordinates, falls inside the visible height.
    const int middle = display().getY() + display().getNoteObject (0, 0)->getBounds().getCentreY();
    EXPECT_GT (middle, 0);
    EXPECT_LT (middle, visible);
}

TEST_F (PitchViewTest, CopyTakesTheNotesOfBothVoicesCroppedToTheirSpan)
{
    auto* first = addVoice (0, { { 50, 100, 60.0f }, { 150, 200, 62.0f } });
    auto* second = addVoice (1, { { 80, 120, 55.0f }, { 200, 260, 57.0f } });
    view.refreshFromModel();
    // The second note of voice 0 (marks 150 to 200) and the first note of voice 1 (marks 80 to
    // 120) are selected.
    display().getSelection().addToSelection (display().getNoteObject (0, 1));
    display().getSelection().addToSelection (display().getNoteObject (1, 0));

    view.copySelectionToClipboard();
    ASSERT_EQ (clipboard.getNumSelectedSources(), 2);
    // The selected sources are listed in track order.
    EXPECT_EQ (clipboard.getSelectedSource (0), first);
    EXPECT_EQ (clipboard.getSelectedSource (1), second);
    ASSERT_EQ (clipboard.getNumCopiedSources(), 2);
    // From the earliest selected start (0.8 s) to the latest selected end (2.0 s).
    std::unique_ptr<juce::Array<CtvrJAudioClipboard::Source*>> copies (clipboard.getCopiedSources());
    for (auto* copy : *copies)
    {
        // A copy's start is its region start plus its playback offset.
        EXPECT_NEAR (copy->getRegionStart() + copy->getPlaybackOffset(), 0.8, 1e-3);
        EXPECT_NEAR (copy->getEndTime(), 2.0, 1e-3);
        delete copy;
    }
}

TEST_F (PitchViewTest, SwitchingAdvancedEditSaysEditModeChangedWithTheResultingMode)
{
    struct Case
    {
        bool allowed;
        float sent;
    };
    // When edit modes are not allowed, advanced mode stays off and the message carries 0; when
    // they are allowed, it carries 1. In both cases exactly one message is sent.
    for (auto& c : { Case { false, 0.0f }, Case { true, 1.0f } })
    {
        // The log is cleared for each case, so the count covers only this case's switch.
        log.entries.clear();
        display().setEditModesAllowed (c.allowed);
        view.setAdvancedEditMode (true);
        ASSERT_TRUE (drainPostedMessages());
        EXPECT_EQ (view.isAdvancedEditMode(), c.allowed);
        ASSERT_EQ (log.count ("EditModeChanged"), 1) << c.allowed;
        for (auto& e : log.entries)
        {
            if (e.name == "EditModeChanged")
            {
                EXPECT_EQ (e.value, c.sent);
            }
        }
        // Switching back off and handling the messages means the next case starts with the mode
        // off and no message pending.
        view.setAdvancedEditMode (false);
        ASSERT_TRUE (drainPostedMessages());
    }
}
