// A piano-roll view with four voices driven as a user would: a rubber band over two notes and a
// pitch drag, a click and the Delete key, a split at the cursor; three undos give the voices'
// starting state back and three redos the end state.
#include "views/pitch/CtvrJPitchView.h"

#include "NoteEditingFixtures.h"

using namespace testsupport;
using namespace noteedit;

namespace
{
struct PianoRollSession : ::testing::Test
{
    PianoRollSession()
    {
        mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
        manager.addMixer (mixer);
        manager.setCurrentMixer (0, false);
        for (int t = 0; t < 4; ++t)
        {
            auto& fake = *fakes.emplace_back (std::make_unique<FakeVoiceAnalysis>());
            fake.addMarks (0, (int) (3.0 * rate), spacing, [t] (int) { return 60.0f - 5.0f * (float) t; });
            auto* voice = new TestPSOLAVoice (fake, 3.0);
            const float p = 60.0f - 5.0f * (float) t;
            for (auto n : { NoteSpec { 50, 100, p }, NoteSpec { 100, 150, p }, NoteSpec { 200, 250, p } })
                PitchRollFixture::addNote (*voice, n);
            for (int i = 0; i < 3; ++i)
                voice->getPitchObject (i)->setDisplayedPitch (p);
            mixer->addSourceToTrack (voice, t, false, true);
            voices.push_back (voice);
        }
        mixer->setTrackActive (0, true);
        view.setLookAndFeel (&look);
        view.setBounds (0, 0, 1000, 400);
        view.setVisible (true);
        view.refreshFromModel();
        display().updateAdditionalBar();
    }
    ~PianoRollSession() override { view.setLookAndFeel (nullptr); }

    CtvrJPitchDisplay& display() { return *view.getPitchDisplay(); }
    CtvrJPitchDisplayObject& note (int i) { return *display().getNoteObject (0, i); }

    std::string state() const
    {
        std::string s;
        for (auto* v : voices)
            s += NoteEditing::stateOf (*v) + "--\n";
        return s;
    }

    std::vector<std::unique_ptr<FakeVoiceAnalysis>> fakes;
    std::vector<TestPSOLAVoice*> voices;
    guitest::WidgetTestLook look;
    ScopedInputState input;
    juce::UndoManager undo { 30000, 30 };
    CtvrJMixerManager manager { true };
    CtvrJPositionableMixerAudioSource* mixer = nullptr;
    CtvrJPitchView view { &undo, &manager, nullptr, nullptr, nullptr };
};
} // namespace

TEST_F (PianoRollSession, ThreeEditsUndoToTheStartAndRedoToTheEnd)
{
    const auto start = state();

    // Step 1: a rubber band through the middles of the first two notes, then a pitch drag.
    const auto a = note (0).getBounds(), b = note (1).getBounds();
    const juce::Point<float> from ((float) a.getX() + 5.0f, (float) a.getCentreY());
    const juce::Point<float> to ((float) b.getRight() - 5.0f, (float) a.getCentreY() + 1.0f);
    sendMouseDown (display(), from);
    sendMouseDrag (display(), from, to);
    sendMouseUp (display(), from, to);
    ASSERT_EQ (display().getSelection().getNumSelected(), 2);

    const float rh = display().getRowHeight();
    const auto at = NoteEditing::middleOf (note (1), (float) note (1).getWidth() / 2.0f);
    sendMouseMove (note (1), at);
    sendMouseDown (note (1), at);
    sendMouseDrag (note (1), at, at + juce::Point<float> (0.0f, -2.0f * rh));
    sendMouseUp (note (1), at, at + juce::Point<float> (0.0f, -2.0f * rh));
    ASSERT_TRUE (drainPostedMessages());
    EXPECT_EQ (undo.getUndoDescription(), "edit multiple pitches");
    EXPECT_FLOAT_EQ (voices[0]->getPitchObject (0)->getDisplayedPitch(), 62.0f);
    EXPECT_FLOAT_EQ (voices[0]->getPitchObject (1)->getDisplayedPitch(), 62.0f);

    // Step 2: a click on the first of them and the Delete key.
    const auto first = NoteEditing::middleOf (note (0), (float) note (0).getWidth() / 2.0f);
    sendMouseMove (note (0), first);
    sendMouseDown (note (0), first);
    sendMouseUp (note (0), first, first);
    ASSERT_TRUE (drainPostedMessages());
    ASSERT_EQ (display().getSelection().getNumSelected(), 1);
    EXPECT_TRUE (sendKey (display(), juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (undo.getUndoDescription(), "delete pitch");
    EXPECT_EQ (voices[0]->getNumPitchObjects(), 2);

    // Step 3: a split of the note under the cursor.
    display().setTransportPosition (2.2, false, false);
    display().splitSelectionAtCursor();
    EXPECT_EQ (undo.getUndoDescription(), "split pitch");
    EXPECT_EQ (voices[0]->getNumPitchObjects(), 3);
    EXPECT_EQ (undo.getUndoDescriptions().size(), 3);
    const auto end = state();

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (undo.undo());
    EXPECT_EQ (state(), start);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (undo.redo());
    EXPECT_EQ (state(), end);
}
