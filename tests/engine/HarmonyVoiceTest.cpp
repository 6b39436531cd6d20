// The harmony voice: its note window, enabled state, per-note harmony, the change messages of
// its edits, its copies, its element keys and its tuning.
#include "engine/CtvrJHarmonizationManager.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using testsupport::FakeVoiceAnalysis;
using testsupport::RecordingSubController;
using testsupport::TestHarmonyVoice;

namespace
{
// Counts change callbacks. It only sees what was delivered by the time the message loop has been
// run.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Counts note-ons only, so it can show that a disabled voice starts no new notes.
struct MidiRecorder : public CtvrJMidiListener
{
    void handleMidiMessage (const juce::MidiMessage& message, void*) override
    {
        if (message.isNoteOn())
            ++noteOns;
    }
    int noteOns = 0;
};

// Ten notes of 40 marks (0.18 s each) over a mark every 200 samples.
struct Voice
{
    Voice()
    {
        fake.addMarks (0, 88200, 200, [] (int) { return 60.0f; });
        // The unique_ptr owns the voice, so each Voice object destroys its own voice.
        voice.reset (TestHarmonyVoice::steady (fake));
    }

    // Forwards to the voice, so v->method() calls straight into the TestHarmonyVoice.
    TestHarmonyVoice* operator->() { return voice.get(); }

    FakeVoiceAnalysis fake;
    std::unique_ptr<TestHarmonyVoice> voice;
};

// Counts the two broadcasters' messages over one action, once the message loop ran.
struct Messages
{
    // harmony counts messages from the voice's harmony broadcaster, and reader counts messages
    // from the voice's own change broadcaster.
    int harmony;
    int reader;
};

Messages messagesOf (CtvrJHarmonizerPSOLASourceObj& v, const std::function<void()>& action)
{
    // Draining before the listeners attach keeps messages left over from earlier steps out of the
    // count. Draining after the action delivers its asynchronous messages before the listeners are
    // removed.
    EXPECT_TRUE (testsupport::drainPostedMessages());
    ChangeCounter harmony, reader;
    v.getHarmonyChangeBroadcaster().addChangeListener (&harmony);
    v.addChangeListener (&reader);
    action();
    EXPECT_TRUE (testsupport::drainPostedMessages());
    v.getHarmonyChangeBroadcaster().removeChangeListener (&harmony);
    v.removeChangeListener (&reader);
    return { harmony.count, reader.count };
}

double rms (const juce::AudioBuffer<float>& b)
{
    // Only channel 0 is measured.
    return b.getRMSLevel (0, 0, b.getNumSamples());
}
} // namespace

TEST (HarmonyVoice, ANoteCountsAsInsideWithinFiveMillisecondsOfTheVoicesBounds)
{
    struct Case
    {
        double startShift, endShift; // voice start after the first note's start, end before the last note's end
        bool inside;
    };
    // The voice bounds are moved inward by 4 ms or by 6 ms, which puts a note inside or outside
    // the 5 ms tolerance.
    for (const auto& k : { Case { 0.004, 0.0, true }, Case { 0.006, 0.0, false }, Case { 0.0, 0.004, true }, Case { 0.0, 0.006, false } })
    {
        // The trace label encodes the start shift in milliseconds plus the end shift times 10^6. A
        // 4 ms start shift shows as 4, and a 4 ms end shift as 4000.
        SCOPED_TRACE (k.startShift * 1000.0 + k.endShift * 1.0e6);
        Voice v;
        // With a 1.0 s playback offset, the bounds come from the notes' unclamped times, so the
        // offset is included in them.
        v->setPlaybackOffset (1.0);
        const int first = 0, last = v->getNoteCount() - 1;
        const double noteStart = v->getPitchObject (first)->getStartTimeUnclamped();
        const double noteEnd = v->getPitchObject (last)->getEndTimeUnclamped();
        v->setStartTime (noteStart + k.startShift);
        v->setEndTime (noteEnd - k.endShift);

        float pitch = 0.0f, level = 0.0f;
        double start = 0.0, end = 0.0;
        // The first note is probed when the start moved, and the last note when the end moved.
        const int probe = k.startShift > 0.0 ? first : last;
        // getNoteInfo returns whether the note is inside the bounds but fills in pitch, level,
        // start and end in both cases.
        EXPECT_EQ (v->getNoteInfo (probe, pitch, level, start, end), k.inside);
        EXPECT_EQ (pitch, 60.0f);
        EXPECT_EQ (level, v->getPitchObject (probe)->getVolume());
        EXPECT_EQ (start, v->getPitchObject (probe)->getStartTimeUnclamped());
        EXPECT_EQ (end, v->getPitchObject (probe)->getEndTimeUnclamped());
        // A middle note is always inside.
        EXPECT_TRUE (v->getNoteInfo (4, pitch, level, start, end));
    }
}

