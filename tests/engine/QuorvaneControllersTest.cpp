// The chord-engine controller and the harmony settings controller over a melody voice and three
// harmony voices: key and settings, held MIDI chords, melody changes, the saved keys, and how the
// engine's rows become the voices' pitches.
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::RecordingSubController;
using testsupport::TestHarmonyVoice;
using Sub = CtvrJHarmonizerQuorvaneSubCtrl;

namespace
{
// Tests the chord-engine controller and its harmony settings controller by building a short
// melody, attaching the controller to it, and cloning the melody into harmony voices under one
// settings controller. Each test drives the controllers through public calls and checks the
// engine, the chord list, the saved XML or the voices' note pitches. Asynchronous work, such as
// change broadcasts and re-harmonizing, is waited for with the message-loop helpers. The helper
// `setRows` writes engine rows directly, so the row-to-voice tests can choose exact pitches before
// `applyHarmonyToVoices` copies them out. `ChangeCounter` only counts broadcasts, which tells a
// test that views were notified.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A C-major melody of 0.2 s notes and its controller (the melody owns it); a region with
// three clones of the melody as its voices.
struct Harmonized
{
    // Every test that needs a harmonized setup builds one through this constructor, so its
    // defaults decide the common case: eight notes, three voices and key index 0.
    explicit Harmonized (std::vector<int> pitches = { 60, 62, 64, 65, 67, 69, 71, 72 }, int numVoices = 3, int key = 0)
    {
        // Pitch marks run from sample 0 to 176400 (44100 * 4), one every 441 samples, and each has
        // pitch 60. The clones made below start from this same analysis.
        fake.addMarks (0, 44100 * 4, 441, [] (int) { return 60.0f; });
        melody.reset (new TestHarmonyVoice (fake, 4.0));
        // Note i spans 20*i to 20*i + 20, so the notes touch without gaps. The default eight cover
        // 0 to 160.
        for (size_t i = 0; i < pitches.size(); ++i)
            melody->addNote (20 * (int) i, 20 * (int) i + 20, (float) pitches[i]);
        // The key index has to be set before the controller is attached, because attaching is when
        // the engine takes its key and mode from the melody. The first test checks this.
        melody->setKeyIndex (key);

        // Raw `new` with no delete here: as the struct comment says, the melody owns the
        // controller, and the test code never frees it.
        controller = new CtvrJHarmonizerQuorvaneCtrl();
        // The second argument is `true` here. The restore tests pass `false` so that stored chords
        // are not forced onto the melody.
        controller->setMelodySource (melody.get(), true);
        sub = new Sub();
        // The settings controller is attached before any voice exists. Attaching copies the
        // engine's settings into it, which the key test reads back as sub settings 0, 1, 5, 6 and
        // 9.
        controller->addSubController (sub);
        for (int v = 0; v < numVoices; ++v)
        {
            // Each voice starts as a clone of the melody, so it has the same notes and timing. The
            // vector owns the clone, and the sub only receives the raw pointer.
            voices.emplace_back (dynamic_cast<TestHarmonyVoice*> (melody->cloneAsVoice()));
            sub->addVoice (voices.back().get());
        }
    }

    // A shortcut for the controller's engine, used by tests that read or write the engine's
    // settings and rows directly.
    CQuorvaneV2If& engine() { return controller->getEngine(); }
    int numNotes() const { return melody->getNoteCount(); }

    // Engine rows as given: every row -1 first, then the pitches each row gets (-1: none).
    void setRows (const std::vector<std::vector<int>>& rows)
    {
        // Steps that must run in order: `updateMelody` gives the engine the current notes,
        // `prepareVoices` builds the rows, and only after that does `getVoices` return rows that
        // `setVoiceNote` can write to.
        controller->updateMelody (1, 0);
        engine().prepareVoices();
        const VoiceRows* current = nullptr;
        engine().getVoices (&current);
        for (int r = 0; r < (int) rows.size(); ++r)
            for (int i = 0; i < (int) rows[(size_t) r].size(); ++i)
            {
                // Copying the engine's own note keeps all of its fields except the pitch, so only
                // the pitch changes when it is written back.
                auto note = (*current)[(size_t) r].notes[(size_t) i];
                note.pitch = rows[(size_t) r][(size_t) i];
                // `ASSERT_EQ` in a void helper leaves only this helper on failure. The calling
                // test keeps running with the rows written so far.
                ASSERT_EQ (engine().setVoiceNote (note, r, i), 0);
            }
    }

    // Returns each melody note's target pitch with its additional pitch offset taken off, rounded,
    // plus `offset`. With no additional offset, the default melody and offset -12 give 48, 50, 52,
    // 53, 55, 57, 59, 60.
    std::vector<int> row (int offset) const
    {
        std::vector<int> r;
        for (int i = 0; i < numNotes(); ++i)
            r.push_back ((int) std::lround (melody->getPitchObject (i)->getTargetMidiPitch() - melody->getPitchObject (i)->getAdditionalPitchOffset()) + offset);
        return r;
    }

    // The pitches voice v sounds, note by note (-1 for a disabled note).
    std::vector<float> sounding (CtvrJHarmonizerPSOLASourceObj& v) const
    {
        std::vector<float> r;
        for (int k = 0; k < v.getNoteCount(); ++k)
            r.push_back (v.getPitchObject (k)->isEnabled() ? v.getPitchObject (k)->getTargetMidiPitch() : -1.0f);
        return r;
    }

    // Declared first, so by member destruction order it is destroyed after the melody and the
    // voices that were built from it.
    FakeVoiceAnalysis fake;
    std::unique_ptr<TestHarmonyVoice> melody;
    // Destroyed before `melody`, in reverse declaration order, so the clones go away before the
    // voice they were cloned from.
    std::vector<std::unique_ptr<TestHarmonyVoice>> voices;
    CtvrJHarmonizerQuorvaneCtrl* controller = nullptr;
    Sub* sub = nullptr;
};

// Converts a row of ints to floats for comparison with `sounding`, adding `plus` to each. For
// example, {60, 62} with plus 5 becomes {65.0, 67.0}.
std::vector<float> asFloats (const std::vector<int>& v, float plus = 0.0f)
{
    std::vector<float> r;
    for (int x : v)
        r.push_back ((float) x + plus);
    return r;
}
} // namespace

