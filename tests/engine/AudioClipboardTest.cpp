// The audio clipboard: selections of voices and notes, copies, crops and pastes into mixers, and
// who owns which voice when mixers, restores and removals free voices around it.
#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/engine/TestVoice.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::FakeVoiceAnalysis;
using testsupport::TestPSOLAVoice;
using testsupport::TestVoice;
using Source = CtvrJMovableStretchableAudioFormatReaderSource;

namespace
{
// Two mixers (the arrangement and a snapshot) with four tracks each; the clipboard is built after
// the manager and goes before it, as in the processor.
struct Fixture
{
    Fixture()
    {
        for (int m = 0; m < 2; ++m)
        {
            auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
            mixer->ensureTrack (4);
            manager.addMixer (mixer);
        }
        manager.setCurrentMixer (0, false);
    }

    CtvrJPositionableMixerAudioSource& mixer (int m) { return *manager.getMixer (m); }

    // A voice on a track of mixer m whose audible start is offset + head.
    TestVoice* place (int m, int track, double offset, double head, double fileSeconds = 30.0)
    {
        auto* v = new TestVoice (fileSeconds);
        v->setPlaybackOffset (offset);
        v->setHeadCut (head);
        mixer (m).addSourceToTrack (v, track, false, true);
        return v;
    }

    int count (int m, Source* v)
    {
        int n = 0;
        for (int i = 0; i < mixer (m).getNumSources(); ++i)
            n += mixer (m).getSource (i) == v ? 1 : 0;
        return n;
    }

    CtvrJMixerManager manager { true };
    CtvrJAudioClipboard clipboard { &manager };
};

double audibleStart (Source* v) { return v->getPlaybackOffset() + v->getHeadCut(); }
} // namespace

TEST (AudioClipboard, CopyingNotesGivesVoicesWithExactlyThoseNotesAndWholeCopiesForTheRest)
{
    FakeVoiceAnalysis fake;
    fake.addMarks (0, 88200, 441, [] (int) { return 60.0f; });
    TestPSOLAVoice a (fake), b (fake);
    for (int i = 0; i < 7; ++i)
    {
        a.addNote (i * 20, i * 20 + 20, 60.0f + (float) i);
        b.addNote (i * 20, i * 20 + 20, 70.0f + (float) i);
    }

    Fixture f;
    f.clipboard.addPitchObjectToSelection (&a, 5);
    f.clipboard.addPitchObjectToSelection (&a, 2);
    // Selected whole first, given notes later: its list stays in its own place.
    f.clipboard.addToSelection (&b);
    f.clipboard.addPitchObjectToSelection (&b, 6);
    EXPECT_EQ (f.clipboard.getNumSelectedSources(), 2);
    f.clipboard.copySelection();
    ASSERT_EQ (f.clipboard.getNumCopiedSources(), 2);

    std::unique_ptr<Source> first (f.clipboard.getCopiedSource (0)), second (f.clipboard.getCopiedSource (1));
    auto* ca = dynamic_cast<CtvrJPositionablePSOLASource*> (first.get());
    auto* cb = dynamic_cast<CtvrJPositionablePSOLASource*> (second.get());
    ASSERT_TRUE (ca != nullptr && cb != nullptr);
    ASSERT_EQ (ca->getNumNotes(), 2);
    EXPECT_FLOAT_EQ (ca->getPitchObject (0)->getTargetMidiPitch(), 62.0f);
    EXPECT_FLOAT_EQ (ca->getPitchObject (1)->getTargetMidiPitch(), 65.0f);
    ASSERT_EQ (cb->getNumNotes(), 1);
    EXPECT_FLOAT_EQ (cb->getPitchObject (0)->getTargetMidiPitch(), 76.0f);

    // A voice without a list beside one with a list is copied whole.
    TestPSOLAVoice c (fake);
    for (int i = 0; i < 3; ++i)
        c.addNote (i * 20, i * 20 + 20, 50.0f);
    f.clipboard.clear();
    f.clipboard.addPitchObjectToSelection (&a, 1);
    f.clipboard.addToSelection (&c);
    f.clipboard.copySelection();
    std::unique_ptr<juce::Array<Source*>> copies (f.clipboard.getCopiedSources());
    ASSERT_EQ (copies->size(), 2);
    std::unique_ptr<Source> one ((*copies)[0]), whole ((*copies)[1]);
    EXPECT_EQ (dynamic_cast<CtvrJPositionablePSOLASource*> (one.get())->getNumNotes(), 1);
    EXPECT_EQ (dynamic_cast<CtvrJPositionablePSOLASource*> (whole.get())->getNumNotes(), 3);
}