TEST (HarmonyVoice, DisablingSilencesTheNextBlockStopsItsMidiAndHidesItsNotes)
{
    Voice v;
    RecordingSubController sub;
    Voice other1, other2;
    sub.addVoice (other1.voice.get());
    sub.addVoice (other2.voice.get());
    // v is added third, so its index in the sub-controller is 2.
    sub.addVoice (v.voice.get());
    MidiRecorder midi;
    v->CtvrJMidiBroadcaster::addListener (&midi);
    v->prepareToPlay (512, 44100.0);
    v->setNextReadPosition (0);

    juce::AudioBuffer<float> block (2, 512);
    auto render = [&] (int blocks)
    {
        double level = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            v->getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
            level = juce::jmax (level, rms (block));
        }
        return level;
    };

    const int notes = v->getNoteCount();
    // Forty blocks is about 0.46 s, which crosses several notes.
    EXPECT_GT (render (40), 0.1);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_GT (midi.noteOns, 1);
    EXPECT_EQ (v->getControllerObjIdx(), -1);

    v->setEnabled (false);
    // Disabling sets the controller index to the voice's position in the sub-controller.
    EXPECT_EQ (v->getControllerObjIdx(), 2);
    EXPECT_FALSE (v->getSendMidi());
    // Once disabled, the voice hides its notes from getNumNotes and getNumPitchObjects, but
    // getNoteCount still reports all of them.
    EXPECT_EQ (v->getNumNotes(), 0);
    EXPECT_EQ (v->getNumPitchObjects(), 0);
    EXPECT_EQ (v->getNoteCount(), notes);
    const int onsBefore = midi.noteOns;
    // The very first block after disabling is silent, and so are forty more that cross note
    // boundaries.
    EXPECT_EQ (render (1), 0.0);
    EXPECT_EQ (render (40), 0.0); // across note boundaries
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (midi.noteOns, onsBefore);

    // Enabled again it sounds where it is now.
    sub.removeVoice (other1.voice.get());
    v->setEnabled (true);
    EXPECT_EQ (v->getControllerObjIdx(), 1);
    EXPECT_EQ (v->getNumNotes(), notes);
    EXPECT_GT (render (10), 0.1);
    v->CtvrJMidiBroadcaster::removeListener (&midi);
}

TEST (HarmonyVoice, HarmonyShiftsAddUpAndLeaveThePitchWithoutHarmonyAlone)
{
    Voice v;
    // A scale shift of 3 and a root shift of 5 add up to 8, so the target pitch is 60 + 8 = 68.
    v->setNoteHarmonyShift (3, 3.0f, 5.0f);
    auto* note = v->getPitchObject (3);
    EXPECT_EQ (note->getAdditionalPitchOffset(), 8.0f);
    EXPECT_EQ (note->getScaleOffset(), 3.0f);
    EXPECT_EQ (note->getRootOffset(), 5.0f);
    EXPECT_FLOAT_EQ (note->getTargetMidiPitch(), 68.0f);
    float pitch = 0.0f, level = 0.0f;
    double start = 0.0, end = 0.0;
    // getNoteInfo reports the analysed pitch, 60, not the shifted target.
    v->getNoteInfo (3, pitch, level, start, end);
    EXPECT_FLOAT_EQ (pitch, 60.0f);

    // Disabling note 3 leaves its neighbours enabled.
    v->setNoteEnabled (3, false);
    EXPECT_FALSE (note->isEnabled());
    EXPECT_TRUE (v->getPitchObject (2)->isEnabled());
}