// ---- the main controller -------------------------------------------------------------------

TEST (QuorvaneController, TakesKeyAndModeFromTheMelodysKeyIndex)
{
    struct Case
    {
        int key, root, scale, majorKey;
    };
    // Four key indices with their expected root, scale and major key. For root 2 and scale 5, the
    // major key is (2 - 9 + 12) % 12 = 5. For scale 0 it equals the root, and index -1 gives all
    // zeros.
    for (const auto& k : { Case { 14, 2, 5, 5 }, Case { 3, 3, 0, 3 }, Case { 12, 0, 5, 3 }, Case { -1, 0, 0, 0 } })
    {
        SCOPED_TRACE (k.key);
        // Two notes are enough here, since only settings are checked and no harmony is needed.
        Harmonized h ({ 60, 62 }, 3, k.key);
        EXPECT_EQ (h.engine().getRootNote(), k.root);
        EXPECT_EQ (h.engine().getInputScale(), k.scale);
        EXPECT_EQ (h.engine().getOutputScale(), k.scale);
        EXPECT_EQ (h.engine().getQuantizeInput(), 1);
        EXPECT_EQ (h.engine().getQuantizeOutput(), 1);
        EXPECT_EQ (h.engine().getHarmonizationMode(), 1);
        EXPECT_EQ (h.controller->getIntSetting (0), k.root);
        EXPECT_EQ (h.controller->getIntSetting (1), k.scale);
        EXPECT_EQ (h.controller->getIntSetting (5), k.majorKey);
        // The region copied the engine's settings when it was attached.
        EXPECT_EQ (h.sub->getInt (0), k.root);
        // Settings 0 and 5 both start at the engine root, and 1 and 6 both at its scale. So the
        // region's input and output keys match the engine's until they are set apart.
        EXPECT_EQ (h.sub->getInt (5), k.root);
        EXPECT_EQ (h.sub->getInt (1), k.scale);
        EXPECT_EQ (h.sub->getInt (6), k.scale);
        EXPECT_EQ (h.sub->getInt (9), 1);
    }
}

TEST (QuorvaneController, IntSettingsRebuildTheChordsAndReachEveryRegionButBadValuesChangeNothing)
{
    Harmonized h;
    // The chord list starts with one chord per melody note. The checks below on chord 2 depend on
    // this.
    ASSERT_EQ (h.controller->getChords().getNumChords(), h.numNotes());
    ChordDescriptor held;
    held.Root = 9;
    held.TriadType = 1;
    // Flag 1 marks a chord set by hand. The test watches this flag to see whether a later setting
    // rebuilt the chords.
    h.controller->getChords().setChordAt (2, held, -1.0, 1);

    // Kind 1: both engine scales, the chords from the engine again, the region's input scale.
    h.controller->setIntSetting (1, 5);
    EXPECT_EQ (h.engine().getInputScale(), 5);
    EXPECT_EQ (h.engine().getOutputScale(), 5);
    // Flag 0 again shows that the scale change replaced the held chord with the engine's chord,
    // which the next lines compare by root.
    EXPECT_EQ (h.controller->getChords().getChordFlag (2), 0);
    ChordList* engineChords = nullptr;
    h.engine().getChords (&engineChords);
    EXPECT_EQ (h.controller->getChords().getChord (2).Root, (*engineChords)[2].Root);
    EXPECT_EQ (h.sub->getInt (1), 5);
    // The region records the scale change. Later tests show that this flag decides whether the
    // melody's held chords are thrown away.
    EXPECT_TRUE (h.sub->isScaleChanged());

    h.controller->setIntSetting (0, 7);
    EXPECT_EQ (h.engine().getRootNote(), 7);
    EXPECT_EQ (h.sub->getInt (0), 7);

    // Out of the tables: nothing changes anywhere.
    for (auto [kind, value] : { std::pair { 1, 13 }, std::pair { 1, -1 }, std::pair { 0, 12 }, std::pair { 0, -3 } })
    {
        // The held chord is set again before each bad value. If any single value rebuilt the
        // chords, the flag check would catch it.
        h.controller->getChords().setChordAt (2, held, -1.0, 1);
        h.controller->setIntSetting (kind, value);
        EXPECT_EQ (h.engine().getInputScale(), 5);
        EXPECT_EQ (h.engine().getRootNote(), 7);
        EXPECT_EQ (h.sub->getInt (1), 5);
        EXPECT_EQ (h.sub->getInt (0), 7);
        EXPECT_EQ (h.controller->getChords().getChordFlag (2), 1);
    }
    // After root 7 and scale 5 stood through the bad values, the major key is (7 - 9 + 12) % 12 =
    // 10.
    EXPECT_EQ (h.controller->getIntSetting (5), (7 - 9 + 12) % 12);

    // Float settings reach the melody and every voice.
    h.controller->setFloatSetting (2, 432.0f);
    h.controller->setFloatSetting (3, 442.0f);
    h.controller->setFloatSetting (4, 97.0f);
    // This checks a sample of the targets (the melody, the first voice and the last voice), using
    // settings 2, 3 and 4 for original tuning, target tuning and tempo.
    for (auto* v : { h.melody.get(), h.voices[0].get(), h.voices[2].get() })
    {
        EXPECT_EQ (v->getOriginalTuningFreq(), 432.0f);
        EXPECT_EQ (v->getTargetTuningFreq(), 442.0f);
        EXPECT_EQ (v->getOwnTempo(), 97.0f);
    }
    EXPECT_EQ (h.controller->getFloatSetting (2), 432.0f);
    EXPECT_EQ (h.controller->getFloatSetting (4), 97.0f);
}

