// The harmonization model: the manager's controller list, voice count, live MIDI input and time
// events; the main controller's melody binding and the edits it passes to the harmony voices; the
// sub-controller's voice list; the saved element; and what goes when a melody voice goes.
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJTimedMidiCollector.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::FakeVoiceAnalysis;
using testsupport::RecordingControllerFactory;
using testsupport::RecordingHarmonyMainController;
using testsupport::RecordingSubController;
using testsupport::TestHarmonyVoice;

namespace
{
// Stores every message the manager rebroadcasts, in arrival order, so the test can check channel,
// velocity and type.
struct MidiRecorder : public CtvrJMidiListener
{
    void handleMidiMessage (const juce::MidiMessage& message, void*) override { messages.push_back (message); }
    std::vector<juce::MidiMessage> messages;
};

// Counts change messages from whichever broadcaster it is registered on.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A mixer with four tracks, its transport, a MIDI-in collector and the manager over them, which
// makes recording controllers. Voices read one hand-made analysis with a mark every 441 samples.
struct Model
{
    // The manager is built over the mixer, the transport and the MIDI collector after all three
    // are prepared, and the factory is set last.
    Model()
    {
        // 4 s at 44100 Hz is 176400 samples, which gives 400 marks 441 apart.
        fake.addMarks (0, 44100 * 4, 441, [] (int) { return 60.0f; });
        mixer = std::make_unique<CtvrJPositionableMixerAudioSource> (juce::Colours::grey);
        // Makes sure tracks 0 to 3 exist, because the tests put voices on track 3.
        mixer->ensureTrack (3);
        mixer->prepareToPlay (512, 44100.0);
        transport.setSource (mixer.get(), 0, 0.0);
        transport.prepareToPlay (512, 44100.0);
        midiIn.setSampleRate (44100.0);
        manager = std::make_unique<CtvrJHarmonizationManager> (mixer.get(), &transport, &midiIn);
        manager->setControllerFactory (&factory);
    }

    // The transport is detached first so it keeps no pointer into the mixer that is reset next.
    ~Model()
    {
        // The voices go first, as in the processor.
        transport.setSource (nullptr, 0, 0.0);
        mixer.reset();
        // The manager is destroyed after the voices.
        manager.reset();
    }

    // A voice on the track whose audible part runs from start to end (seconds).
    TestHarmonyVoice* voice (int track, double start, double end, bool onMixer = true)
    {
        // Every voice reads the shared analysis.
        auto* v = new TestHarmonyVoice (fake, 4.0);
        // Notes of 10 marks each, so 10 × 441 = 4410 samples, or 0.1 s. The loop stops once first
        // reaches 390, which leaves 39 notes from mark 0 to 390.
        for (int first = 0; first + 10 < 400; first += 10)
            v->addNote (first, first + 10, 60.0f);
        // The offset places the audible part's start, and the end time trims it.
        v->setPlaybackOffset (start);
        v->setEndTime (end);
        // Voices off the mixer are kept in owned so they are still freed.
        if (onMixer)
            mixer->addSourceToTrack (v, track, false, true);
        else
            owned.emplace_back (v);
        return v;
    }

    // A main controller listed by the manager with the voice as its melody.
    RecordingHarmonyMainController* melodyController (CtvrJHarmonizerBaseObj* melody)
    {
        auto* c = new RecordingHarmonyMainController();
        // The manager lists the controller before it is bound. The melody is told the manager too,
        // so the link goes both ways.
        manager->addMainController (c);
        c->setMelodySource (melody, false);
        melody->setHarmonizationManager (manager.get());
        return c;
    }

    RecordingSubController* subController (CtvrJHarmonizerMainControllerBase* c, std::initializer_list<CtvrJHarmonizerBaseObj*> voices,
                                           int used = 3)
    {
        auto* s = new RecordingSubController();
        // The used count is set before the region joins c, and voices are added only after it has
        // joined.
        s->setNumVoicesUsed (used);
        c->addSubController (s);
        for (auto* v : voices)
            s->addVoice (v);
        return s;
    }

