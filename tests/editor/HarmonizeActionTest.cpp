// The harmonize action on a processor with an imported melody: what one harmonize adds, how undo,
// redo and destruction leave the arrangement and the harmony model, harmonizing a harmonized clip
// again, a selection without melody, and the harmony voices played through the block routine.
#include "editor/CtvrJcantorelHarmonizeAction.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "support/editor/ImportedMelodyRig.h"
#include "support/engine/FakePlayHead.h"

#include <algorithm>
#include <cmath>

namespace
{
using Rig = testsupport::ImportedMelodyRig;
using Voice = CtvrJHarmonizerPSOLASourceObj;
const std::vector<int> melodyPitches { 60, 62, 64, 65, 67, 65, 64, 62, 60 };

// Copies the voices and harmonizes them as the command does; answers the action.
CtvrJcantorelHarmonizeAction* harmonize (Rig& rig, const std::vector<CtvrJMovableStretchableAudioFormatReaderSource*>& voices)
{
    // The copy has to come first, because the action is built from what the clipboard holds; the
    // first test checks that the clipboard is empty once the action has been performed.
    rig.copy (voices);
    auto& undo = rig.processor.getUndoManager();
    // Each call opens its own transaction named "harmonize". That is why getUndoDescription reads
    // it back, and why a second harmonize can be undone on its own.
    undo.beginNewTransaction ("harmonize");
    // The undo manager owns the action once perform is called, so the returned pointer is only
    // usable while the history still holds it; clearUndoHistory destroys it.
    auto* action = new CtvrJcantorelHarmonizeAction (&rig.clipboard(), &rig.arrangement());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE (undo.perform (action));
    return action;
}

// Collects every mixer source from index first to the end, in mixer order. A source that is not a
// harmony voice becomes null through the dynamic_cast, so callers check each entry or the count.
// Callers pass 1 so that the imported melody at index 0 is skipped.
std::vector<Voice*> voicesFrom (CtvrJPositionableMixerAudioSource& mixer, int first)
{
    std::vector<Voice*> out;
    for (int i = first; i < mixer.getNumSources(); ++i)
        out.push_back (dynamic_cast<Voice*> (mixer.getSource (i)));
    return out;
}

// Whether the harmony gave any note of the voice a shift away from the melody.
bool hasHarmonyShift (Voice& voice)
{
    // Scans every note of the voice. An offset counts only when its magnitude exceeds 0.5, so
    // small nonzero offsets are not taken as harmony.
    for (int k = 0; k < voice.getNoteCount(); ++k)
        if (std::abs (voice.getPitchObject (k)->getScaleOffset()) > 0.5f)
            return true;
    return false;
}
} // namespace