TEST (QuorvaneController, HeldNotesBecomeTheChordOfTheNoteUnderThePlayTime)
{
    Harmonized h;
    auto& chords = h.controller->getChords();
    // Play times are taken from chord 3's own onset, plus 0.05, which stays inside that 0.2 s
    // note. The `ASSERT` confirms the lookup lands on chord 3.
    const double onset = chords.getOnsetTime (3);
    const double t = onset + 0.05;
    ASSERT_EQ (chords.chordIndexAt (t), 3);
    const auto before = chords.getChord (3);
    auto heldOf = [] (std::initializer_list<int> notes)
    {
        juce::BigInteger b;
        for (int n : notes)
            b.setBit (n);
        return b;
    };

    // Two notes: no chord.
    h.controller->applyHeldNotesAsChord (heldOf ({ 60, 64 }), t);
    // With fewer than three held notes the last chord has root -1, and the stored chord keeps its
    // old root.
    EXPECT_EQ (h.controller->getLastChord().Root, -1);
    EXPECT_EQ (chords.getChord (3).Root, before.Root);

    // Three notes the engine names no triad: nothing stored.
    juce::BigInteger noTriad;
    // Searches for the first pair a < b between 61 and 71 for which the engine names no triad over
    // 60. Both loops stop as soon as one is found.
    for (int a = 61; a < 72 && noTriad.isZero(); ++a)
        for (int b = a + 1; b < 72 && noTriad.isZero(); ++b)
            if (h.engine().identifyChord ({ { 60, a, b, -1 } }).TriadType == kNoTriad)
                noTriad = heldOf ({ 60, a, b });
    // If the engine names a triad for every such pair, this part of the test is skipped instead of
    // failing.
    if (! noTriad.isZero())
    {
        h.controller->applyHeldNotesAsChord (noTriad, t);
        EXPECT_EQ (h.controller->getLastChord().TriadType, kNoTriad);
        EXPECT_EQ (chords.getChordFlag (3), 0);
    }

    // C-E-G heard over a note the output key moved by 5: stored as G in the melody's key.
    h.melody->setNoteHarmonyShift (3, 0.0f, 5.0f);
    ChangeCounter views;
    h.melody->addChangeListener (&views);
    h.controller->applyHeldNotesAsChord (heldOf ({ 60, 64, 67 }), t);
    // The held C (root 0) is mapped back through the shift of 5: (0 - 5 + 12) % 12 = 7. Its flag
    // becomes 1 and its onset stays the same.
    EXPECT_EQ (chords.getChord (3).Root, 7);
    EXPECT_EQ (chords.getChordFlag (3), 1);
    EXPECT_EQ (chords.getOnsetTime (3), onset);
    // The views' change message arrives asynchronously, so the message loop has to run before the
    // count can go above 0.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return views.count > 0; }, 10000));
    // `views` lives on the stack and is destroyed before `h`. Removing it stops the melody from
    // keeping a pointer to it.
    h.melody->removeChangeListener (&views);

    // In a region in MIDI input mode held notes are no chord.
    h.voices[0]->setPlaybackOffset (0.0);
    h.sub->setInt (9, Sub::midiInput);
    h.controller->applyHeldNotesAsChord (heldOf ({ 62, 65, 69 }), t);
    EXPECT_EQ (h.controller->getLastChord().Root, -1);
    // In MIDI input mode the last chord is cleared to root -1, and chord 3 keeps the G stored
    // above.
    EXPECT_EQ (chords.getChord (3).Root, 7);

    // A chord list longer than the melody (read from a project): a chord past the notes is not set.
    h.sub->setInt (9, 1);
    // Adds a ninth chord at index `numNotes()` with onset 5.0, after the 1.6 s of notes, as a
    // longer saved list would.
    chords.setChordAt (h.numNotes(), before, 5.0, 0);
    h.controller->applyHeldNotesAsChord (heldOf ({ 62, 65, 69 }), 5.5);
    // Even at 5.5 s, which is past the extra chord's onset, no held chord is stored there because
    // no melody note covers that time.
    EXPECT_EQ (chords.getChordFlag (h.numNotes()), 0);
}

TEST (QuorvaneController, ANewNoteCountReharmonizesWhileALongerEndOnlyRefreshesTheMelody)
{
    Harmonized h;
    // A second region that only counts `harmonize` calls. It shows whether a melody change led to
    // re-harmonizing.
    auto* recording = new RecordingSubController();
    h.controller->addSubController (recording);
    const float oldEnd = h.controller->getMelody().notes.back().end;

    // Only the end moves: the last note grows, nothing is harmonized.
    h.melody->setTailCut (h.melody->getTailCut() - 0.05);
    auto* last = h.melody->getPitchObject (h.numNotes() - 1);
    last->setBoundsSeconds (last->getStartTime(), last->getEndTime() + 0.3, false);
    h.melody->getHarmonyChangeBroadcaster().sendChangeMessage();
    // Waits for the controller's copy of the melody to show the later end. This proves the notice
    // was handled before the call count is checked.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return h.controller->getMelody().notes.back().end > oldEnd; }, 10000));
    EXPECT_EQ (recording->harmonizeCalls, 0);

    // A note removed: every region harmonizes again and the chord list follows.
    h.melody->removeNote (h.melody->getPitchObject (2));
    // Removing a note changes the note count, which leads to exactly one `harmonize`, and then the
    // chord list shrinks to the seven notes left.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return recording->harmonizeCalls == 1; }, 10000));
    EXPECT_EQ (h.controller->getChords().getNumChords(), h.numNotes());
    EXPECT_EQ (h.controller->getMelody().count(), h.numNotes());
}

