// Deleting the selected notes of a pitch display: a selection that alternates between voices
// deletes exactly the selected notes, undo and redo give exactly the same states, and the note
// objects of every voice are rebuilt each way (this suite runs in the sanitizer build).
#include "resources/LoadTimeLocks.h"
#include "views/pitch/CtvrJPitchDisplay.h"

#include "gui/NoteEditingFixtures.h"

#include <thread>

using namespace testsupport;
using namespace noteedit;

namespace
{
struct TwoVoiceDelete : NoteEditing
{
    TwoVoiceDelete()
    {
        first = makeVoice (0, { { 20, 60, 60.0f }, { 60, 100, 62.0f }, { 100, 140, 64.0f } });
        second = makeVoice (1, { { 30, 80, 55.0f }, { 80, 130, 57.0f } });
        mixer->setTrackActive (0, true);
        display.refreshNotes (nullptr);
    }

    static std::vector<int> startsOf (CtvrJPositionablePSOLASource& voice)
    {
        std::vector<int> s;
        for (int i = 0; i < voice.getNumPitchObjects(); ++i)
            s.push_back (voice.getPitchObject (i)->iCurStartSamplePos);
        return s;
    }

    // Every note object is bound to the note of its own index.
    void expectObjectsBound()
    {
        for (int t = 0; t < 2; ++t)
        {
            auto* voice = display.getVoiceOfTrack (t);
            ASSERT_NE (voice, nullptr);
            ASSERT_EQ (display.getDisplayTrack (t)->objects.size(), voice->getNumPitchObjects()) << t;
            for (int i = 0; i < voice->getNumPitchObjects(); ++i)
                EXPECT_EQ (noteObject (t, i).getModel(), voice->getPitchObject (i)) << t << " " << i;
        }
    }

    // Notes a (first of voice 1), c (first of voice 2) and b (last of voice 1), in that order.
    void selectACB()
    {
        auto& sel = display.getSelection();
        sel.addToSelection (&noteObject (0, 0));
        sel.addToSelection (&noteObject (1, 0));
        sel.addToSelection (&noteObject (0, 2));
    }

    TestPSOLAVoice* first = nullptr;
    TestPSOLAVoice* second = nullptr;
};
} // namespace

TEST_F (TwoVoiceDelete, ASelectionAlternatingBetweenVoicesDeletesExactlyItsNotesAndUndoesExactly)
{
    const auto firstBefore = stateOf (*first), secondBefore = stateOf (*second);
    const int keptFirst = first->getPitchObject (1)->iCurStartSamplePos;
    const int keptSecond = second->getPitchObject (1)->iCurStartSamplePos;

    selectACB();
    ASSERT_TRUE (display.deleteSelectedObjects());
    EXPECT_EQ (startsOf (*first), (std::vector<int> { keptFirst }));
    EXPECT_EQ (startsOf (*second), (std::vector<int> { keptSecond }));
    EXPECT_EQ (display.getSelection().getNumSelected(), 0);
    EXPECT_EQ (undo.getUndoDescription(), "delete pitch");
    expectObjectsBound();
    const auto firstAfter = stateOf (*first), secondAfter = stateOf (*second);

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (stateOf (*first), firstBefore) << round;
        EXPECT_EQ (stateOf (*second), secondBefore) << round;
        expectObjectsBound();
        ASSERT_TRUE (undo.redo());
        EXPECT_EQ (stateOf (*first), firstAfter) << round;
        EXPECT_EQ (stateOf (*second), secondAfter) << round;
        expectObjectsBound();
    }
}

TEST_F (TwoVoiceDelete, UpdateActionsStandAroundTheDeletesOfEveryTrack)
{
    // Only the announcements tell: the views rebuild once before each track's deletes and once
    // per track after all of them.
    int announcements = 0;
    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter { announcements };
    mixer->addChangeListener (&counter);

    selectACB();
    display.deleteSelectedObjects();
    EXPECT_EQ (announcements, 4);
    announcements = 0;
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (announcements, 4);
    mixer->removeChangeListener (&counter);
}

TEST_F (TwoVoiceDelete, TheDeleteKeysDeleteUnderTheSharedNoteLockAndOtherKeysPassOn)
{
    struct Case
    {
        juce::KeyPress key;
        bool handled;
    };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::deleteKey), true },
        { juce::KeyPress (juce::KeyPress::backspaceKey), true },
        { juce::KeyPress ('a'), false },
        { juce::KeyPress (juce::KeyPress::returnKey), false },
    };
    for (auto& c : cases)
    {
        const int before = first->getNumPitchObjects();
        display.getSelection().addToSelection (&noteObject (0, 0));
        EXPECT_EQ (display.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (first->getNumPitchObjects(), c.handled ? before - 1 : before) << c.key.getTextDescription();
        EXPECT_EQ (display.isRebuilding(), c.handled) << c.key.getTextDescription();
        display.setRebuilding (false);
        display.deselectAll();
        if (c.handled)
        {
            ASSERT_TRUE (undo.undo());
        }
    }

    // While the key's delete announces its changes, another thread cannot take the shared lock.
    struct LockProbe : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            std::thread other ([this] {
                const juce::ScopedTryLock tl (pitchViewDeleteLock);
                freeElsewhere = freeElsewhere || tl.isLocked();
            });
            other.join();
            ++calls;
        }
        bool freeElsewhere = false;
        int calls = 0;
    } probe;
    mixer->addChangeListener (&probe);
    display.getSelection().addToSelection (&noteObject (0, 1));
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    mixer->removeChangeListener (&probe);
    EXPECT_EQ (first->getNumPitchObjects(), 2);
    EXPECT_GT (probe.calls, 0);
    EXPECT_FALSE (probe.freeElsewhere);
}