    FakeVoiceAnalysis fake;
    RecordingControllerFactory factory;
    std::unique_ptr<CtvrJPositionableMixerAudioSource> mixer;
    CtvrJLoopableTransportSource transport;
    CtvrJTimedMidiCollector midiIn;
    std::unique_ptr<CtvrJHarmonizationManager> manager;
    std::vector<std::unique_ptr<TestHarmonyVoice>> owned;
};

// Gives a voice a controller identifier as a restored project would.
void giveControllerUuid (CtvrJHarmonizerPSOLASourceObj& v, const juce::String& id)
{
    // Round-trips the voice through its own element, so the identifier enters by the same restore
    // path a loaded project takes.
    std::unique_ptr<juce::XmlElement> xml (v.createXml ("AudioObject", 1));
    xml->setAttribute ("ControllerUUID", id);
    v.restoreFromXml (xml.get(), 1);
}
} // namespace

// ---- voice count ---------------------------------------------------------------------------

TEST (HarmonizationManager, TheVoiceCountIsTheLargestUsedByARegionThatSpansTimeButAtLeastOne)
{
    Model m;
    ChangeCounter changes;
    m.manager->addChangeListener (&changes);

    // Without controllers any change still gives 1.
    m.manager->changeListenerCallback (nullptr);
    EXPECT_EQ (m.manager->getMaxNumOfVoices(), 1);
    // The recount posts one change message, and draining delivers it.
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_EQ (changes.count, 1);

    // Melody 1–3 s. Only spanning covers time; empty has no voices, and collapsed starts and ends
    // at 2.0, so their 4s are ignored and the maximum is 3.
    auto* melody = m.voice (0, 1.0, 3.0);
    auto* c = m.melodyController (melody);
    auto* a = m.voice (1, 1.0, 2.0);
    auto* b = m.voice (2, 1.0, 2.0);
    auto* spanning = m.subController (c, { a, b }, 3);
    auto* empty = m.subController (c, {}, 4);
    auto* collapsed = m.subController (c, { m.voice (3, 2.0, 2.0) }, 4);
    // A region with no voices reports -1 for both bounds.
    EXPECT_EQ (empty->getStartTime(), -1.0);
    EXPECT_EQ (empty->getEndTime(), -1.0);
    // A zero-length region does not span time, which is why its count does not take part.
    EXPECT_FALSE (collapsed->getStartTime() < collapsed->getEndTime());

    // A sub-controller's change travels through its main controller to the manager.
    EXPECT_EQ (c->getMaxVoicesUsed(), 3);
    // The region's notice passes through c to the manager asynchronously, so the test waits for
    // the recount to reach 2.
    spanning->setNumVoicesUsed (2);
    spanning->sendChangeMessage();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return m.manager->getMaxNumOfVoices() == 2; }, 10000));

    // Zero voices used still gives 1, because the count never goes below one.
    spanning->setNumVoicesUsed (0);
    spanning->sendChangeMessage();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return m.manager->getMaxNumOfVoices() == 1; }, 10000));
    EXPECT_TRUE (testsupport::drainPostedMessages());
    // At least two notices, one per recount; more may come from the forwarding chain.
    EXPECT_GE (changes.count, 2);
    m.manager->removeChangeListener (&changes);
}

TEST (HarmonizationManager, RemovingAControllerRecountsTheVoices)
{
    Model m;
    auto* melody = m.voice (0, 1.0, 3.0);
    auto* c = m.melodyController (melody);
    // Three voices, all used, give a count of 3 once the change has travelled.
    auto* spanning = m.subController (c, { m.voice (1, 1.0, 2.0), m.voice (2, 1.0, 2.0), m.voice (3, 1.0, 2.0) }, 3);
    spanning->sendChangeMessage();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return m.manager->getMaxNumOfVoices() == 3; }, 10000));
    EXPECT_TRUE (testsupport::drainPostedMessages());

    ChangeCounter changes;
    m.manager->addChangeListener (&changes);
    // Deleting the melody deletes its controller through the manager.
    m.mixer->removeSource (melody, true);
    // Both checks run before any drain, so the controller's removal and the recount happen during
    // removeSource.
    EXPECT_EQ (m.manager->getNumMainControllers(), 0);
    EXPECT_EQ (m.manager->getMaxNumOfVoices(), 1);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_GE (changes.count, 1);
    m.manager->removeChangeListener (&changes);
}

// ---- live MIDI and time events -------------------------------------------------------------

