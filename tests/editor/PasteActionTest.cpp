// The paste action on a processor with imported melodies: where the pasted clips land, what
// happens to copies of harmony voices and to the pasted melodies' controllers over undo and
// redo, and, as a table of undo sequences, that every pasted voice is freed exactly once by
// whoever owns it when the history lets it go.
#include "editor/CtvrJcantorelHarmonizeAction.h"
#include "editor/CtvrJcantorelPasteAction.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "support/editor/ImportedMelodyRig.h"
#include "views/arrangement/CtvrJTrackObjectDeleteAction.h"

#include <functional>
#include <set>

namespace
{
using Rig = testsupport::ImportedMelodyRig;
using Source = CtvrJMovableStretchableAudioFormatReaderSource;
using Voice = CtvrJHarmonizerPSOLASourceObj;

// The timeline position where a voice is first heard is its playback offset plus what is cut from
// its head; for example, an offset of 2.5 with 0.5 cut gives 3.0.
double audibleStart (Source* voice) { return voice->getPlaybackOffset() + voice->getHeadCut(); }

// Counts how many source slots, over every mixer of the manager, hold this exact pointer. A result
// of 1 means one mixer holds the voice, and 0 means none does.
int timesHeld (CtvrJMixerManager& mixers, juce::PositionableAudioSource* voice)
{
    int n = 0;
    for (int m = 0; m < mixers.getNumMixers(); ++m)
        for (int i = 0; i < mixers.getMixer (m)->getNumSources(); ++i)
            n += mixers.getMixer (m)->getSource (i) == voice ? 1 : 0;
    return n;
}

// It succeeds and changes nothing, so performing it after an undo only has the undo manager's
// usual effect of dropping the steps that could have been redone.
struct NoOpAction : public juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

TEST (PasteAction, ClipsLandAtThePasteTimeOnTheFirstTrackAndHarmonyVoiceCopiesAreDropped)
{
    Rig rig;
    auto* first = rig.importMelody ({ 60 }, 3.0, "first");
    auto* second = rig.importMelody ({ 64 }, 4.5, "second");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Both melodies start exactly where they were imported, so the second starts 1.5 s after the
    // first, and that gap can be checked after the paste.
    ASSERT_DOUBLE_EQ (audibleStart (first), 3.0);
    ASSERT_DOUBLE_EQ (audibleStart (second), 4.5);

    rig.copy ({ first });
    auto& undo = rig.processor.getUndoManager();
    undo.beginNewTransaction ("harmonize");
    // The harmonize action works from the clipboard, which holds only the first melody. Afterwards
    // the arrangement has 5 sources, and the one at index 2 is a harmony voice on track 1.
    auto* harmonize = new CtvrJcantorelHarmonizeAction (&rig.clipboard(), &rig.arrangement());
    ASSERT_TRUE (undo.perform (harmonize));
    auto* region = harmonize->getRegion (0);
    ASSERT_EQ (rig.arrangement().getNumSources(), 5);
    auto* harmonyVoice = dynamic_cast<Source*> (rig.arrangement().getSource (2));
    ASSERT_EQ (rig.arrangement().getTrackOfSource (harmonyVoice), 1);

    // The harmony voice is copied together with both melodies, and its copy is counted as a voice
    // of the region (3 → 4).
    rig.copy ({ first, second, harmonyVoice });
    ASSERT_EQ (region->getNumVoices(), 4) << "the harmony voice's copy joined its region";
    const int controllersBefore = rig.harmonization().getNumMainControllers();
    const auto before = Rig::elementsOf (rig.arrangement());

    undo.beginNewTransaction ("paste");
    // Building the paste action, even before it is performed, already drops the harmony voice's
    // copy, so the region is back to 3 voices.
    auto* paste = new CtvrJcantorelPasteAction (&rig.clipboard(), &rig.arrangement(), &rig.harmonization(), 10.0, 0);
    EXPECT_EQ (region->getNumVoices(), 3) << "the harmony voice's copy is freed";
    ASSERT_TRUE (undo.perform (paste));
    EXPECT_EQ (undo.getUndoDescription(), "paste");
    EXPECT_EQ (paste->getSizeInUnits(), 16);

    // Only the two melody copies are pasted, and they are appended after the 5 existing sources at
    // indexes 5 and 6. They keep their spacing: 10.0 and 10.0 + (4.5 − 3.0) = 11.5.
    const auto pasted = paste->getCopiedSources();
    ASSERT_EQ (pasted.size(), 2);
    ASSERT_EQ (rig.arrangement().getNumSources(), 7);
    EXPECT_EQ (rig.arrangement().getSource (5), pasted[0]);
    EXPECT_EQ (rig.arrangement().getSource (6), pasted[1]);
    EXPECT_NEAR (audibleStart (pasted[0]), 10.0, 1e-9);
    EXPECT_NEAR (audibleStart (pasted[1]), 11.5, 1e-9);
    for (auto* v : pasted)
        EXPECT_EQ (rig.arrangement().getTrackOfSource (v), 0);
    EXPECT_EQ (rig.clipboard().getNumCopiedSources(), 2) << "the clipboard keeps the pasted list only";

    // The melodies' copies came with controllers of their own; undo deletes them.
    EXPECT_EQ (rig.harmonization().getNumMainControllers(), controllersBefore);
    // The paste leaves the controller count unchanged, so the copies' controllers were already
    // counted before it. Each one is collected here to check that it is registered with the
    // harmonization.
    juce::Array<CtvrJHarmonizerMainControllerBase*> ownControllers;
    for (auto* v : pasted)
    {
        auto* main = dynamic_cast<Voice*> (v)->getMainController();
        ASSERT_NE (main, nullptr);
        EXPECT_GE (rig.harmonization().indexOfMainController (main), 0);
        ownControllers.add (main);
    }

    // Undo restores the arrangement's element list exactly and deletes both controllers: the count
    // drops by 2 and each pasted voice's controller pointer becomes null.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (Rig::elementsOf (rig.arrangement()), before);
    EXPECT_EQ (rig.harmonization().getNumMainControllers(), controllersBefore - 2);
    for (auto* v : pasted)
        EXPECT_EQ (dynamic_cast<Voice*> (v)->getMainController(), nullptr);

    // Redo pastes the same objects, and melodies without a controller get a new one.
    ASSERT_TRUE (undo.redo());
    // Redo reuses the very objects of the first perform; no fresh copies are made.
    EXPECT_EQ (paste->getCopiedSources(), pasted);
    EXPECT_EQ (rig.arrangement().getSource (5), pasted[0]);
    EXPECT_NEAR (audibleStart (pasted[1]), 11.5, 1e-9);
    // The two new controllers replace the two that undo deleted, so the count is back where it
    // was.
    EXPECT_EQ (rig.harmonization().getNumMainControllers(), controllersBefore);
    for (auto* v : pasted)
    {
        // Each new controller is of the Quorvane type, refers back to its own voice, and already
        // holds melody data.
        auto* main = dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (dynamic_cast<Voice*> (v)->getMainController());
        ASSERT_NE (main, nullptr);
        EXPECT_EQ (main->getMelodySource(), dynamic_cast<Voice*> (v));
        EXPECT_GT (main->getMelody().count(), 0) << "set with an immediate update";
        EXPECT_GE (rig.harmonization().indexOfMainController (main), 0);
    }
}

TEST (PasteAction, ARedoPastesOnTheTrackOfTheFirstPerformWhateverWasCopiedSince)
{
    Rig rig;
    auto* melody = rig.importMelody ({ 60, 62 }, 0.0);
    ASSERT_NE (melody, nullptr);
    rig.copy ({ melody });
    auto& undo = rig.processor.getUndoManager();
    undo.beginNewTransaction ("harmonize");
    ASSERT_TRUE (undo.perform (new CtvrJcantorelHarmonizeAction (&rig.clipboard(), &rig.arrangement())));
    auto* harmonyVoice = dynamic_cast<Source*> (rig.arrangement().getSource (2));
    // With a two-note melody the harmony voice lands on track 2 rather than track 1.
    ASSERT_EQ (rig.arrangement().getTrackOfSource (harmonyVoice), 2);

    rig.copy ({ melody });
    undo.beginNewTransaction ("paste");
    auto* paste = new CtvrJcantorelPasteAction (&rig.clipboard(), &rig.arrangement(), &rig.harmonization(), 10.0, 0);
    ASSERT_TRUE (undo.perform (paste));
    auto* pasted = paste->getCopiedSources()[0];
    EXPECT_EQ (rig.arrangement().getTrackOfSource (pasted), 0);
    ASSERT_TRUE (undo.undo());

    // A copy from track 2 waits on the clipboard when the paste is redone.
    rig.copy ({ harmonyVoice });
    // The redo takes no notice of the clipboard's new content or of the harmony voice's track: the
    // same pasted object returns to track 0 at 10.0.
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (rig.arrangement().getTrackOfSource (pasted), 0);
    EXPECT_NEAR (audibleStart (pasted), 10.0, 1e-9);
}

namespace
{
// One paste sequence on its own undo history, so that the history can be destroyed.
struct Sequence
{
    Rig rig;
    Voice* melody = nullptr;
    // A second mixer registered with the manager, so timesHeld sees its sources and a paste can
    // target something other than the arrangement.
    CtvrJPositionableMixerAudioSource* snapshot = nullptr;
    // A private undo manager instead of the processor's, so the test can destroy it with
    // everything its actions still own and then see who freed what.
    std::unique_ptr<juce::UndoManager> history = std::make_unique<juce::UndoManager>();
    // juce::WeakReference::get() returns null once the voice is deleted, which lets the test count
    // the survivors after the history is gone.
    std::vector<juce::WeakReference<Source>> pasted; // every voice a paste listed or placed