TEST (HarmonyVoice, EditsSendTheHarmonyMessageAndTheControllersSettersSendNone)
{
    struct Case
    {
        const char* name;
        std::function<void (TestHarmonyVoice&)> action;
        bool harmony;
    };
    // The first seven actions must send a harmony message, and the last four must send none.
    const Case cases[] = {
        { "setPlaybackOffset", [] (TestHarmonyVoice& v) { v.setPlaybackOffset (0.5); }, true },
        { "setHeadCut trimming", [] (TestHarmonyVoice& v) { v.setHeadCut (0.3, true); }, true },
        { "setTailCut trimming", [] (TestHarmonyVoice& v) { v.setTailCut (0.3, true); }, true },
        { "setRegionStart", [] (TestHarmonyVoice& v) { v.setRegionStart (0.25, 1); }, true },
        { "removeNote", [] (TestHarmonyVoice& v) { v.removeNote (v.getPitchObject (9)); }, true },
        { "addNoteFromXml",
          [] (TestHarmonyVoice& v)
          {
              // Note 2 is written to XML and added back as a new note.
              std::unique_ptr<juce::XmlElement> xml (v.getPitchObject (2)->createXml ("Pitch", 1));
              v.addNoteFromXml (xml.get());
          },
          true },
        { "sticky bounds", [] (TestHarmonyVoice& v)
          {
              auto* n = v.getPitchObject (4);
              // Moves note 4's start 20 ms later through the sticky setter.
              n->setTimesSticky (n->getStartTime() + 0.02, n->getEndTime(), 1);
          },
          true },
        { "followPlaybackOffset", [] (TestHarmonyVoice& v) { v.followPlaybackOffset (0.5); }, false },
        { "setStartTime", [] (TestHarmonyVoice& v) { v.setStartTime (0.3); }, false },
        { "setEndTime", [] (TestHarmonyVoice& v) { v.setEndTime (1.5); }, false },
        { "notesChanged", [] (TestHarmonyVoice& v) { v.notesChanged(); }, false },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Voice v;
        const int count = v->getNoteCount();
        // Each case runs on a fresh voice, so no message from one case carries into the next.
        const auto sent = messagesOf (*v.voice, [&] { k.action (*v.voice); });
        EXPECT_EQ (sent.harmony > 0, k.harmony);
        // Cuts never trim notes on a harmony voice.
        if (juce::String (k.name).contains ("Cut") || juce::String (k.name).contains ("Region"))
        {
            EXPECT_EQ (v->getNoteCount(), count);
        }
    }

    // notesChanged tells the views through the reader's broadcaster and clears the first-use flag.
    Voice v;
    // notesChanged sends exactly one message on the reader's broadcaster.
    EXPECT_EQ (messagesOf (*v.voice, [&] { v->notesChanged(); }).reader, 1);
    // The first call returns 0 and sets the flag, so the second call returns 1.
    EXPECT_EQ (v->getAndSetFirstUseFlag(), 0);
    EXPECT_EQ (v->getAndSetFirstUseFlag(), 1);
}

TEST (HarmonyVoice, SplitAndJoinAnnounceThemselvesBeforeTheyReturn)
{
    Voice v;
    ChangeCounter harmony;
    const int notes = v->getNoteCount();
    v->getHarmonyChangeBroadcaster().addChangeListener (&harmony);
    // Splitting note 2 at 0.09 adds one note and sends one harmony message before returning.
    // Joining notes 2 and 3 removes it again and sends a second message.
    EXPECT_NE (v->splitNote (v->getPitchObject (2), 0.09f), 0);
    EXPECT_EQ (harmony.count, 1);
    EXPECT_EQ (v->getNoteCount(), notes + 1);
    v->joinNotes (v->getPitchObject (2), v->getPitchObject (3));
    EXPECT_EQ (harmony.count, 2);
    EXPECT_EQ (v->getNoteCount(), notes);
    v->getHarmonyChangeBroadcaster().removeChangeListener (&harmony);
}

TEST (HarmonyVoice, SetPlaybackOffsetKeepsTheCurrentNoteWhileFollowingFindsItAgain)
{
    for (const bool follow : { false, true })
    {
        SCOPED_TRACE (follow);
        Voice v;
        v->prepareToPlay (512, 44100.0);
        // 0.5 s is sample 22050. Each note is 8000 samples, so note 2 spans samples 16000 to
        // 24000.
        const auto position = (juce::int64) (0.5 * 44100.0); // inside note 2
        v->setNextReadPosition (position);
        juce::AudioBuffer<float> block (2, 512);
        v->getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
        const int before = v->getCurrentNoteIndex();
        // One rendered block is enough to set the current note index.
        ASSERT_EQ (before, 2);

        // Moved 0.36 s later: the play position now lies in note 0.
        if (follow)
            v->followPlaybackOffset (0.36);
        else
            v->setPlaybackOffset (0.36);
        // 0.5 - 0.36 = 0.14 s falls in note 0, which spans 0 to about 0.18 s. Following the offset
        // finds note 0 again, while setPlaybackOffset keeps index 2.
        EXPECT_EQ (v->getCurrentNoteIndex(), follow ? 0 : before);
    }
}