TEST (HarmonizationManager, LiveInputSetsAndClearsHeldNotesAndResendsThemOnChannelOne)
{
    Model m;
    MidiRecorder out;
    // The qualified call names the MIDI broadcaster's listener list.
    m.manager->CtvrJMidiBroadcaster::addListener (&out);
    // Melody from 0.5 s to 3.0 s, with play position 1.0 inside it, so chords go to c.
    auto* c = m.melodyController (m.voice (0, 0.5, 3.0));
    m.transport.setPosition (1.0);

    // Note-ons on channels 3 and 2 with velocities 20 and 90, then a controller change that must
    // not be resent.
    m.midiIn.addMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 20));
    m.midiIn.addMessage (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90));
    m.midiIn.addMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return out.messages.size() >= 2; }, 10000));
    EXPECT_TRUE (testsupport::drainPostedMessages());

    EXPECT_TRUE (m.manager->getHeldNotes()[60]);
    EXPECT_TRUE (m.manager->getHeldNotes()[64]);
    EXPECT_EQ (m.manager->getHeldNotes().countNumberOfSetBits(), 2);
    // Both note-ons come back on channel 1 at velocity 127, whatever their input channel and
    // velocity were.
    ASSERT_EQ (out.messages.size(), 2u); // the controller change is dropped
    for (auto& msg : out.messages)
    {
        EXPECT_TRUE (msg.isNoteOn());
        EXPECT_EQ (msg.getChannel(), 1);
        EXPECT_EQ (msg.getVelocity(), 127);
    }

    // A velocity-0 note-on counts as a note-off.
    m.midiIn.addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));
    // A note-off on channel 5 also comes back on channel 1.
    m.midiIn.addMessage (juce::MidiMessage::noteOff (5, 64));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return out.messages.size() >= 4; }, 10000));
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_TRUE (m.manager->getHeldNotes().isZero());
    for (size_t i = 2; i < out.messages.size(); ++i)
    {
        EXPECT_TRUE (out.messages[i].isNoteOff());
        EXPECT_EQ (out.messages[i].getChannel(), 1);
        EXPECT_EQ (out.messages[i].getVelocity(), 0);
    }

    // Without a sub-controller at the play time the main controller gets the chord.
    ASSERT_FALSE (c->chordCalls.empty());
    // The chord is stamped with the transport position, 1.0 s.
    EXPECT_DOUBLE_EQ (c->chordCalls.front().seconds, 1.0);
    EXPECT_TRUE (c->chordCalls.front().notes[60] && c->chordCalls.front().notes[64]);
    m.manager->CtvrJMidiBroadcaster::removeListener (&out);
}

TEST (HarmonizationManager, HeldNotesGoToTheRegionAsVoicesOnlyInMidiInputMode)
{
    Model m;
    auto* c = m.melodyController (m.voice (0, 0.5, 3.0));
    // The region 0.5–2.0 s covers the play position 1.0.
    auto* sub = m.subController (c, { m.voice (1, 0.5, 2.0) });
    m.transport.setPosition (1.0);

    // Mode 7 sends held notes to the region as voices; mode 1 sends them to the main controller as
    // a chord. Each pass plays its own note, 61 or 67.
    for (const int mode : { 1, 7 })
    {
        SCOPED_TRACE (mode);
        sub->mode = mode;
        c->chordCalls.clear();
        sub->voiceCalls.clear();
        m.midiIn.addMessage (juce::MidiMessage::noteOn (1, 60 + mode, (juce::uint8) 100));
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return c->chordCalls.size() + sub->voiceCalls.size() > 0; }, 10000));
        EXPECT_EQ (c->chordCalls.size(), mode == 7 ? 0u : 1u);
        EXPECT_EQ (sub->voiceCalls.size(), mode == 7 ? 1u : 0u);
    }

    // Time events use the sub-controller's last mode the same way.
    sub->voiceCalls.clear();
    // 1.25 s is inside the region, and its last mode was 7, so the voices get the call.
    m.manager->timeEvent (1.25, nullptr);
    EXPECT_EQ (sub->voiceCalls.size(), 1u);
}