TEST (QuorvaneController, ChordsThatDoNotPairWithTheNotesArePairedAgainAndTheMelodysNoticesEnd)
{
    // As a project restores: the stored chords first, then the melody bound without forcing
    // them. The chords belong to other notes (the recording was analysed anew): none, fewer
    // than the notes, more and at other onsets. The region's voices have the melody's notes, or
    // none yet.
    const std::vector<std::vector<double>> storedOnsets { {}, { 0.0, 0.2, 0.4 }, { 0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1 } };
    // Six cases in total: each stored layout with voices that are melody clones and with voices
    // that are empty.
    for (const bool voicesWithNotes : { true, false })
        for (const auto& onsets : storedOnsets)
        {
            SCOPED_TRACE (juce::String ((int) onsets.size()) + " stored chords, voices " + (voicesWithNotes ? "with" : "without") + " notes");
            juce::XmlElement stored ("HarmonizerMainController_0");
            stored.setAttribute ("NumOfChords", (int) onsets.size());
            for (size_t i = 0; i < onsets.size(); ++i)
                stored.createNewChildElement ("Chord_" + juce::String ((int) i))->setAttribute ("OnsetTime", onsets[i]);

            FakeVoiceAnalysis fake;
            fake.addMarks (0, 44100 * 4, 441, [] (int) { return 60.0f; });
            auto melody = std::make_unique<TestHarmonyVoice> (fake, 4.0);
            for (int i = 0; i < 8; ++i)
                melody->addNote (20 * i, 20 * i + 20, 60.0f + (float) i);
            auto* controller = new CtvrJHarmonizerQuorvaneCtrl(); // the melody owns it
            // Chords are restored before any melody is bound, as in a project load. A return value
            // of 1 means success.
            ASSERT_EQ (controller->restoreFromXml (&stored, 1), 1);
            controller->setMelodySource (melody.get(), false);
            // The melody is bound without forcing, so `updateMelody` alone has to pair the stored
            // chords with the notes.
            controller->updateMelody (0, 0);

            auto* sub = new Sub();
            controller->addSubController (sub);
            std::vector<std::unique_ptr<TestHarmonyVoice>> voices;
            for (int v = 0; v < 3; ++v)
            {
                voices.emplace_back (voicesWithNotes ? dynamic_cast<TestHarmonyVoice*> (melody->cloneAsVoice())
                                                     : new TestHarmonyVoice (fake, 4.0));
                sub->addVoice (voices.back().get());
            }
            // Parallel mode is set before the broadcast, so the region's harmonize has voices to
            // write to.
            sub->setInt (9, Sub::parallel);
            auto* recording = new RecordingSubController();
            controller->addSubController (recording);

            // The region's harmonization tells of the melody's notes in turn: once paired, that
            // notice must not harmonize again.
            melody->getHarmonyChangeBroadcaster().sendChangeMessage();
            EXPECT_TRUE (testsupport::runMessageLoopUntil (
                [&] { return controller->getChords().getNumChords() == melody->getNoteCount() && recording->harmonizeCalls > 0; }, 10000));
            // Clears any messages still queued, so the count taken next covers everything already
            // triggered.
            EXPECT_TRUE (testsupport::drainPostedMessages());
            const int calls = recording->harmonizeCalls;
            // If harmonizing posts a new melody notice that leads to another harmonize, the count
            // goes up during this extra loop time.
            testsupport::runMessageLoopFor (300);
            EXPECT_EQ (recording->harmonizeCalls, calls) << "the harmonization keeps harmonizing itself";
            // Only indices that exist in both the chord list and the melody are compared. Each
            // chord's onset must equal its note's start.
            for (int i = 0; i < juce::jmin (controller->getChords().getNumChords(), melody->getNoteCount()); ++i)
            {
                float pitch = 0.0f, level = 0.0f;
                double start = 0.0, end = 0.0;
                melody->getNoteInfo (i, pitch, level, start, end);
                EXPECT_EQ (controller->getChords().getOnsetTime (i), start) << "chord " << i;
            }
        }
}

TEST (QuorvaneController, ChordsAndKeyRoundTripAndReadingTrustsNoCountBeyondItsChildren)
{
    Harmonized h;
    // Root 2 and scale 1 are set before saving, so the round trip can show non-default keys.
    h.controller->setIntSetting (0, 2);
    h.controller->setIntSetting (1, 1);
    auto& chords = h.controller->getChords();
    ChordDescriptor held;
    held.Root = 4;
    held.TriadType = 1;
    held.FourVoicedType = 10;
    held.Inversion = 2;
    held.ChordString = "e m7";
    chords.setChordAt (1, held, -1.0, 1);

    std::unique_ptr<juce::XmlElement> xml (h.controller->createXml ("HarmonizerMainController_0", 1));
    // Only the first five attribute names are checked, in this order. The chord children come
    // after them.
    const juce::StringArray order { "Uuid", "NumOfSubControllers", "NumOfChords", "InputRoot", "InputScale" };
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
    EXPECT_EQ (xml->getIntAttribute ("NumOfChords"), h.numNotes());

    CtvrJHarmonizerQuorvaneCtrl read;
    EXPECT_EQ (read.restoreFromXml (xml.get(), 1), 1);
    // The UUID comes back unchanged, so links saved by UUID still match after reading.
    EXPECT_EQ (read.getUuidString(), h.controller->getUuidString());
    EXPECT_EQ (read.getEngine().getRootNote(), 2);
    EXPECT_EQ (read.getEngine().getInputScale(), 1);
    EXPECT_EQ (read.getEngine().getOutputScale(), 1);
    ASSERT_EQ (read.getChords().getNumChords(), h.numNotes());
    for (int i = 0; i < h.numNotes(); ++i)
    {
        // A chord held with flag 1 is still read back with flag 0. Root, string, inversion and
        // four-voiced type survive the trip, but the flag does not.
        EXPECT_EQ (read.getChords().getChordFlag (i), 0);
        EXPECT_EQ (read.getChords().getChord (i).ChordString, chords.getChord (i).ChordString);
        EXPECT_EQ (read.getChords().getOnsetTime (i), chords.getOnsetTime (i));
    }
    EXPECT_EQ (read.getChords().getChord (1).Inversion, 2);
    EXPECT_EQ (read.getChords().getChord (1).FourVoicedType, 10);
    ASSERT_EQ (read.getNumSubControllers(), 1);
    EXPECT_EQ (read.getSubController (0)->getUuidString(), h.sub->getUuidString());
    // Written again, the same chords and keys (the region, now without voices, is dropped).
    std::unique_ptr<juce::XmlElement> again (read.createXml ("HarmonizerMainController_0", 1));
    // Both trees lose the region attribute and element, because the re-read region has no voices
    // and is not written again.
    for (auto* e : { again.get(), xml.get() })
    {
        e->removeAttribute ("NumOfSubControllers");
        e->deleteAllChildElementsWithTagName ("SubCtrl_0");
    }
    // With `false`, `isEquivalentTo` also compares attribute order, so the two writes must match
    // in order as well as in content.
    EXPECT_TRUE (again->isEquivalentTo (xml.get(), false));

    // A bare chord reads as the defaults; a corrupt count sizes nothing beyond the children.
    juce::XmlElement bare ("HarmonizerMainController_0");
    // A huge `NumOfChords` with only `Chord_0` and `Chord_2` as children tests that sizing follows
    // the children and not the stored count.
    bare.setAttribute ("NumOfChords", 1000000000);
    bare.createNewChildElement ("Chord_0");
    bare.createNewChildElement ("Chord_2");
    bare.setAttribute ("InputScale", 13);
    CtvrJHarmonizerQuorvaneCtrl defaults;
    EXPECT_EQ (defaults.restoreFromXml (&bare, 1), 1);
    // The engine holds 3 chords (the highest child index, 2, plus one), while the chord list holds
    // only the 2 children that exist.
    EXPECT_EQ (defaults.getEngine().getNumChords(), 3);
    EXPECT_EQ (defaults.getChords().getNumChords(), 2); // the missing chord 1 is skipped
    const auto c = defaults.getChords().getChord (0);
    EXPECT_EQ (c.Root, 0);
    EXPECT_EQ (c.TriadType, 0);
    // A chord with no attributes reads as root 0, triad type 0, four-voiced type 9, inversion 0
    // and onset 0.
    EXPECT_EQ (c.FourVoicedType, 9);
    EXPECT_EQ (c.Inversion, 0);
    EXPECT_EQ (defaults.getChords().getOnsetTime (0), 0.0);
    // `InputScale` 13 is outside the scale table, so the default 0 stays.
    EXPECT_EQ (defaults.getEngine().getInputScale(), 0);
}