TEST (HarmonizeAction, OneMelodyClipGetsThreeVoicesUnderANewRegionInTheEnginesMode)
{
    Rig rig;
    auto* melody = rig.importMelody (melodyPitches, 0.0);
    ASSERT_NE (melody, nullptr);
    // The cast is needed to reach getEngine, whose root note and scale the region is expected to
    // copy.
    auto* main = dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (melody->getMainController());
    ASSERT_NE (main, nullptr);
    auto& undo = rig.processor.getUndoManager();
    // The history is cleared so that the transaction count and description checked below belong to
    // this harmonize alone.
    undo.clearUndoHistory();
    rig.arrangement().setTrackActive (2, true);

    auto* action = harmonize (rig, { melody });
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (undo.getUndoDescription(), "harmonize");
    // The undo manager weighs its history limit with this size; each harmonize action reports 16
    // units.
    EXPECT_EQ (action->getSizeInUnits(), 16);
    EXPECT_FALSE (rig.clipboard().hasCopiedSources());

    ASSERT_EQ (rig.arrangement().getNumSources(), 4);
    // These are the three clones, added after the melody on tracks 1 to 3, with tempo adaption
    // off.
    const auto voices = voicesFrom (rig.arrangement(), 1);
    ASSERT_EQ (action->getNumRegions(), 1);
    auto* region = action->getRegion (0);
    ASSERT_EQ (main->getNumSubControllers(), 1);
    EXPECT_EQ (main->getSubController (0), region);
    EXPECT_EQ (region->getMainController(), main);
    ASSERT_EQ (region->getNumVoices(), 3);
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE (t);
        ASSERT_NE (voices[(size_t) t], nullptr);
        EXPECT_EQ (rig.arrangement().getTrackOfSource (voices[(size_t) t]), t + 1);
        EXPECT_FALSE (voices[(size_t) t]->isTempoAdaptionEnabled());
        EXPECT_EQ (region->getVoice (t), voices[(size_t) t]);
    }

    // The engine's mode and keys, the region's own range and voices above.
    EXPECT_EQ (region->getInt (9), 1);
    // Setting 9 holds the mode index, 1 here, and getText turns that index into the mode's name.
    EXPECT_EQ (region->getText (9, region->getInt (9)), "3 voiced intelligent");
    // Settings 0 and 1 are taken from the melody engine's root note and input scale at harmonize
    // time.
    EXPECT_EQ (region->getInt (0), main->getEngine().getRootNote());
    EXPECT_EQ (region->getInt (1), main->getEngine().getInputScale());
    EXPECT_FLOAT_EQ (region->getFloat (12), 0.6f);
    EXPECT_EQ (region->getInt (13), 1);

    // Harmonized once: two parts sing, the third is switched off.
    EXPECT_TRUE (voices[0]->isEnabled());
    // In mode 1 only the first two clones are enabled; the block routine test shows the output
    // channels that stay silent in this mode.
    EXPECT_TRUE (voices[1]->isEnabled());
    EXPECT_FALSE (voices[2]->isEnabled());
    EXPECT_TRUE (hasHarmonyShift (*voices[0]));
    EXPECT_TRUE (hasHarmonyShift (*voices[1]));
    EXPECT_TRUE (rig.arrangement().isTrackActive (0));
}

TEST (HarmonizeAction, UndoDeletesExactlyTheClonesAndRestoresTheArrangementRedoClonesAgain)
{
    // The test runs twice and differs only at the end, where the action is destroyed either in its
    // undone state or in its performed state.
    for (const bool destroyUndone : { true, false })
    {
        SCOPED_TRACE (destroyUndone ? "destroyed undone" : "destroyed performed");
        Rig rig;
        auto* melody = rig.importMelody (melodyPitches, 0.0);
        ASSERT_NE (melody, nullptr);
        auto* main = melody->getMainController();
        const int controllersBefore = rig.harmonization().getNumMainControllers();
        // This snapshot of the arrangement before harmonizing is what undo must restore exactly.
        const auto before = Rig::elementsOf (rig.arrangement());
        auto& undo = rig.processor.getUndoManager();
        undo.clearUndoHistory();

        auto* action = harmonize (rig, { melody });
        auto* region = action->getRegion (0);
        EXPECT_EQ (rig.harmonization().getNumMainControllers(), controllersBefore) << "the copy's own controller is gone";
        // A weak reference turns null once its clone is deleted, so the deletion by undo can be
        // checked without touching freed memory.
        std::vector<juce::WeakReference<CtvrJMovableStretchableAudioFormatReaderSource>> clones;
        for (auto* v : voicesFrom (rig.arrangement(), 1))
            clones.emplace_back (v);
        ASSERT_EQ (clones.size(), 3u);

        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (Rig::elementsOf (rig.arrangement()), before);
        for (auto& clone : clones)
            EXPECT_EQ (clone.get(), nullptr);
        // After undo the region still exists but is detached: it has no voices, no main
        // controller, and the main controller has no sub-controllers. The action keeps the region
        // for redo.
        EXPECT_EQ (region->getNumVoices(), 0);
        EXPECT_EQ (region->getMainController(), nullptr);
        EXPECT_EQ (main->getNumSubControllers(), 0);

        // Redo reattaches the same region and gives it three newly made voices rather than the
        // deleted ones.
        ASSERT_TRUE (undo.redo());
        ASSERT_EQ (rig.arrangement().getNumSources(), 4);
        EXPECT_EQ (region->getNumVoices(), 3);
        EXPECT_EQ (main->getSubController (0), region);
        for (auto* v : voicesFrom (rig.arrangement(), 1))
            EXPECT_TRUE (std::none_of (clones.begin(), clones.end(), [v] (auto& c) { return c.get() == v; }));

        // A second undo puts the action into its undone state before clearUndoHistory destroys it.
        if (destroyUndone)
        {
            ASSERT_TRUE (undo.undo());
        }
        // Destroys the action: undone it frees its region, performed the controller keeps it.
        undo.clearUndoHistory();
        // Undone, the destroyed action takes its region and leaves only the melody, so 1
        // sub-controller becomes 0 and 4 sources become 1. Performed, the region stays with the
        // main controller and all four sources remain.
        EXPECT_EQ (main->getNumSubControllers(), destroyUndone ? 0 : 1);
        EXPECT_EQ (rig.harmonization().getNumMainControllers(), controllersBefore);
        EXPECT_EQ (rig.arrangement().getNumSources(), destroyUndone ? 1 : 4);
    }
}