TEST (AudioClipboard, PasteKeepsRelativePlacementAndTracks)
{
    Fixture f;
    auto* early = f.place (0, 1, 2.0, 1.0);
    auto* late = f.place (0, 3, 4.5, 0.0);
    f.clipboard.addToSelection (early);
    f.clipboard.addToSelection (late);
    f.clipboard.copySelection();

    const auto placed = f.clipboard.pasteAt (10.0, 2, nullptr);
    ASSERT_EQ (placed.size(), 2);
    EXPECT_NEAR (audibleStart (placed[0]), 10.0, 1e-4);
    EXPECT_NEAR (audibleStart (placed[1]), 11.5, 1e-4);
    EXPECT_EQ (f.mixer (0).getTrackOfSource (placed[0]), 2);
    EXPECT_EQ (f.mixer (0).getTrackOfSource (placed[1]), 4);
    // The copies themselves went in.
    EXPECT_EQ (placed[0], f.clipboard.getCopiedSource (0));
    EXPECT_EQ (placed[1], f.clipboard.getCopiedSource (1));

    // A second paste into the same mixer moves them: each is listed once, on its recorded track.
    const auto again = f.clipboard.pasteAt (20.0, -1, &f.mixer (0));
    EXPECT_EQ (again, placed);
    EXPECT_EQ (f.count (0, placed[0]), 1);
    EXPECT_EQ (f.count (0, placed[1]), 1);
    EXPECT_EQ (f.mixer (0).getNumSources(), 4);
    EXPECT_NEAR (audibleStart (placed[0]), 20.0, 1e-4);
    EXPECT_NEAR (audibleStart (placed[1]), 21.5, 1e-4);
    EXPECT_EQ (f.mixer (0).getTrackOfSource (placed[0]), 1);
    EXPECT_EQ (f.mixer (0).getTrackOfSource (placed[1]), 3);

    // A new track: fresh copies on it.
    const int tracks = f.mixer (0).getNumTracks();
    const auto onNew = f.clipboard.pasteIntoNewTrack();
    EXPECT_EQ (f.mixer (0).getNumTracks(), tracks + 1);
    ASSERT_EQ (onNew.size(), 2);
    for (auto* v : onNew)
    {
        EXPECT_FALSE (placed.contains (v));
        EXPECT_EQ (f.mixer (0).getTrackOfSource (v), tracks);
    }
}

TEST (AudioClipboard, CropCutsTheHeadFirstAndTheTailFromTheUsedLengthThatRemains)
{
    Fixture f;
    auto* v = f.place (0, 0, 2.0, 0.0, 10.0);
    f.clipboard.addToSelection (v);
    f.clipboard.copySelection();
    f.clipboard.cropCopiedSources (5.0, 8.0);
    auto* copy = f.clipboard.getCopiedSource (0);
    std::unique_ptr<Source> owned (copy);
    EXPECT_NEAR (copy->getHeadCut(), 3.0, 1e-4);
    EXPECT_NEAR (copy->getTailCut(), 4.0, 1e-4);
    EXPECT_NEAR (audibleStart (copy), 5.0, 1e-4);
    EXPECT_NEAR (copy->getEndTime(), 8.0, 1e-4);
    // The original is untouched.
    EXPECT_EQ (v->getHeadCut(), 0.0);
}