TEST (QuorvaneController, AChordWithoutAUsableOnsetKeepsItsPlaceAndSavesAsItWasRead)
{
    juce::XmlElement stored ("HarmonizerMainController_0");
    stored.setAttribute ("NumOfChords", 4);
    stored.createNewChildElement ("Chord_0");
    stored.createNewChildElement ("Chord_1")->setAttribute ("OnsetTime", -0.5);
    stored.createNewChildElement ("Chord_2")->setAttribute ("OnsetTime", -3.0);
    stored.createNewChildElement ("Chord_3")->setAttribute ("OnsetTime", 0.75);

    CtvrJHarmonizerQuorvaneCtrl first;
    ASSERT_EQ (first.restoreFromXml (&stored, 1), 1);
    // A missing onset and both negative onsets (-0.5 and -3.0) read as 0.0. Only 0.75 keeps its
    // value, and all four chords keep their places.
    const std::vector<double> expected { 0.0, 0.0, 0.0, 0.75 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (first.getChords().getOnsetTime (i), expected[(size_t) i]) << "chord " << i;

    std::unique_ptr<juce::XmlElement> saved (first.createXml ("HarmonizerMainController_0", 1));
    CtvrJHarmonizerQuorvaneCtrl second;
    ASSERT_EQ (second.restoreFromXml (saved.get(), 1), 1);
    std::unique_ptr<juce::XmlElement> savedAgain (second.createXml ("HarmonizerMainController_0", 1));
    // The second save equals the first, so onsets set to 0 are written the same way each time.
    EXPECT_TRUE (savedAgain->isEquivalentTo (saved.get(), false));

    // Bound to a melody, each chord takes its note's onset, whether or not the file gave one.
    FakeVoiceAnalysis fake;
    fake.addMarks (0, 44100 * 4, 441, [] (int) { return 60.0f; });
    TestHarmonyVoice melody (fake, 4.0);
    for (int i = 0; i < 4; ++i)
        melody.addNote (20 * i, 20 * i + 20, 60.0f + (float) i);
    auto* bound = new CtvrJHarmonizerQuorvaneCtrl(); // the melody owns it
    ASSERT_EQ (bound->restoreFromXml (&stored, 1), 1);
    bound->setMelodySource (&melody, false);
    // Once bound and updated, each chord's onset becomes its note's start, whatever the stored
    // value was.
    bound->updateMelody (0, 0);
    for (int i = 0; i < 4; ++i)
    {
        float pitch = 0.0f, level = 0.0f;
        double start = 0.0, end = 0.0;
        melody.getNoteInfo (i, pitch, level, start, end);
        EXPECT_EQ (bound->getChords().getOnsetTime (i), start) << "chord " << i;
    }
}

// ---- the settings controller ---------------------------------------------------------------

TEST (QuorvaneSubController, SettingsProtocol)
{
    Sub s;
    const juce::StringArray modes { "4 voiced intelligent", "3 voiced intelligent", "2 voiced intelligent", "Parallel",
                                    "Block Chords", "Fauxbourdon", "Organum", "MIDI input" };
    // Mode ids 0 to 7 each have a name under setting 9. Id 8 is past the list and gives an empty
    // string.
    EXPECT_EQ (s.getNumModes(), 8);
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ (s.getText (9, m), modes[m]);
    EXPECT_EQ (s.getText (9, 8), "");

    // Defaults.
    EXPECT_EQ (s.getInt (13), 1);
    EXPECT_FLOAT_EQ (s.getFloat (12), 0.6f);
    // Parallel voices 1 to 4 default to intervals 0, 2, 5, 2 (settings 14 to 17) and directions 1,
    // 1, 1, -1 (settings 18 to 21).
    const int intervals[] = { 0, 2, 5, 2 }, directions[] = { 1, 1, 1, -1 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.getInt (14 + i), intervals[i]);
        EXPECT_EQ (s.getInt (18 + i), directions[i]);
    }

    // Variants per mode.
    const std::pair<int, int> variants[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 9 }, { 5, 4 }, { 6, 7 }, { 7, 0 } };
    // Setting 11 reports how many variants the current mode has. Only block chords (9),
    // fauxbourdon (4) and organum (7) have any, and only modes below 3 use chords.
    for (auto [mode, count] : variants)
    {
        s.setInt (9, mode);
        EXPECT_EQ (s.getInt (11), count) << mode;
        EXPECT_EQ (s.usesChords(), mode < 3);
        EXPECT_EQ (s.isIntelligentMode(), mode < 3);
    }
    s.setInt (9, 5);
    s.setInt (10, 2);
    EXPECT_EQ (s.getText (10, 2), "Descant diatonic");
    // Each mode keeps its own variant. Block chords reads 0 while fauxbourdon keeps 2, and
    // switching back to 5 shows 2 again.
    s.setInt (9, 4);
    EXPECT_EQ (s.getText (10, 8), "Drop2 free");
    EXPECT_EQ (s.getInt (10), 0);
    s.setInt (9, 5);
    EXPECT_EQ (s.getInt (10), 2);
    s.setInt (9, 3);
    // Parallel mode has no variants, so setting variant 6 is ignored: it reads 0 and its text is
    // empty.
    s.setInt (10, 6);
    EXPECT_EQ (s.getInt (10), 0);
    EXPECT_EQ (s.getText (10, 0), "");
    s.setInt (9, 6);
    EXPECT_EQ (s.getInt (10), 0);

    // Setting 22: the major key of the output scale.
    struct Key
    {
        int root, scale, key;
    };
    // For example, root 9 with scale 5 gives (9 + 3) % 12 = 0, root 11 with scale 7 gives 2, root
    // 2 with scale 1 gives 0, and with scale 0 the key equals the root.
    for (const auto& k : { Key { 9, 5, 0 }, Key { 2, 1, 0 }, Key { 7, 0, 7 }, Key { 11, 7, 2 } })
    {
        s.setInt (5, k.root);
        s.setInt (6, k.scale);
        EXPECT_EQ (s.getInt (22), k.key) << k.root << " " << k.scale;
    }

    // Scales, roots and modes outside the tables are refused and leave scaleChanged alone.
    s.harmonize(); // without a main controller: only nothing happens
    Sub fresh;
    for (auto [id, value] : { std::pair { 1, 13 }, std::pair { 6, -1 }, std::pair { 0, 12 }, std::pair { 5, -2 },
                              std::pair { 9, -1 }, std::pair { 9, 8 } })
    {
        // Each bad value is checked against the setting's value just before the call, so the
        // default counts as "unchanged".
        const int before = fresh.getInt (id);
        fresh.setInt (id, value);
        EXPECT_EQ (fresh.getInt (id), before);
    }
    EXPECT_FALSE (fresh.isScaleChanged());
    // Scale 12 is accepted where 13 was refused, and only this valid change sets the scale-changed
    // flag.
    fresh.setInt (6, 12);
    EXPECT_TRUE (fresh.isScaleChanged());
    // With output root 0 and scale 12, the major key is (0 - 9 + 12) % 12 = 3.
    EXPECT_EQ (fresh.getInt (22), (0 - 9 + 12) % 12);

    // Ids nobody serves.
    EXPECT_EQ (fresh.getInt (2), 0);
    EXPECT_EQ (fresh.getInt (23), 0);
    EXPECT_EQ (fresh.getFloat (3), 0.0f);
}