TEST (HarmonizeAction, HarmonizingAHarmonizedClipEmptiesTheEarlierVoicesAndOneUndoRestoresThem)
{
    Rig rig;
    auto* melody = rig.importMelody (melodyPitches, 0.0);
    ASSERT_NE (melody, nullptr);
    harmonize (rig, { melody });
    const auto earlier = voicesFrom (rig.arrangement(), 1);
    ASSERT_EQ (earlier.size(), 3u);
    // This snapshot is taken after the first harmonize, so it includes the earlier voices with
    // their cuts untouched.
    const auto before = Rig::elementsOf (rig.arrangement());
    auto& undo = rig.processor.getUndoManager();

    // The second harmonize adds three more clones at indices 4 to 6, which makes 7 sources.
    harmonize (rig, { melody });
    ASSERT_EQ (rig.arrangement().getNumSources(), 7);
    for (auto* v : earlier)
    {
        // The clones cover them whole: nothing of them is left to play.
        EXPECT_DOUBLE_EQ (v->getHeadCut(), 0.0);
        // The head cut is zero and the tail cut spans the whole stretched length.
        EXPECT_NEAR (v->getTailCut(), v->getStretchedFileLengthInSeconds(), 1e-9);
    }
    // The new clones land on tracks 1 to 3, the same tracks as the earlier voices, at mixer index
    // 3 + t.
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ (rig.arrangement().getTrackOfSource (rig.arrangement().getSource (3 + t)), t);

    // One undo removes the three new clones and brings back the earlier voices' cuts, so the
    // arrangement matches the snapshot.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (rig.arrangement().getNumSources(), 4);
    EXPECT_EQ (Rig::elementsOf (rig.arrangement()), before);
}

TEST (HarmonizeAction, OnlyHarmonyVoicesSelectedMakesAnActionThatChangesNothingAndFreesTheirCopies)
{
    Rig rig;
    auto* melody = rig.importMelody (melodyPitches, 0.0);
    ASSERT_NE (melody, nullptr);
    auto* first = harmonize (rig, { melody });
    auto* region = first->getRegion (0);
    const auto voices = voicesFrom (rig.arrangement(), 1);
    const auto before = Rig::elementsOf (rig.arrangement());

    // A harmony voice's copy joins its region until it is freed.
    rig.copy ({ voices[0], voices[1] });
    // Three voices plus the two copies give 5.
    ASSERT_EQ (region->getNumVoices(), 5);
    auto& undo = rig.processor.getUndoManager();
    undo.beginNewTransaction ("harmonize");
    // Building the action alone, before any perform, finds no melody in the clipboard, so it makes
    // no region and releases the kept copies.
    auto* action = new CtvrJcantorelHarmonizeAction (&rig.clipboard(), &rig.arrangement());
    EXPECT_EQ (action->getNumRegions(), 0);
    EXPECT_EQ (region->getNumVoices(), 3) << "the clipboard freed the copies it kept";
    // Perform still succeeds and records a "harmonize" step, even though neither it nor its undo
    // changes the arrangement.
    ASSERT_TRUE (undo.perform (action));
    EXPECT_EQ (undo.getUndoDescription(), "harmonize");
    EXPECT_EQ (Rig::elementsOf (rig.arrangement()), before);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (Rig::elementsOf (rig.arrangement()), before);
    // Clearing destroys both actions; the first one is in its performed state, so its three clones
    // stay and 4 sources remain.
    undo.clearUndoHistory();
    EXPECT_EQ (rig.arrangement().getNumSources(), 4);
}