TEST (AudioClipboard, AVoiceAnotherMixerHoldsIsPastedAsAFreshCopy)
{
    Fixture f;
    auto* v = f.place (0, 1, 2.0, 0.0);
    f.clipboard.addToSelection (v);
    f.clipboard.copySelection();
    const auto inArrangement = f.clipboard.pasteAt (10.0, -1, &f.mixer (0));
    ASSERT_EQ (inArrangement.size(), 1);

    const auto inSnapshot = f.clipboard.pasteAt (30.0, -1, &f.mixer (1));
    ASSERT_EQ (inSnapshot.size(), 1);
    EXPECT_NE (inSnapshot[0], inArrangement[0]);
    EXPECT_EQ (f.count (1, inSnapshot[0]), 1);
    EXPECT_EQ (f.count (1, inArrangement[0]), 0);
    EXPECT_NEAR (audibleStart (inSnapshot[0]), 30.0, 1e-4);
    EXPECT_EQ (f.mixer (1).getTrackOfSource (inSnapshot[0]), 1);

    // The paste action's undo takes the fresh copy out without deleting it; its redo hands it
    // back in place of the copy it stands for and pastes that same object again.
    auto* fresh = inSnapshot[0];
    f.mixer (1).removeSource (fresh, false);
    std::unique_ptr<juce::Array<Source*>> own (f.clipboard.getCopiedSources());
    f.clipboard.setCopiedSources ({ fresh });
    const auto redone = f.clipboard.pasteAt (30.0, -1, &f.mixer (1));
    EXPECT_EQ (redone, inSnapshot);
    EXPECT_EQ (f.mixer (1).getTrackOfSource (fresh), 1);
    EXPECT_EQ (f.mixer (1).getNumSources(), 1);
    f.clipboard.setCopiedSources (*own);

    // The clipboard still lists its own copy, which stays where mixer 0 has it.
    EXPECT_EQ (f.clipboard.getNumCopiedSources(), 1);
    EXPECT_EQ (f.count (0, inArrangement[0]), 1);
    EXPECT_NEAR (audibleStart (inArrangement[0]), 10.0, 1e-4);
    // Every voice has one owner: destroying the fixture frees each once (checked by ASan).
}

TEST (AudioClipboard, CopiesNobodyTookAreFreedAndTakenOnesAreNot)
{
    Fixture f;
    auto* v = f.place (0, 0, 1.0, 0.0);
    f.clipboard.addToSelection (v);
    f.clipboard.copySelection();
    // Copied over: the first copies were never taken (a leak here shows under ASan).
    f.clipboard.copySelection();
    juce::WeakReference<Source> taken (f.clipboard.getCopiedSource (0));
    f.clipboard.clear();
    ASSERT_NE (taken.get(), nullptr);
    EXPECT_FALSE (f.clipboard.hasCopiedSources());
    delete taken.get();

    // Pasted copies belong to the mixer.
    f.clipboard.addToSelection (v);
    f.clipboard.copySelection();
    const auto placed = f.clipboard.pasteAt (5.0, -1, nullptr);
    f.clipboard.clear();
    EXPECT_EQ (f.count (0, placed[0]), 1);

    // Copies left on the clipboard go with it.
    f.clipboard.addToSelection (v);
    f.clipboard.copySelection();
}

TEST (AudioClipboard, VoicesFreedElsewhereLeaveTheListsBeforeTheyCanBeRead)
{
    Fixture f;
    auto* kept = f.place (0, 0, 1.0, 0.0);
    auto* removed = f.place (0, 2, 2.0, 0.0);
    auto* inSnapshot = f.place (1, 1, 3.0, 0.0);

    f.clipboard.addToSelection (kept);
    f.clipboard.addPitchObjectToSelection (removed, 4);
    f.clipboard.addToSelection (inSnapshot);
    EXPECT_EQ (f.clipboard.getNumSelectedSources(), 3);

    // An arranger delete frees a selected voice: its list and track go with it.
    f.mixer (0).removeSource (removed, true);
    EXPECT_EQ (f.clipboard.getNumSelectedSources(), 2);
    EXPECT_EQ (f.clipboard.getSelectedSource (1), inSnapshot);

    // A snapshot removal frees another.
    f.manager.removeMixer (1, true);
    EXPECT_EQ (f.clipboard.getNumSelectedSources(), 1);
    f.clipboard.copySelection();
    EXPECT_EQ (f.clipboard.getNumCopiedSources(), 1);

    // A state restore empties the mixer: the pasted copy and the selected voice are gone.
    const auto placed = f.clipboard.pasteAt (10.0, -1, nullptr);
    ASSERT_EQ (placed.size(), 1);
    f.mixer (0).removeAllSources();
    EXPECT_EQ (f.clipboard.getNumCopiedSources(), 0);
    EXPECT_FALSE (f.clipboard.hasCopiedSources());
    EXPECT_EQ (f.clipboard.getNumSelectedSources(), 0);
    EXPECT_TRUE (f.clipboard.pasteAt (20.0, -1, nullptr).isEmpty());
    f.clipboard.copySelection();
    EXPECT_EQ (f.clipboard.getNumCopiedSources(), 0);
    std::unique_ptr<juce::Array<Source*>> selection (f.clipboard.getSelectedSources());
    EXPECT_TRUE (selection->isEmpty());
}