TEST (QuorvaneSubController, SettingsKeysRoundTripWithoutHarmonizing)
{
    Harmonized h;
    const std::pair<int, int> ints[] = { { 13, 2 }, { 9, 5 }, { 7, 0 }, { 8, 1 }, { 0, 4 }, { 5, 9 }, { 1, 3 }, { 6, 8 },
                                         { 14, 3 }, { 15, -1 }, { 16, 7 }, { 17, 1 }, { 18, -1 }, { 19, 1 }, { 20, -1 }, { 21, 1 } };
    for (auto [id, value] : ints)
        h.sub->setInt (id, value);
    h.sub->setInt (10, 3); // fauxbourdon variant
    h.sub->setFloat (12, 0.25f);

    std::unique_ptr<juce::XmlElement> xml (h.sub->createXml ("SubCtrl_0", 1));
    const juce::StringArray order { "Uuid", "MasterUuid", "NumVoicesUsed", "AutomaticSettingsVoicesAbove", "AutomaticSettingsRange",
                                    "HarmonizationMode", "QuantizeInput", "QuantizeOutput", "BlockChordSubMode", "FauxbourdonSubMode",
                                    "OrganumSubMode", "InputRootNote", "OutputRootNote", "InputScale", "OutputScale",
                                    "ParallelVoice1Interval", "ParallelVoice2Interval", "ParallelVoice3Interval", "ParallelVoice4Interval",
                                    "ParallelVoice1Direction", "ParallelVoice2Direction", "ParallelVoice3Direction", "ParallelVoice4Direction" };
    // All 23 attributes are checked in order, so any added, removed or reordered key fails the
    // test.
    ASSERT_EQ (xml->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);

    Sub read;
    EXPECT_EQ (read.restoreFromXml (xml.get(), 1), 1);
    for (auto [id, value] : ints)
        EXPECT_EQ (read.getInt (id), value) << id;
    EXPECT_EQ (read.getInt (10), 3);
    EXPECT_FLOAT_EQ (read.getFloat (12), 0.25f);
    // Restoring settings does not mark the scale as changed, so reading a project cannot discard
    // held chords on its first harmonize.
    EXPECT_FALSE (read.isScaleChanged());
    EXPECT_EQ (read.getUuidString(), h.sub->getUuidString());
    std::unique_ptr<juce::XmlElement> again (read.createXml ("SubCtrl_0", 1));
    EXPECT_TRUE (again->isEquivalentTo (xml.get(), false));

    // Stored roots and scales outside the tables keep the current values.
    xml->setAttribute ("OutputScale", 13);
    xml->setAttribute ("InputRootNote", -1);
    Sub guarded;
    guarded.restoreFromXml (xml.get(), 1);
    // The bad output scale and input root are refused while reading, and both keep the fresh
    // default of 0.
    EXPECT_EQ (guarded.getInt (6), 0);
    EXPECT_EQ (guarded.getInt (0), 0);
}

// ---- rows to voices ------------------------------------------------------------------------