TEST (HarmonizationManager, TimeEventsApplyOncePerTimeAndFindRegionsByTheirBounds)
{
    Model m;
    auto* melody = m.voice (0, 0.5, 3.0);
    auto* c = m.melodyController (melody);
    auto* harmony = m.voice (1, 1.0, 2.0);
    auto* sub = m.subController (c, { harmony });
    sub->mode = 7;

    // Twice the same time: once.
    m.manager->timeEvent (1.5, nullptr);
    m.manager->timeEvent (1.5, nullptr);
    EXPECT_EQ (sub->voiceCalls.size(), 1u);
    EXPECT_EQ (m.manager->getLastTimeEventTime(), 1.5);

    // The melody's end still belongs to it; the voice's end does not belong to the voice.
    const double melodyEnd = melody->getEndTime();
    const double voiceEnd = harmony->getEndTime();
    // The melody's end is inclusive, so melodyEnd still finds c, and 1 ms later nothing.
    EXPECT_EQ (m.manager->getMainControllerAtTime (melodyEnd), c);
    EXPECT_EQ (m.manager->getMainControllerAtTime (melodyEnd + 0.001), nullptr);
    EXPECT_EQ (m.manager->getMainControllerAtTime (melody->getPlaybackOffset()), c);
    // A region's start is inclusive and its end exclusive.
    EXPECT_EQ (m.manager->getSubControllerAtTime (harmony->getStartTime()), sub);
    EXPECT_EQ (m.manager->getSubControllerAtTime (voiceEnd), nullptr);

    // At voiceEnd no region applies, so the main controller takes the chord, stamped with that
    // time.
    m.manager->timeEvent (voiceEnd, nullptr);
    EXPECT_EQ (sub->voiceCalls.size(), 1u);
    ASSERT_EQ (c->chordCalls.size(), 1u);
    EXPECT_EQ (c->chordCalls[0].seconds, voiceEnd);

    // Outside every melody nothing is called.
    m.manager->timeEvent (0.25, nullptr);
    EXPECT_EQ (c->chordCalls.size(), 1u);
}

// ---- the sub-controller's voices -----------------------------------------------------------

TEST (HarmonizerSubController, GroupsOfThreeShareTheEnabledStateAndDetachingNeverDeletes)
{
    Model m;
    RecordingSubController sub;
    std::vector<TestHarmonyVoice*> v;
    // Seven voices cycle over tracks 1, 2 and 3, and all stay on the mixer.
    for (int i = 0; i < 7; ++i)
        v.push_back (m.voice (1 + i % 3, 1.0, 2.0));

    for (int i = 0; i < 3; ++i)
        sub.addVoice (v[(size_t) i]);
    v[1]->setEnabled (false);
    // Voice index i shares state with index i mod 3. Index 3 follows enabled index 0, and index 4
    // follows index 1.
    sub.addVoice (v[3]);
    sub.addVoice (v[4]);
    EXPECT_TRUE (v[3]->isEnabled());
    EXPECT_FALSE (v[4]->isEnabled()); // the fifth takes voice 1's state
    // An added voice carries the region's identifier as its controller identifier.
    EXPECT_EQ (v[4]->getControllerUuid(), sub.getUuidString());

    // setVoice: inside the list replaces, past it appends, below 0 is ignored.
    sub.setVoice (v[5], -1);
    EXPECT_EQ (sub.getNumVoices(), 5);
    EXPECT_EQ (v[5]->getSubController(), nullptr);
    sub.setVoice (v[5], 40);
    EXPECT_EQ (sub.getNumVoices(), 6);
    EXPECT_EQ (sub.indexOfVoice (v[5]), 5);
    EXPECT_EQ (v[5]->getSubController(), &sub);
    // A replaced voice is detached (it would point at a deleted sub-controller later).
    v[2]->setEnabled (false);
    // Index 5 follows index 2 (5 mod 3), and v[2] was just disabled, so v[6] is disabled too.
    sub.setVoice (v[6], 5);
    EXPECT_EQ (sub.getVoice (5), v[6]);
    EXPECT_FALSE (v[6]->isEnabled());
    EXPECT_EQ (v[5]->getSubController(), nullptr);

    sub.removeVoice (v[0]);
    EXPECT_EQ (v[0]->getSubController(), nullptr);
    EXPECT_EQ (sub.indexOfVoice (v[0]), -1);
    // An index past the end is ignored.
    sub.removeVoiceAt (99);
    sub.removeAllVoices();
    EXPECT_EQ (sub.getNumVoices(), 0);
    for (auto* voice : v)
    {
        EXPECT_EQ (voice->getSubController(), nullptr);
        EXPECT_GT (voice->getNoteCount(), 0); // still alive and whole
    }
    // All seven are still on the mixer: no removal from the region deletes a voice.
    EXPECT_EQ (m.mixer->getNumSources(), 7);
}

// ---- melody edits --------------------------------------------------------------------------