TEST (HarmonizeAction, TheBlockRoutinePlaysTheTwoPartsOfModeOneAndAllThreeInModeZero)
{
    Rig rig;
    auto* melody = rig.importMelody (melodyPitches, 0.0);
    ASSERT_NE (melody, nullptr);
    auto* action = harmonize (rig, { melody });
    auto* region = action->getRegion (0);
    ASSERT_EQ (region->getInt (9), 1);

    // The playback length is derived from the nine-note recording, so every note is covered.
    const double seconds = Rig::recordingSeconds (melodyPitches.size());
    // Drives the processor block by block from a fake play head, appending each output channel's
    // samples to its own vector.
    auto play = [&] {
        testsupport::FakePlayHead head { Rig::rate };
        rig.processor.setPlayHead (&head);
        std::vector<std::vector<float>> channels ((size_t) rig.processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), Rig::blockSize);
        juce::MidiBuffer midi;
        // The block count is rounded up so the last partial block is still played; for example,
        // 1000 samples at 512 per block gives 2 blocks.
        const int blocks = (int) std::ceil (seconds * Rig::rate / Rig::blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            // Block b starts at b × blockSize / rate seconds, so the play head follows the buffers
            // exactly.
            head.seconds = (double) b * Rig::blockSize / Rig::rate;
            head.playing = true;
            buffer.clear();
            midi.clear();
            rig.processor.processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                channels[(size_t) c].insert (channels[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + Rig::blockSize);
            // Every eighth block, work posted to the message thread during playback is allowed to
            // run.
            if (b % 8 == 7)
                testsupport::drainPostedMessages();
        }
        // One block with the head stopped, then a wait capped at 20000 for the transport to report
        // that it has stopped, so the next play starts from rest.
        head.playing = false;
        head.seconds = 0.0;
        rig.processor.processBlock (buffer, midi);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! rig.processor.getTransport().isPlaying(); }, 20000));
        // The play head is detached because head is local to this lambda and would dangle after it
        // returns.
        rig.processor.setPlayHead (nullptr);
        return channels;
    };
    // The level inside each sung note (its middle, clear of the transitions).
    auto quietestNote = [&] (const std::vector<float>& x) {
        // Takes the RMS of each note from 0.1 s after its start to 0.1 s before its end, then
        // returns the smallest. A single silent note therefore fails the check.
        double least = 1.0e9;
        for (size_t i = 0; i < melodyPitches.size(); ++i)
        {
            const auto a = (size_t) ((Rig::noteStart (i) + 0.1) * Rig::rate), b = (size_t) ((Rig::noteStart (i) + Rig::noteSeconds - 0.1) * Rig::rate);
            double sum = 0;
            for (size_t k = a; k < b && k < x.size(); ++k)
                sum += (double) x[k] * x[k];
            least = std::min (least, std::sqrt (sum / (double) (b - a)));
        }
        return least;
    };
    auto loudest = [] (const std::vector<float>& x) {
        float m = 0;
        for (float v : x)
            m = std::max (m, std::abs (v));
        return m;
    };

    auto out = play();
    ASSERT_GE (out.size(), 10u);
    // In mode 1 the first eight channels sound in every note, while channels 8 and 9 stay exactly
    // zero.
    for (int c = 0; c < 8; ++c)
        EXPECT_GT (quietestNote (out[(size_t) c]), 0.02) << "channel " << c;
    EXPECT_EQ (loudest (out[8]), 0.0f);
    EXPECT_EQ (loudest (out[9]), 0.0f);

    // Switching to mode 0 and calling harmonize on the region directly bypasses the undo manager.
    // Afterwards all ten channels must sound.
    region->setInt (9, 0);
    region->harmonize();
    ASSERT_EQ (region->getText (9, 0), "4 voiced intelligent");
    out = play();
    for (int c = 0; c < 10; ++c)
        EXPECT_GT (quietestNote (out[(size_t) c]), 0.02) << "channel " << c;
}