    Sequence()
    {
        // The melody is copied straight away so that the first paste of any case has something to
        // paste.
        melody = rig.importMelody ({ 60, 62 }, 0.0);
        snapshot = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        rig.processor.getMixerManager().addMixer (snapshot);
        rig.copy ({ melody });
    }

    // Each voice is recorded once. A paste that reuses an object already seen adds nothing, so
    // aliveAtEnd counts objects rather than pastes.
    void note (Source* v)
    {
        if (std::none_of (pasted.begin(), pasted.end(), [v] (auto& p) { return p.get() == v; }))
            pasted.emplace_back (v);
    }

    // Both the listed copies and anything appended to the mixer are recorded, so a placed voice is
    // tracked even if it is not among the listed copies.
    CtvrJcantorelPasteAction* paste (CtvrJPositionableMixerAudioSource& mixer, double seconds, int intoNewTrack = 0)
    {
        // Counted before the perform, so the loop below sees only the sources this paste added.
        const int before = mixer.getNumSources();
        history->beginNewTransaction ("paste");
        auto* action = new CtvrJcantorelPasteAction (&rig.clipboard(), &mixer, &rig.harmonization(), seconds, intoNewTrack);
        EXPECT_TRUE (history->perform (action));
        for (auto* v : action->getCopiedSources())
            note (v);
        for (int i = before; i < mixer.getNumSources(); ++i)
            note (dynamic_cast<Source*> (mixer.getSource (i)));
        return action;
    }