TEST (HarmonizerMainController, MelodyEditsMoveAndTrimTheHarmonyVoicesButNeverLengthenThem)
{
    Model m;
    // Melody 1–4 s, a 1–4 s, and b with its start raised to 2.0; each voice sits in its own region
    // of two.
    auto* melody = m.voice (0, 1.0, 4.0);
    auto* c = m.melodyController (melody);
    auto* a = m.voice (1, 1.0, 4.0);
    auto* b = m.voice (2, 1.0, 3.0);
    b->setStartTime (2.0);
    m.subController (c, { a }, 2);
    m.subController (c, { b }, 2);

    // A moved melody moves every voice by the same offset.
    melody->setPlaybackOffset (1.5);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return a->getPlaybackOffset() == 1.5; }, 10000));
    EXPECT_EQ (b->getPlaybackOffset(), 1.5);
    EXPECT_EQ (a->getStartTime(), 1.5);
    EXPECT_EQ (b->getStartTime(), 2.5);

    // A later start raises the voices that start earlier; an earlier end trims the later ones.
    melody->setHeadCut (0.5);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return a->getStartTime() == 2.0; }, 10000));
    EXPECT_EQ (b->getStartTime(), 2.5);

    const float bEnd = b->getEndTime();
    // A larger tail cut shortens the melody. a, which ended with it, is trimmed to the new end,
    // and b keeps the earlier of the two ends.
    melody->setTailCut (melody->getTailCut() + 1.0);
    const float melodyEnd = melody->getEndTime();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return a->getEndTime() == melodyEnd; }, 10000));
    EXPECT_EQ (b->getEndTime(), juce::jmin (bEnd, melodyEnd));

    // A longer melody leaves them as they are.
    const float aEnd = a->getEndTime();
    // Removing the tail cut lengthens the melody, but the voices keep their trimmed ends.
    melody->setTailCut (0.0);
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_GT (melody->getEndTime(), aEnd);
    EXPECT_EQ (a->getEndTime(), aEnd);
}

TEST (HarmonizerMainController, ForwardsSubControllerChangesAndDeletesOnlyWhatItIsAskedTo)
{
    Model m;
    auto* c = m.melodyController (m.voice (0, 1.0, 3.0));
    ChangeCounter forwarded;
    c->addChangeListener (&forwarded);
    auto* voice = m.voice (1, 1.0, 2.0);
    auto* kept = m.subController (c, { voice });
    auto* gone = m.subController (c, {});

    // c relays its region's notice to its own listeners.
    kept->sendChangeMessage();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return forwarded.count > 0; }, 10000));

    EXPECT_EQ (c->findSubControllerByUuid (gone->getUuidString()), gone);
    // Only gone, which holds no voices, is removed; kept stays at index 0.
    c->removeEmptySubControllers();
    EXPECT_EQ (c->getNumSubControllers(), 1);
    EXPECT_EQ (c->getSubController (0), kept);

    // Taken out without deletion: detached, still usable.
    c->removeSubController (kept, false);
    EXPECT_EQ (kept->getMainController(), nullptr);
    EXPECT_EQ (kept->getNumVoices(), 1);
    std::unique_ptr<RecordingSubController> owned (kept);
    c->removeChangeListener (&forwarded);
}

// ---- destruction ---------------------------------------------------------------------------

TEST (HarmonizationManager, DeletingAMelodyDeletesItsControllersAndLeavesItsHarmonyVoicesUnbound)
{
    Model m;
    auto* melody = m.voice (0, 1.0, 3.0);
    auto* c = m.melodyController (melody);
    std::vector<TestHarmonyVoice*> voices { m.voice (1, 1.0, 2.0), m.voice (2, 1.0, 2.0), m.voice (3, 1.0, 2.0) };
    m.subController (c, { voices[0], voices[1], voices[2] });
    // One with start >= end: removeEmptySubControllers deletes it with a voice still in it.
    auto* stuck = m.voice (1, 2.5, 2.5);
    m.subController (c, { stuck });
    c->removeEmptySubControllers();
    EXPECT_EQ (stuck->getSubController(), nullptr);

    // Deleting the melody deletes its controller and its regions, and every harmony voice is
    // unbound.
    m.mixer->removeSource (melody, true);
    EXPECT_EQ (m.manager->getNumMainControllers(), 0);
    for (auto* v : voices)
        EXPECT_EQ (v->getSubController(), nullptr);

    // Harmony voices destroyed later by the mixer reach no freed controller (sanitizer build).
    m.mixer->removeSource (voices[0], true);
    EXPECT_EQ (m.mixer->getNumSources(), 3);
}