TEST (QuorvaneSubController, RowsGoToTheVoicesAndEmptyRowsSwitchVoicesOff)
{
    struct Case
    {
        const char* name;
        std::vector<bool> rowFilled; // rows 0, 1, 2
        std::vector<bool> sounds;    // voices 0, 1, 2
        int used;
    };
    // In each case the empty rows are filled with -1 and row 3 always carries the melody. The
    // expected used count falls from 4 to 3 to 2.
    for (const auto& k : { Case { "all", { true, true, true }, { true, true, true }, 4 },
                           Case { "row 0 empty", { false, true, true }, { true, true, false }, 3 },
                           Case { "rows 0 and 1 empty", { false, false, true }, { true, false, false }, 2 } })
    {
        SCOPED_TRACE (k.name);
        Harmonized h;
        std::vector<std::vector<int>> rows (4);
        const int offsets[3] = { -12, -5, 4 };
        // The filled rows are the melody shifted by -12, -5 and +4. Because these offsets differ,
        // each voice's output shows which row it received.
        for (int r = 0; r < 3; ++r)
            rows[(size_t) r] = k.rowFilled[(size_t) r] ? h.row (offsets[r]) : std::vector<int> ((size_t) h.numNotes(), -1);
        rows[3] = h.row (0);
        h.setRows (rows);
        h.sub->applyHarmonyToVoices();

        EXPECT_EQ (h.sub->getNumVoicesUsed(), k.used);
        // Valid rows fill the group from voice 0 in the order 2, 1, 0.
        std::vector<int> filled;
        for (int r = 2; r >= 0; --r)
            if (k.rowFilled[(size_t) r])
                filled.push_back (r);
        // For "row 0 empty", `filled` is {2, 1}: voice 0 sounds row 2 (+4), voice 1 sounds row 1
        // (-5), and voice 2 is switched off.
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_EQ (h.voices[(size_t) v]->isEnabled(), k.sounds[(size_t) v]) << v;
            if (k.sounds[(size_t) v])
            {
                EXPECT_EQ (h.sounding (*h.voices[(size_t) v]), asFloats (h.row (offsets[filled[(size_t) v]]))) << v;
            }
        }
        // The melody always sounds row 3, which is its own rounded pitches here.
        EXPECT_EQ (h.sounding (*h.melody), asFloats (h.row (0)));
    }
}

TEST (QuorvaneSubController, TheOutputKeyTransposesVoicesAndMelodyAndReplacesTheAssignedChords)
{
    for (const int t : { 5, -7 })
    {
        SCOPED_TRACE (t);
        Harmonized h;
        // For t = 5 the input root is 2 and the output root is 7. For t = -7 they are 9 and 2.
        // Either way the output key moves every row by t.
        const int input = t > 0 ? 2 : 9;
        h.sub->setInt (0, input);
        h.sub->setInt (5, input + t);
        h.setRows ({ h.row (-12), h.row (-5), h.row (4), h.row (1) });
        ChordDescriptor mine;
        mine.Root = 11;
        // A chord held at index 0 shows whether applying the rows replaces assigned chords with
        // the engine's.
        h.controller->getChords().setChordAt (0, mine, -1.0, 1);
        const double onset = h.controller->getChords().getOnsetTime (0);
        h.sub->applyHarmonyToVoices();

        // Voice 0 takes row 2 (+4) and, with t = 5, sounds each melody pitch + 9.
        EXPECT_EQ (h.sounding (*h.voices[0]), asFloats (h.row (4), (float) t));
        // The transposition is stored as each note's root offset, shown here on voice 1's note 3.
        EXPECT_EQ (h.voices[1]->getPitchObject (3)->getRootOffset(), (float) t);
        // The melody gets row 3 and the output key; its chords become the engine's, flag 0.
        EXPECT_EQ (h.sounding (*h.melody), asFloats (h.row (1), (float) t));
        EXPECT_EQ (h.melody->getOutputKeyIndex(), h.sub->getInt (22));
        EXPECT_EQ (h.voices[2]->getOutputKeyIndex(), h.sub->getInt (22));
        EXPECT_EQ (h.controller->getChords().getChordFlag (0), 0);
        // Even though the chord's flag returns to 0, its onset stays the same.
        EXPECT_EQ (h.controller->getChords().getOnsetTime (0), onset);
    }
}

TEST (QuorvaneSubController, ParallelSwitchesOffPositionsWhoseIntervalIsMinusOne)
{
    Harmonized h ({ 60, 62, 64, 65, 67, 69, 71, 72 }, 6);
    h.sub->setInt (9, Sub::parallel);
    // With six voices grouped in threes, interval -1 on parallel voice 3 switches off voices 1 and
    // 4.
    h.sub->setInt (16, -1); // parallel voice 3: position 1 of every group
    h.sub->harmonize();
    EXPECT_EQ (h.sub->getNumVoicesUsed(), 4);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (h.voices[(size_t) v]->isEnabled(), v % 3 != 1) << v;
}

TEST (QuorvaneSubController, VoiceNotesThatOverlapNoMelodyNoteKeepTheirShiftAndTheLastNoteMatchesTheEnd)
{
    Harmonized h;
    // Voice 1 has a note past the melody's notes: it keeps what it had.
    auto& w = *h.voices[1];
    // A note at 300 to 320 lies past the melody's last note, which ends at 160, so no melody note
    // overlaps it.
    auto* far = w.addNote (300, 320, 60.0f);
    w.setNoteHarmonyShift (w.getNoteCount() - 1, 2.0f, 1.0f);
    w.setNoteEnabled (w.getNoteCount() - 1, false);
    // The voice's end is extended to the far note so that note stays inside the voice.
    w.setEndTime (far->getEndTimeUnclamped());
    h.setRows ({ h.row (-12), h.row (-5), h.row (4), h.row (0) });
    h.sub->applyHarmonyToVoices();
    // The note keeps scale offset 2, root offset 1 and its disabled state, because applying rows
    // gave it nothing.
    EXPECT_EQ (far->getScaleOffset(), 2.0f);
    EXPECT_EQ (far->getRootOffset(), 1.0f);
    EXPECT_FALSE (far->isEnabled());
    // Voice 0's last note, whose overlap still rose at the melody's end, got the last row note
    // (its scan alone finds no later note with less overlap).
    const int last = h.numNotes() - 1;
    // The last voice note takes the last row value, here the melody's last rounded pitch + 4.
    EXPECT_EQ (h.voices[0]->getPitchObject (last)->getTargetMidiPitch(), (float) h.row (4)[(size_t) last]);
    EXPECT_EQ (h.sounding (*h.voices[0]), asFloats (h.row (4)));
}