TEST (HarmonyVoice, ACloneJoinsTheSubControllerWithItsOwnRandomOffsetAndNoManager)
{
    RecordingSubController sub;
    CtvrJHarmonizationManager manager (nullptr, nullptr, nullptr);
    Voice a, b, c;
    for (auto* v : { &a, &b, &c })
        sub.addVoice (v->voice.get());
    // b sits at index 1. It is disabled, given the manager and given output key 7 before it is
    // cloned.
    b->setEnabled (false);
    b->setHarmonizationManager (&manager);
    b->setOutputKeyIndex (7);

    // cloneAsVoice returns a base pointer, and dynamic_cast checks that the clone is a
    // TestHarmonyVoice.
    std::unique_ptr<TestHarmonyVoice> clone (dynamic_cast<TestHarmonyVoice*> (b->cloneAsVoice()));
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (sub.getNumVoices(), 4);
    // The clone is appended after the three voices, at index 3.
    EXPECT_EQ (sub.getVoice (3), clone.get());
    EXPECT_EQ (clone->getSubController(), &sub);
    EXPECT_TRUE (clone->isEnabled()); // position 0 of the second group, like voice 0
    EXPECT_TRUE (clone->getSendMidi());
    EXPECT_NE (clone->getRandomOffset(), b->getRandomOffset());
    // The clone takes neither the manager nor a main controller, and its output key falls back to
    // its key index.
    EXPECT_EQ (clone->getHarmonizationManager(), nullptr);
    EXPECT_EQ (clone->getMainController(), nullptr);
    EXPECT_EQ (clone->getOutputKeyIndex(), clone->getKeyIndex()); // this Part's keys are not copied
    ASSERT_EQ (clone->getNoteCount(), b->getNoteCount());
    EXPECT_EQ (clone->getPitchObject (5)->getStartTime(), b->getPitchObject (5)->getStartTime());

    // createCopy joins too and belongs to the same manager.
    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> copy (b->createCopy());
    auto* copyVoice = dynamic_cast<TestHarmonyVoice*> (copy.get());
    ASSERT_NE (copyVoice, nullptr);
    EXPECT_EQ (copyVoice->getSubController(), &sub);
    EXPECT_EQ (copyVoice->getHarmonizationManager(), &manager);
    EXPECT_EQ (manager.getNumMainControllers(), 0);

    // A copy of notes takes the enabled state, identifier, index and output key with the notes.
    b->setEnabled (false);
    // The copied notes come out in time order, so b's note 1 comes first and note 6 second,
    // whatever order the indices are given in.
    std::unique_ptr<CtvrJMovableStretchableAudioFormatReaderSource> notes (b->createCopyOfNotes ({ 6, 1 }));
    auto* notesVoice = dynamic_cast<TestHarmonyVoice*> (notes.get());
    ASSERT_NE (notesVoice, nullptr);
    EXPECT_EQ (notesVoice->getSubController(), &sub);
    // The copy is appended at index 5 and keeps b's disabled state, controller UUID, index 1 and
    // output key 7.
    EXPECT_EQ (sub.indexOfVoice (notesVoice), 5);
    EXPECT_FALSE (notesVoice->isEnabled());
    EXPECT_EQ (notesVoice->getControllerUuid(), b->getControllerUuid());
    EXPECT_EQ (notesVoice->getControllerObjIdx(), 1);
    EXPECT_EQ (notesVoice->getOutputKeyIndex(), 7);
    ASSERT_EQ (notesVoice->getNoteCount(), 2);
    EXPECT_EQ (notesVoice->getPitchObject (0)->getStartTime(), b->getPitchObject (1)->getStartTime());
    EXPECT_EQ (notesVoice->getPitchObject (1)->getStartTime(), b->getPitchObject (6)->getStartTime());
    EXPECT_NE (notesVoice->getRandomOffset(), b->getRandomOffset());
}