TEST (HarmonizationManager, AHarmonyVoiceDeletedFirstLeavesItsSubControllerAndTheManagerDeletesTheRest)
{
    Model m;
    auto* melody = m.voice (0, 1.0, 3.0);
    auto* c = m.melodyController (melody);
    auto* a = m.voice (1, 1.0, 2.0);
    auto* sub = m.subController (c, { a, m.voice (2, 1.0, 2.0) });
    // A deleted harmony voice takes itself out of its region, leaving one voice.
    m.mixer->removeSource (a, true);
    EXPECT_EQ (sub->getNumVoices(), 1);

    // The manager goes first here: its controllers unbind the melody.
    m.manager.reset();
    EXPECT_EQ (melody->getMainController(), nullptr);
}

// ---- the element ---------------------------------------------------------------------------

TEST (HarmonizationManagerElement, WritesTheControllersWithMelodiesOnTheMixerAndTheirNonEmptyRegions)
{
    Model m;
    auto* melody = m.voice (0, 1.0, 3.0);
    auto* c = m.melodyController (melody);
    auto* sub = m.subController (c, { m.voice (1, 1.0, 2.0), m.voice (2, 1.0, 2.0) }, 3);
    // This region has no voices, so it is not written.
    m.subController (c, {});

    // A second melody that left the mixer; its controller is not written but stays listed.
    auto* away = m.voice (0, 3.0, 3.5);
    auto* awayController = m.melodyController (away);
    // false leaves away alive; the unique_ptr frees it at the end of the test.
    m.mixer->removeSource (away, false);
    std::unique_ptr<TestHarmonyVoice> awayOwned (away);

    std::unique_ptr<juce::XmlElement> xml (m.manager->createXml ("HarmonizerController", 1));
    EXPECT_EQ (xml->getTagName(), "HarmonizerController");
    // The two count attributes are written in this order, first and second.
    EXPECT_EQ (xml->getAttributeName (0), "NumOfMainControllers");
    EXPECT_EQ (xml->getAttributeName (1), "MaxNumOfVoices");
    EXPECT_EQ (xml->getIntAttribute ("NumOfMainControllers"), 1);
    // Written as 1 although the region asks for 3, because nothing here has run a recount.
    EXPECT_EQ (xml->getIntAttribute ("MaxNumOfVoices"), 1);
    EXPECT_EQ (m.manager->getNumMainControllers(), 2);

    auto* main = xml->getChildByName ("HarmonizerMainController_0");
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (main->getStringAttribute ("Uuid"), c->getUuidString());
    // The identifier is 32 lowercase hex digits.
    EXPECT_EQ (c->getUuidString().length(), 32);
    EXPECT_TRUE (c->getUuidString().containsOnly ("0123456789abcdef"));
    EXPECT_EQ (main->getIntAttribute ("NumOfSubControllers"), 1);
    auto* subXml = main->getChildByName ("SubCtrl_0");
    ASSERT_NE (subXml, nullptr);
    EXPECT_EQ (subXml->getStringAttribute ("Uuid"), sub->getUuidString());
    EXPECT_EQ (subXml->getStringAttribute ("MasterUuid"), sub->getMasterUuidString());
    EXPECT_EQ (subXml->getIntAttribute ("NumVoicesUsed"), 3);

    // Pending identifiers keep what they name: the controller and an empty region.
    auto* waiting = m.subController (c, {});
    m.manager->addPendingIdentifier (awayController->getUuidString());
    m.manager->addPendingIdentifier (waiting->getUuidString());
    xml.reset (m.manager->createXml ("HarmonizerController", 1));
    EXPECT_EQ (xml->getIntAttribute ("NumOfMainControllers"), 2);
    EXPECT_EQ (xml->getChildByName ("HarmonizerMainController_0")->getIntAttribute ("NumOfSubControllers"), 2);
    EXPECT_EQ (xml->getChildByName ("HarmonizerMainController_1")->getStringAttribute ("Uuid"), awayController->getUuidString());

    // Once no longer pending, the empty region goes at the next save.
    m.manager->clearPendingIdentifiers();
    xml.reset (m.manager->createXml ("HarmonizerController", 1));
    EXPECT_EQ (xml->getChildByName ("HarmonizerMainController_0")->getIntAttribute ("NumOfSubControllers"), 1);
    EXPECT_EQ (c->getNumSubControllers(), 1);
}