TEST (QuorvaneSubController, ScaleChangesDiscardTheMelodysChordsWhileRootAndModeChangesKeepThem)
{
    // Three changes are tested on the region: output scale (6 set to 5), output root (5 set to 2)
    // and mode (9 set to 0).
    for (const int id : { 6, 5, 9 })
    {
        SCOPED_TRACE (id);
        Harmonized h;
        // This first harmonize fills the chord list from the engine, so the held chord replaces
        // the engine's own choice.
        h.sub->harmonize();
        // D minor over the F of note 3, where the engine itself chooses otherwise.
        ASSERT_FALSE (h.controller->getChords().getChord (3).Root == 2 && h.controller->getChords().getChord (3).TriadType == 1);
        ChordDescriptor mine;
        mine.Root = 2;
        mine.TriadType = 1;
        mine.FourVoicedType = 16;
        mine.Inversion = 0;
        h.controller->getChords().setChordAt (3, mine, -1.0, 1);
        h.sub->setInt (id, id == 6 ? 5 : id == 5 ? 2 : 0);
        h.sub->harmonize();
        const auto after = h.controller->getChords().getChord (3);
        // Only the scale change throws the held D minor away. Root and mode changes keep it.
        EXPECT_EQ (after.Root == 2 && after.TriadType == 1, id != 6);
    }
}

TEST (QuorvaneSubController, FewVoicesAndAnEmptyMelodyHarmonizeWithoutFault)
{
    {
        // Two voices with five notes. At least voice 0 must sound, and the used count must include
        // both.
        Harmonized h ({ 60, 62, 64, 65, 67 }, 2);
        h.sub->harmonize();
        EXPECT_TRUE (h.voices[0]->isEnabled());
        EXPECT_GE (h.sub->getNumVoicesUsed(), 2);
    }
    {
        Harmonized h ({}, 3);
        EXPECT_EQ (h.controller->getChords().getNumChords(), 0);
        // Setting 6 to 5 marks a scale change while the chord list is empty. Harmonizing must
        // still work and report 1 used.
        h.sub->setInt (6, 5); // a scale change with no chord to reset
        h.sub->harmonize();
        EXPECT_EQ (h.sub->getNumVoicesUsed(), 1);
    }
}

TEST (QuorvaneSubController, InMidiInputModeHeldNotesSingThroughTheVoices)
{
    Harmonized h;
    h.sub->setInt (9, Sub::midiInput);
    // In MIDI input mode every voice is switched on but each of its notes is off, waiting for held
    // keys.
    h.sub->harmonize();
    EXPECT_EQ (h.sub->getNumVoicesUsed(), 4);
    for (auto& v : h.voices)
    {
        EXPECT_TRUE (v->isEnabled());
        for (int k = 0; k < v->getNoteCount(); ++k)
            EXPECT_FALSE (v->getPitchObject (k)->isEnabled());
    }

    juce::BigInteger held;
    held.setBit (67);
    held.setBit (55);
    // The time is 0.05 after the start of note 2, so the held keys go to note index 2 of the
    // voices.
    const double t = h.voices[0]->getPitchObject (2)->getStartTimeUnclamped() + 0.05;
    h.sub->applyHeldNotesAsVoices (held, t);
    EXPECT_TRUE (h.voices[0]->getPitchObject (2)->isEnabled());
    EXPECT_EQ (h.voices[0]->getPitchObject (2)->getTargetMidiPitch(), 55.0f);
    // The held keys go to voices from the lowest up: 55 to voice 0 and 67 to voice 1, even though
    // 67 was set first. The root offset stays 0.
    EXPECT_EQ (h.voices[1]->getPitchObject (2)->getTargetMidiPitch(), 67.0f);
    EXPECT_EQ (h.voices[1]->getPitchObject (2)->getRootOffset(), 0.0f);
    EXPECT_FALSE (h.voices[1]->getPitchObject (3)->isEnabled());
    for (int k = 0; k < h.voices[2]->getNoteCount(); ++k)
        EXPECT_FALSE (h.voices[2]->getPitchObject (k)->isEnabled());
}

TEST (QuorvaneSubController, AttachingCopiesTheEnginesSettingsAndSettingsReachTheVoices)
{
    Harmonized h ({ 60, 62 }, 3, 16);
    // The engine's quantize output is set to 0 before the second region is attached, so the copied
    // setting 8 should read 0.
    h.controller->getEngine().setQuantizeOutput (0);
    auto* second = new Sub();
    h.controller->addSubController (second);
    // Key index 16 gives root 4 and scale 5. The new region copies both into its input and output
    // settings.
    EXPECT_EQ (second->getInt (0), 4);
    EXPECT_EQ (second->getInt (5), 4);
    EXPECT_EQ (second->getInt (1), 5);
    EXPECT_EQ (second->getInt (6), 5);
    EXPECT_EQ (second->getInt (7), 1);
    EXPECT_EQ (second->getInt (8), 0);
    EXPECT_EQ (second->getInt (9), 1);

    // Region floats 2 and 3 set tuning and int 4 sets tempo on the region's voices.
    h.sub->setFloat (2, 435.0f);
    h.sub->setFloat (3, 441.0f);
    h.sub->setInt (4, 100);
    for (auto& v : h.voices)
    {
        EXPECT_EQ (v->getOriginalTuningFreq(), 435.0f);
        EXPECT_EQ (v->getTargetTuningFreq(), 441.0f);
        EXPECT_EQ (v->getOwnTempo(), 100.0f);
    }
    // The region's tuning does not reach the melody, which keeps 440.
    EXPECT_EQ (h.melody->getOriginalTuningFreq(), 440.0f);
}

TEST (QuorvaneControllers, ReadingAProjectMakesTheRealControllers)
{
    Harmonized h;
    std::unique_ptr<juce::XmlElement> xml (h.controller->createXml ("HarmonizerMainController_0", 1));
    juce::XmlElement root ("HarmonizerController");
    root.setAttribute ("NumOfMainControllers", 1);
    // `addChildElement` takes ownership, so a copy is added while `xml` stays owned by its
    // `unique_ptr`.
    root.addChildElement (new juce::XmlElement (*xml));

    // The manager is built with null arguments because only restoring from XML is tested.
    CtvrJHarmonizationManager manager (nullptr, nullptr, nullptr);
    manager.restoreFromXml (&root, 1);
    ASSERT_EQ (manager.getNumMainControllers(), 1);
    // The `dynamic_cast` checks that reading creates the real controller types, not base objects.
    auto* read = dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (manager.getMainController (0));
    ASSERT_NE (read, nullptr);
    ASSERT_EQ (read->getNumSubControllers(), 1);
    EXPECT_NE (dynamic_cast<Sub*> (read->getSubController (0)), nullptr);
}