    void deleteInArranger (Source* voice)
    {
        history->beginNewTransaction ("delete");
        EXPECT_TRUE (history->perform (new CtvrJTrackObjectDeleteAction (nullptr, &rig.arrangement(), voice)));
    }

    // Performed without beginning a new transaction.
    void newAction() { EXPECT_TRUE (history->perform (new NoOpAction())); }
};

// One row of the table: the steps to run, whether to flush the redo steps, and what should remain
// once the history is destroyed.
struct SequenceCase
{
    const char* name;
    std::function<void (Sequence&)> steps;
    bool flush;          // undo-then-new-action twice, which frees JUCE's stash of redo steps
    int aliveAtEnd;      // pasted voices still alive (each in exactly one mixer) after the history went
    int listedAtEnd;     // voices the clipboard still lists
};
} // namespace

TEST (PasteAction, EveryPastedVoiceIsFreedOnceByItsOwnerWhateverTheUndoSequence)
{
    const std::vector<SequenceCase> cases {
        { "paste, undo", [] (Sequence& s) {
             // Paste and undo: nothing pasted may outlive the history, and the clipboard should
             // list nothing.
             s.paste (s.rig.arrangement(), 10.0);
             EXPECT_TRUE (s.history->undo());
         }, true, 0, 0 },
        { "paste, paste again into one mixer, undo both", [] (Sequence& s) {
             // Pasting into the same mixer again reuses the same voice instead of adding a second
             // one: it moves to 20.0 and is still held once.
             auto* v = s.paste (s.rig.arrangement(), 10.0)->getCopiedSources()[0];
             auto* again = s.paste (s.rig.arrangement(), 20.0);
             EXPECT_EQ (again->getCopiedSources()[0], v);
             EXPECT_EQ (timesHeld (s.rig.processor.getMixerManager(), v), 1);
             EXPECT_NEAR (audibleStart (v), 20.0, 1e-9);
             EXPECT_TRUE (s.history->undo());
             EXPECT_EQ (timesHeld (s.rig.processor.getMixerManager(), v), 1);
             EXPECT_NEAR (audibleStart (v), 10.0, 1e-9) << "the second paste's undo moves it back";
             EXPECT_TRUE (s.history->undo());
             EXPECT_EQ (timesHeld (s.rig.processor.getMixerManager(), v), 0);
         }, true, 0, 0 },
        { "paste, undo, paste again, undo", [] (Sequence& s) {
             s.paste (s.rig.arrangement(), 10.0);
             EXPECT_TRUE (s.history->undo());
             s.paste (s.rig.arrangement(), 12.0);
             EXPECT_TRUE (s.history->undo());
         }, true, 0, 0 },
        { "paste into a snapshot while the copies sit in the arrangement", [] (Sequence& s) {
             // Pasting into a different mixer while the copies sit in the arrangement makes a
             // fresh copy, so two distinct voices are involved, and one is expected to survive.
             auto* v = s.paste (s.rig.arrangement(), 10.0)->getCopiedSources()[0];
             auto* action = s.paste (*s.snapshot, 10.0);
             auto* fresh = action->getCopiedSources()[0];
             EXPECT_NE (fresh, v);
             EXPECT_EQ (s.snapshot->getSource (0), fresh);
             EXPECT_TRUE (s.history->undo());
             EXPECT_EQ (s.snapshot->getNumSources(), 0);
             EXPECT_TRUE (s.history->redo());
             EXPECT_EQ (action->getCopiedSources()[0], fresh) << "redo copies nothing";
             ASSERT_EQ (s.snapshot->getNumSources(), 1);
             EXPECT_EQ (s.snapshot->getSource (0), fresh);
             EXPECT_EQ (timesHeld (s.rig.processor.getMixerManager(), v), 1);
         }, true, 1, 0 },
        { "paste, delete the pasted voice in the arranger", [] (Sequence& s) {
             // With the flush, one voice survives and the clipboard still lists it.
             s.deleteInArranger (s.paste (s.rig.arrangement(), 10.0)->getCopiedSources()[0]);
         }, true, 1, 1 },
        { "paste, delete it in the arranger, the history goes", [] (Sequence& s) {
             // Without the flush, destroying the history that holds both the paste and the delete
             // frees the voice and empties the list.
             s.deleteInArranger (s.paste (s.rig.arrangement(), 10.0)->getCopiedSources()[0]);
         }, false, 0, 0 },
        { "paste, delete it in the arranger, undo both", [] (Sequence& s) {
             s.deleteInArranger (s.paste (s.rig.arrangement(), 10.0)->getCopiedSources()[0]);
             EXPECT_TRUE (s.history->undo());
             EXPECT_TRUE (s.history->undo());
         }, true, 0, 0 },
        { "paste into a new track, undo, redo, undo", [] (Sequence& s) {
             // Passing 1 as the last argument adds a track whose index is the old track count; the
             // mixer then holds the melody plus the placed voice.
             auto& mixer = s.rig.arrangement();
             const int tracks = mixer.getNumTracks();
             s.paste (mixer, 0.0, 1);
             ASSERT_EQ (mixer.getNumSources(), 2);
             auto* placed = mixer.getSource (1);
             EXPECT_EQ (mixer.getTrackOfSource (placed), tracks);
             EXPECT_TRUE (s.history->undo());
             EXPECT_EQ (mixer.getNumTracks(), tracks);
             EXPECT_EQ (mixer.getNumSources(), 1);
             EXPECT_TRUE (s.history->redo());
             EXPECT_EQ (mixer.getNumTracks(), tracks + 1);
             ASSERT_EQ (mixer.getNumSources(), 2);
             EXPECT_EQ (mixer.getSource (1), placed) << "the copy of the first perform, not a new one";
             EXPECT_TRUE (s.history->undo());
         }, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Each failure is labelled with the case's name, since all cases share one test.
        SCOPED_TRACE (c.name);
        // A fresh Sequence for each case, so no voices, mixers or history carry over between rows.
        Sequence s;
        ASSERT_NE (s.melody, nullptr);
        c.steps (s);
        if (c.flush)
            for (int k = 0; k < 2; ++k)
            {
                s.history->undo();
                s.newAction();
            }
        // Destroying the history frees whatever its actions still own. Done before counting, so
        // every voice still alive must belong to a mixer.
        s.history.reset();

        int alive = 0;
        for (auto& v : s.pasted)
            if (auto* voice = v.get())
            {
                ++alive;
                // A voice that survives but sits in no mixer would never be freed, and one held by
                // two mixers could be freed twice.
                EXPECT_EQ (timesHeld (s.rig.processor.getMixerManager(), voice), 1) << "alive outside every mixer: nobody frees it";
            }
        EXPECT_EQ (alive, c.aliveAtEnd);
        EXPECT_EQ (s.rig.clipboard().getNumCopiedSources(), c.listedAtEnd);
        // The clipboard's flag must agree with its count: true exactly when it lists at least one
        // voice.
        EXPECT_EQ (s.rig.clipboard().hasCopiedSources(), c.listedAtEnd > 0) << "\"paste\" is active only with copies";
    }
}