TEST (HarmonizationManagerElement, AMelodyCopyKeepsItsControllerThroughASaveUntilItIsPasted)
{
    Model m;
    auto* melody = m.voice (0, 1.0, 3.0);
    m.melodyController (melody);
    melody->setHarmonizationManager (m.manager.get());

    // A copy waiting on a clipboard: its controller is listed but not written.
    auto* copy = dynamic_cast<TestHarmonyVoice*> (melody->createCopy());
    ASSERT_NE (copy, nullptr);
    ASSERT_EQ (m.manager->getNumMainControllers(), 2);
    auto* copyController = copy->getMainController();
    ASSERT_NE (copyController, nullptr);
    EXPECT_EQ (copyController->getMelodySource(), copy);
    std::unique_ptr<juce::XmlElement> xml (m.manager->createXml ("HarmonizerController", 1));
    EXPECT_EQ (xml->getIntAttribute ("NumOfMainControllers"), 1);
    EXPECT_EQ (m.manager->getNumMainControllers(), 2);

    // Pasted: it is written and takes live input.
    copy->setPlaybackOffset (5.0);
    m.mixer->addSourceToTrack (copy, 0, false, true);
    xml.reset (m.manager->createXml ("HarmonizerController", 1));
    EXPECT_EQ (xml->getIntAttribute ("NumOfMainControllers"), 2);
    EXPECT_EQ (xml->getChildByName ("HarmonizerMainController_1")->getStringAttribute ("Uuid"), copyController->getUuidString());
    EXPECT_EQ (m.manager->getMainControllerAtTime (5.5), copyController);
}

TEST (HarmonizationManagerElement, ReadingBindsTheFirstMatchingVoiceAsMelodyAndTheOthersToTheirRegions)
{
    // A project written by one manager…
    juce::String mainId, subId;
    // The writer is scoped, so its manager and controllers are gone before reading. The saved
    // count is raised to 4.
    std::unique_ptr<juce::XmlElement> xml;
    {
        Model writer;
        auto* c = writer.melodyController (writer.voice (0, 1.0, 3.0));
        auto* sub = writer.subController (c, { writer.voice (1, 1.0, 2.0) }, 4);
        mainId = c->getUuidString();
        subId = sub->getUuidString();
        xml.reset (writer.manager->createXml ("HarmonizerController", 1));
        xml->setAttribute ("MaxNumOfVoices", 4);
    }

    // …read over voices that carry the identifiers.
    Model m;
    auto* first = m.voice (0, 1.0, 3.0);
    auto* second = m.voice (0, 3.0, 3.5);
    auto* h1 = m.voice (1, 1.0, 2.0);
    auto* h2 = m.voice (2, 1.0, 2.0);
    auto* stranger = m.voice (3, 1.0, 2.0);
    // Two voices carry the main identifier, two the region's, and stranger a new random one that
    // matches nothing.
    giveControllerUuid (*first, mainId);
    giveControllerUuid (*second, mainId);
    giveControllerUuid (*h1, subId);
    giveControllerUuid (*h2, subId);
    giveControllerUuid (*stranger, juce::Uuid().toString());

    ChangeCounter changes;
    m.manager->addChangeListener (&changes);
    // Returns 1 here for the single controller read.
    EXPECT_EQ (m.manager->restoreFromXml (xml.get(), 1), 1);
    EXPECT_EQ (m.manager->getMaxNumOfVoices(), 4);
    ASSERT_EQ (m.manager->getNumMainControllers(), 1);
    auto* c = dynamic_cast<RecordingHarmonyMainController*> (m.manager->getMainController (0));
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getUuidString(), mainId);
    // The first matching voice on the mixer becomes the melody, with one update call of (0, 0);
    // the second is left unbound.
    EXPECT_EQ (c->getMelodySource(), first);
    EXPECT_EQ (first->getMainController(), c);
    EXPECT_EQ (first->getHarmonizationManager(), m.manager.get());
    ASSERT_EQ (c->updateCalls.size(), 1u);
    EXPECT_EQ (c->updateCalls[0], std::make_pair (0, 0));
    EXPECT_EQ (second->getMainController(), nullptr);

    ASSERT_EQ (c->getNumSubControllers(), 1);
    auto* sub = c->getSubController (0);
    EXPECT_EQ (sub->getUuidString(), subId);
    EXPECT_EQ (sub->getNumVoicesUsed(), 4);
    ASSERT_EQ (sub->getNumVoices(), 2);
    // Both voices with the region's identifier join it, in mixer order.
    EXPECT_EQ (sub->getVoice (0), h1);
    EXPECT_EQ (sub->getVoice (1), h2);
    EXPECT_EQ (h2->getHarmonizationManager(), m.manager.get());
    EXPECT_EQ (stranger->getSubController(), nullptr);
    EXPECT_EQ (stranger->getHarmonizationManager(), nullptr);
    // The restore also posts a change notice.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return changes.count > 0; }, 10000));
    m.manager->removeChangeListener (&changes);
}