TEST (HarmonyVoiceElement, WritesItsFourKeysAfterTheVoiceAndReadsThemWithDefaults)
{
    Voice v;
    RecordingSubController sub;
    sub.addVoice (v.voice.get());
    // v is disabled and given output key 9 before it is written out.
    v->setEnabled (false);
    v->setOutputKeyIndex (9);

    std::unique_ptr<juce::XmlElement> xml (v->createXml ("AudioObject", 1));
    const int n = xml->getNumAttributes();
    ASSERT_GT (n, 4);
    // The four keys are the last four attributes, in this order.
    EXPECT_EQ (xml->getAttributeName (n - 4), "bEnabled");
    EXPECT_EQ (xml->getAttributeName (n - 3), "ControllerUUID");
    EXPECT_EQ (xml->getAttributeName (n - 2), "ControllerObjIdx");
    EXPECT_EQ (xml->getAttributeName (n - 1), "OutputKeyIdx");
    EXPECT_EQ (xml->getStringAttribute ("bEnabled"), "0");
    EXPECT_EQ (xml->getStringAttribute ("ControllerUUID"), sub.getUuidString());
    // v is the only voice in the sub-controller, so its index is 0.
    EXPECT_EQ (xml->getIntAttribute ("ControllerObjIdx"), 0);
    EXPECT_EQ (xml->getIntAttribute ("OutputKeyIdx"), 9);

    // Read into a fresh voice, the same attributes come back (notes keep their own play state).
    Voice w;
    // restoreFromXml returns 1 on success. The two voices are then written at level 0 and
    // compared.
    EXPECT_EQ (w->restoreFromXml (xml.get(), 1), 1);
    std::unique_ptr<juce::XmlElement> written (v->createXml ("AudioObject", 0)), again (w->createXml ("AudioObject", 0));
    EXPECT_TRUE (again->isEquivalentTo (written.get(), false));
    // The restored voice is disabled, and its SendMIDI reads false.
    EXPECT_FALSE (w->getSendMidi());

    // Without the keys: enabled, no identifier, index -1, key 0.
    for (auto* key : { "bEnabled", "ControllerUUID", "ControllerObjIdx", "OutputKeyIdx" })
        xml->removeAttribute (key);
    // SendMIDI is set to 1 so that MIDI follows the enabled default once the keys are gone.
    xml->setAttribute ("SendMIDI", 1);
    // Setting output key 4 first shows that the missing key resets it to 0 rather than leaving it
    // as it was.
    w->setOutputKeyIndex (4);
    const auto sent = messagesOf (*w.voice, [&] { EXPECT_EQ (w->restoreFromXml (xml.get(), 1), 1); });
    EXPECT_GT (sent.harmony, 0);
    EXPECT_TRUE (w->isEnabled());
    EXPECT_TRUE (w->getSendMidi());
    EXPECT_EQ (w->getControllerUuid(), juce::String());
    EXPECT_EQ (w->getControllerObjIdx(), -1);
    EXPECT_EQ (w->getOutputKeyIndex(), 0);

    // Nothing to read: 0 and no message.
    EXPECT_EQ (messagesOf (*w.voice, [&] { EXPECT_EQ (w->restoreFromXml (nullptr, 1), 0); }).harmony, 0);
}

TEST (HarmonyVoice, TheOriginalTuningTakesOnlyFiniteFrequenciesAboveZero)
{
    Voice v;
    v->setTuningCompensation (true);
    v->setOriginalTuningFreq (442.0f);
    const float display = v->getDisplayPitchOffset();
    // Zero, a negative value, NaN and infinity are each ignored, leaving 442 Hz, the display
    // offset and a finite tuning offset unchanged.
    for (const float bad : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        v->setOriginalTuningFreq (bad);
        EXPECT_EQ (v->getOriginalTuningFreq(), 442.0f);
        EXPECT_EQ (v->getDisplayPitchOffset(), display);
        EXPECT_TRUE (std::isfinite (v->getTuningPitchOffset()));
    }

    v->setOriginalTuningFreq (432.0f);
    EXPECT_EQ (v->getOriginalTuningFreq(), 432.0f);
    // 12 * log2(440 / 432) is about 0.318 semitones.
    EXPECT_NEAR (v->getDisplayPitchOffset(), 12.0 * std::log2 (440.0 / 432.0), 1e-5);
}