TEST (HarmonizationManagerElement, CountsAreNeverTrustedBeyondTheChildrenPresent)
{
    struct Case
    {
        const char* count;
        std::vector<int> children;
        int expected;
    };
    // Cases: a huge count with children 0 and 1 gives 2; count 3 with children 0 and 2 gives 3
    // with a gap; count 1 reads only one; a negative count reads none.
    for (const auto& k : { Case { "1000000000", { 0, 1 }, 2 }, Case { "3", { 0, 2 }, 3 }, Case { "1", { 0, 2 }, 1 },
                           Case { "-4", { 0 }, 0 } })
    {
        SCOPED_TRACE (k.count);
        Model m;
        juce::XmlElement xml ("HarmonizerController");
        xml.setAttribute ("NumOfMainControllers", k.count);
        std::vector<juce::String> ids;
        for (const int i : k.children)
        {
            auto* child = xml.createNewChildElement ("HarmonizerMainController_" + juce::String (i));
            ids.push_back (juce::Uuid().toString());
            child->setAttribute ("Uuid", ids.back());
            // Each main controller's region count uses the same string, with region children named
            // after k.children.
            child->setAttribute ("NumOfSubControllers", k.count);
            for (const int j : k.children)
                child->createNewChildElement ("SubCtrl_" + juce::String (j));
        }

        m.manager->restoreFromXml (&xml, 1);
        ASSERT_EQ (m.manager->getNumMainControllers(), k.expected);
        if (k.expected == 3)
        {
            // Controller 1 has no child: it stays as constructed, without sub-controllers.
            EXPECT_EQ (m.manager->getMainController (0)->getUuidString(), ids[0]);
            EXPECT_NE (m.manager->getMainController (1)->getUuidString(), ids[0]);
            EXPECT_NE (m.manager->getMainController (1)->getUuidString(), ids[1]);
            EXPECT_EQ (m.manager->getMainController (1)->getNumSubControllers(), 0);
            EXPECT_EQ (m.manager->getMainController (2)->getUuidString(), ids[1]);
            EXPECT_EQ (m.manager->getMainController (2)->getNumSubControllers(), 2); // children 0 and 2 of 3
        }
        if (k.expected == 2)
        {
            // The huge region count is limited to the two children present.
            EXPECT_EQ (m.manager->getMainController (0)->getNumSubControllers(), 2);
        }
    }
}

TEST (HarmonizationManager, ALateVoiceIsBoundAsMelodyOrToItsRegionByItsIdentifier)
{
    Model m;
    // A controller with no melody yet and an empty region wait for late voices.
    auto* c = new RecordingHarmonyMainController();
    m.manager->addMainController (c);
    auto* sub = m.subController (c, {});

    auto* melody = m.voice (0, 1.0, 3.0);
    auto* harmony = m.voice (1, 1.0, 2.0);
    giveControllerUuid (*melody, c->getUuidString());
    giveControllerUuid (*harmony, sub->getUuidString());
    // Binding the same harmony voice twice adds it once, and the melody gets exactly one update
    // call.
    m.manager->bindVoice (melody);
    m.manager->bindVoice (harmony);
    m.manager->bindVoice (harmony);

    EXPECT_EQ (c->getMelodySource(), melody);
    EXPECT_EQ (c->updateCalls.size(), 1u);
    EXPECT_EQ (sub->getNumVoices(), 1);
    EXPECT_EQ (harmony->getSubController(), sub);
    EXPECT_EQ (harmony->getHarmonizationManager(), m.manager.get());
}
