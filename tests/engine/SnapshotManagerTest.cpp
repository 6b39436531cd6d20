// The snapshot list, its note table and its element, and the MIDI trigger over real mixers and a
// transport: what switches, what bends, what the message thread is told afterwards.
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Snapshot = CtvrJSnapshotManager::MidiSnapshot;

// Writes "<name>:changed" and "<name>:selected <snapshot name or null> <index>" into a shared log.
struct RecordingListener : public CtvrJSnapshotManager::Listener
{
    // The log is held by reference, so the vector must outlive the listener. Listeners that share
    // one vector write a single interleaved sequence, which is how the tests read the order of
    // calls.
    RecordingListener (std::string n, std::vector<std::string>& l) : name (std::move (n)), log (l) {}

    void snapshotsChanged() override { log.push_back (name + ":changed"); }

    // A null snapshot is written as "null" with no index, so a selection outside the list reads
    // differently from the arrangement at index 0.
    void snapshotSelected (Snapshot* snapshot) override
    {
        log.push_back (name + ":selected "
                       + (snapshot != nullptr ? snapshot->getName().toStdString() + " " + std::to_string (snapshot->getIndex())
                                              : std::string ("null")));
    }

    std::string name;
    std::vector<std::string>& log;
};

// Joins each listed snapshot's name and its own stored index with "@", e.g. "Snapshot 3@2". The
// index is what the snapshot reports, not its position, so a restored list can read "Odd@7" at
// position 1.
std::vector<std::string> names (const CtvrJSnapshotManager& manager)
{
    std::vector<std::string> result;
    for (int i = 0; i < manager.getNumSnapshots(); ++i)
        result.push_back (manager.getSnapshot (i)->getName().toStdString() + "@" + std::to_string (manager.getSnapshot (i)->getIndex()));
    return result;
}

// Snapshot manager without mixers: the list, the table and the element need none.
struct ListFixture
{
    // Both constructor arguments are null: the list tests touch names, indexes, notes and the
    // element, never a mixer or a transport.
    CtvrJSnapshotManager manager { nullptr, nullptr };
    std::vector<std::string> log;
    // Tests register it themselves, mostly after setup, so calls made while building the list stay
    // out of the log.
    RecordingListener listener { "a", log };

    // "Back to Arrangement" and Snapshot 1 to 4.
    void addFour()
    {
        // Each addSnapshot appends after the arrangement and selects the new entry, so after the
        // four calls the selection is on index 4 unless a test selects again.
        for (int i = 0; i < 4; ++i)
            manager.addSnapshot();
    }
};
} // namespace

// The first addition reports its selection before the list change, so a listener already sees the
// new snapshot selected when it hears that the list changed.
TEST (SnapshotList, NewManagerHoldsTheArrangementAndAddAppendsAndSelects)
{
    ListFixture f;
    EXPECT_EQ (names (f.manager), (std::vector<std::string> { "Back to Arrangement@0" }));
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 0);
    EXPECT_EQ (f.manager.getSelectedSnapshot(), f.manager.getSnapshot (0));

    // The second registration of the same listener must not add a second set of log lines.
    f.manager.addListener (&f.listener);
    f.manager.addListener (&f.listener); // once only
    auto* added = f.manager.addSnapshot();
    EXPECT_EQ (added, f.manager.getSnapshot (1));
    EXPECT_EQ (names (f.manager), (std::vector<std::string> { "Back to Arrangement@0", "Snapshot 1@1" }));
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (f.log, (std::vector<std::string> { "a:selected Snapshot 1 1", "a:changed" }));
}

// Listeners registered a, b, c are called c, b, a for both kinds of call. After b is removed, the
// next change reaches only c and a, still in reverse order.
TEST (SnapshotList, ListenersAreCalledLastRegisteredFirst)
{
    ListFixture f;
    RecordingListener b ("b", f.log), c ("c", f.log);
    f.manager.addListener (&f.listener);
    f.manager.addListener (&b);
    f.manager.addListener (&c);
    f.manager.selectSnapshot (0);
    f.manager.sendSnapshotsChanged();
    f.manager.removeListener (&b);
    f.manager.sendSnapshotsChanged();
    EXPECT_EQ (f.log, (std::vector<std::string> { "c:selected Back to Arrangement 0", "b:selected Back to Arrangement 0",
                                                  "a:selected Back to Arrangement 0", "c:changed", "b:changed", "a:changed",
                                                  "c:changed", "a:changed" }));
}

// Of five entries, removing index 2 moves Snapshot 3 and 4 down to 2 and 3, and their table
// entries follow. The selection on 3 becomes 2 because it still means Snapshot 3.
TEST (SnapshotList, RemovingRenumbersSnapshotsAndTheirNotesAndMovesTheSelection)
{
    ListFixture f;
    f.addFour();
    // The reference is taken before the removal: the same table object is renumbered in place, and
    // the checks below read it through this reference.
    auto& mapping = f.manager.getMidiMapping();
    for (int s = 1; s <= 4; ++s)
        f.manager.setMidiNoteForSnapshot (s, 59 + s); // 60 → 1, 61 → 2, 62 → 3, 63 → 4
    f.manager.selectSnapshot (3);
    f.manager.addListener (&f.listener);

    // Index 2 is Snapshot 2, mapped to note 61.
    f.manager.removeSnapshot (2);

    EXPECT_EQ (names (f.manager), (std::vector<std::string> { "Back to Arrangement@0", "Snapshot 1@1", "Snapshot 3@2", "Snapshot 4@3" }));
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 2);
    // Listeners are told a snapshot whose index already names its mixer.
    EXPECT_EQ (f.log, (std::vector<std::string> { "a:selected Snapshot 3 2", "a:changed" }));

    // The removed snapshot's note is free; the later ones still recall the same snapshots.
    EXPECT_EQ (f.manager.getSnapshotForNote (61), nullptr);
    EXPECT_EQ (f.manager.getSnapshotForNote (62)->getName(), "Snapshot 3");
    EXPECT_EQ (f.manager.getSnapshotForNote (63)->getName(), "Snapshot 4");
    // The entry for note 62 now names index 2, the snapshot's new place, where it named 3 before.
    EXPECT_EQ (mapping.getTriggeredSnapshot (62), 2);
    EXPECT_EQ (mapping.getTriggeredSnapshot (61), -1);
    // Snapshot 1 sits before the removed one and keeps both its index and note 60.
    EXPECT_EQ (f.manager.getSnapshot (1)->getMidiNote(), 60);

    // Removing the selected snapshot selects the one before it; out of range changes nothing.
    f.manager.removeSnapshot (2);
    // After the first removal four entries remain with 2 selected, so taking 2 again leaves three.
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 1);
    // Index 7 lies past the end of the three entries and -1 is negative; both calls are ignored,
    // so the count stays 3.
    f.manager.removeSnapshot (7);
    f.manager.removeSnapshot (-1);
    EXPECT_EQ (f.manager.getNumSnapshots(), 3);
}

// copySnapshot returns an unlisted snapshot carrying the original's name and index. Inserting it
// back at 2 restores the names, indexes and notes, with one "changed" call and no "selected" call.
TEST (SnapshotList, InsertingACopyUndoesARemovalExactly)
{
    ListFixture f;
    f.addFour();
    // Notes are set out of order and none on snapshot 2, so the table must be renumbered on
    // removal and back on insertion.
    f.manager.setMidiNoteForSnapshot (3, 62);
    f.manager.setMidiNoteForSnapshot (4, 63);
    f.manager.setMidiNoteForSnapshot (1, 60);
    const auto before = names (f.manager);

    // The caller owns the copy until insertSnapshot takes it, hence the unique_ptr and the release
    // below.
    std::unique_ptr<Snapshot> copy (f.manager.copySnapshot (f.manager.getSnapshot (2)));
    EXPECT_EQ (copy->getName(), "Snapshot 2");
    EXPECT_EQ (copy->getIndex(), 2);
    EXPECT_EQ (f.manager.getNumSnapshots(), 5); // not listed

    f.manager.removeSnapshot (2);
    f.manager.addListener (&f.listener);
    // The listener is added after the removal, so the log holds only what the insertion sends.
    f.manager.insertSnapshot (2, copy.release());

    EXPECT_EQ (names (f.manager), before);
    EXPECT_EQ (f.manager.getSnapshotForNote (60)->getIndex(), 1);
    EXPECT_EQ (f.manager.getSnapshotForNote (62)->getName(), "Snapshot 3");
    EXPECT_EQ (f.manager.getSnapshotForNote (63)->getName(), "Snapshot 4");
    EXPECT_EQ (f.log, (std::vector<std::string> { "a:changed" }));
}

// Out-of-range getSnapshot, an unmapped note and a null copy all give null. Renames outside the
// list send nothing, while selectSnapshot (5) is accepted and reported as a null selection.
TEST (SnapshotList, OutOfRangeIndexesGiveNullAndRenamesAreIgnored)
{
    ListFixture f;
    f.manager.addSnapshot();
    f.manager.addListener (&f.listener);

    EXPECT_EQ (f.manager.getSnapshot (-1), nullptr);
    EXPECT_EQ (f.manager.getSnapshot (2), nullptr);
    EXPECT_EQ (f.manager.getSnapshotForNote (60), nullptr);
    EXPECT_EQ (f.manager.copySnapshot (nullptr), nullptr);

    f.manager.setSnapshotName (2, "nowhere");
    f.manager.setSnapshotName (-1, "nowhere");
    EXPECT_TRUE (f.log.empty());

    // A valid rename sends only "changed"; the stored name is read back at the end.
    f.manager.setSnapshotName (1, "Chorus");
    f.manager.selectSnapshot (5);
    EXPECT_EQ (f.manager.getSelectedSnapshot(), nullptr);
    EXPECT_EQ (f.log, (std::vector<std::string> { "a:changed", "a:selected null" }));
    EXPECT_EQ (f.manager.getSnapshot (1)->getName(), "Chorus");
}

// The table keeps at most one note per snapshot and one snapshot per note. A note already in use
// moves to the new snapshot, another note replaces the snapshot's entry, and -1 deletes it.
TEST (SnapshotMapping, ANoteRecallsOneSnapshotAndNegativeNotesRemoveOrCreate)
{
    ListFixture f;
    f.addFour();
    auto& mapping = f.manager.getMidiMapping();

    // A snapshot without an entry reports -1, the same value a note without a snapshot gives.
    EXPECT_EQ (mapping.getNoteForSnapshot (1), -1);

    f.manager.setMidiNoteForSnapshot (1, 60);
    f.manager.setMidiNoteForSnapshot (2, 60); // moves the note
    EXPECT_EQ (mapping.getNoteForSnapshot (1), -1);
    EXPECT_EQ (mapping.getNoteForSnapshot (2), 60);
    EXPECT_EQ (mapping.getTriggeredSnapshot (60), 2);

    f.manager.setMidiNoteForSnapshot (2, 64); // replaces
    EXPECT_EQ (mapping.getNumEntries(), 1);
    EXPECT_EQ (mapping.getTriggeredSnapshot (60), -1);
    EXPECT_EQ (mapping.getTriggeredSnapshot (64), 2);

    f.manager.setMidiNoteForSnapshot (2, -1); // removes
    EXPECT_EQ (mapping.getNumEntries(), 0);
    EXPECT_EQ (mapping.getTriggeredSnapshot (64), -1);

    // Only -1 removes an entry. -5 is stored like any note, yet getTriggeredSnapshot answers -1
    // for it, as it does for 128.
    f.manager.setMidiNoteForSnapshot (3, -5); // creates an entry that no note triggers
    EXPECT_EQ (mapping.getNumEntries(), 1);
    EXPECT_EQ (mapping.getNoteForSnapshot (3), -5);
    EXPECT_EQ (mapping.getTriggeredSnapshot (-5), -1);
    EXPECT_EQ (mapping.getTriggeredSnapshot (128), -1);
}

// The element holds the selection as an attribute, then the table as "MidiMapping" with one
// "Entry" per mapping, then one "MidiSnapshot" per listed snapshot. Five snapshots therefore give
// six children.
TEST (SnapshotElement, WritesTheListAndTheTableAndReadsThemBackAsStored)
{
    ListFixture f;
    f.addFour();
    // An ampersand and quotes in the name must survive escaping through toString and parseXML.
    f.manager.setSnapshotName (2, "Bridge & \"Outro\"");
    f.manager.setMidiNoteForSnapshot (3, 62);
    f.manager.setMidiNoteForSnapshot (0, 48);
    f.manager.selectSnapshot (2);

    std::unique_ptr<juce::XmlElement> xml (f.manager.createXml ("Snapshots", 1));
    EXPECT_EQ (xml->getTagName(), "Snapshots");
    // The default -9 matches no index, so a missing attribute fails the check instead of passing
    // as 0.
    EXPECT_EQ (xml->getIntAttribute ("SelectedIndex", -9), 2);
    ASSERT_EQ (xml->getNumChildElements(), 6);
    auto* table = xml->getChildElement (0);
    EXPECT_EQ (table->getTagName(), "MidiMapping");
    ASSERT_EQ (table->getNumChildElements(), 2);
    EXPECT_EQ (table->getChildElement (0)->getTagName(), "Entry");
    // Entries appear in the order they were set: note 62 for snapshot 3 before note 48 for the
    // arrangement.
    EXPECT_EQ (table->getChildElement (0)->getIntAttribute ("MidiNote"), 62);
    EXPECT_EQ (table->getChildElement (0)->getIntAttribute ("MixerIndex"), 3);
    EXPECT_EQ (table->getChildElement (1)->getIntAttribute ("MidiNote"), 48);
    EXPECT_EQ (table->getChildElement (1)->getIntAttribute ("MixerIndex"), 0);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "MidiSnapshot");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("Name"), "Back to Arrangement");
    EXPECT_EQ (xml->getChildElement (3)->getStringAttribute ("Name"), "Bridge & \"Outro\"");
    // Child 5 is the last snapshot, Snapshot 4, written with index 4.
    EXPECT_EQ (xml->getChildElement (5)->getIntAttribute ("MixerIndex"), 4);

    // Through text and into a fresh manager: the same element comes back, with only a change call.
    const auto text = xml->toString();
    ListFixture g;
    g.manager.addListener (&g.listener);
    // Restoring replaces the fresh manager's one-entry list and sends one "changed" call, with no
    // "selected" call even though the selection moves to 2.
    ASSERT_EQ (g.manager.restoreFromXml (juce::parseXML (text).get(), 1), 1);
    std::unique_ptr<juce::XmlElement> again (g.manager.createXml ("Snapshots", 1));
    // Attribute order is counted in this comparison, so the rewritten element matches the stored
    // one attribute for attribute.
    EXPECT_TRUE (again->isEquivalentTo (xml.get(), false));
    EXPECT_EQ (g.log, (std::vector<std::string> { "a:changed" }));
    EXPECT_EQ (g.manager.getSelectedSnapshotIndex(), 2);
    EXPECT_EQ (g.manager.getSnapshotForNote (62)->getName(), "Snapshot 3");
}

// The stored list is taken as it stands: Odd keeps index 7, and an empty MidiSnapshot gets an
// empty name and index -1. An empty Entry reads as note 0 for snapshot 0, and both entries for
// note 70 are kept.
TEST (SnapshotElement, ReadingKeepsDuplicatesAndStoredIndexesAndFillsDefaults)
{
    ListFixture f;
    f.addFour();
    // This mapping and the four snapshots are replaced by the restore, which the check for note 60
    // below confirms.
    f.manager.setMidiNoteForSnapshot (1, 60);

    const auto stored = juce::parseXML (R"(<Snapshots>
        <MidiMapping><Entry MidiNote="70" MixerIndex="2"/><Entry MidiNote="70" MixerIndex="1"/><Entry/></MidiMapping>
        <MidiSnapshot Name="Back to Arrangement" MixerIndex="0"/><MidiSnapshot Name="Odd" MixerIndex="7"/><MidiSnapshot/>
      </Snapshots>)");
    ASSERT_EQ (f.manager.restoreFromXml (stored.get(), 1), 1);

    EXPECT_EQ (names (f.manager), (std::vector<std::string> { "Back to Arrangement@0", "Odd@7", "@-1" }));
    // The stored element has no SelectedIndex, and the selection becomes 0.
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 0);
    auto& mapping = f.manager.getMidiMapping();
    ASSERT_EQ (mapping.getNumEntries(), 3);
    // Two entries exist for note 70, and the first one stored, for snapshot 2, is the one that
    // answers.
    EXPECT_EQ (mapping.getTriggeredSnapshot (70), 2); // the first entry wins
    EXPECT_EQ (mapping.getEntryNote (2), 0);
    EXPECT_EQ (mapping.getEntrySnapshot (2), 0);
    EXPECT_EQ (mapping.getTriggeredSnapshot (60), -1);

    // No table at all: an empty one.
    ASSERT_EQ (f.manager.restoreFromXml (juce::parseXML ("<Snapshots SelectedIndex=\"1\"><MidiSnapshot Name=\"A\" MixerIndex=\"0\"/></Snapshots>").get(), 1), 1);
    // An element without a MidiMapping child clears the table instead of keeping the previous one.
    EXPECT_EQ (mapping.getNumEntries(), 0);
    EXPECT_EQ (mapping.getTriggeredSnapshot (70), -1);
    // SelectedIndex 1 is kept although only one snapshot is listed, so getSelectedSnapshot finds
    // nothing at that index.
    EXPECT_EQ (f.manager.getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (f.manager.getSelectedSnapshot(), nullptr);
}

//==============================================================================
namespace
{
// Used to prepare both the transport and the mixers.
constexpr int block = 512;
constexpr double rate = 44100.0;

// Three mixers with one recorded voice each, the transport on mixer 0, all prepared.
struct TriggerRig
{
    // One fake analysis feeds all three voices.
    testsupport::FakeVoiceAnalysis fake;
    CtvrJMixerManager mixers { true };
    CtvrJLoopableTransportSource transport;
    // Held by pointer so it can be built in the constructor after the mixers and the transport
    // exist and are prepared, since it takes their addresses.
    std::unique_ptr<CtvrJSnapshotManager> manager;
    std::vector<testsupport::TestPSOLAVoice*> voices;
    std::vector<std::string> log;
    RecordingListener listener { "a", log };

    // Counts broadcasts from the mixer manager, so a test can wait for the switch announcement
    // that reaches the message thread later.
    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } mixerChanges;

    // Builds three mixers, each with a voice holding a note at 60, and plays mixer 0. Notes 60, 62
    // and 65 are mapped to snapshots 1, 2 and 5, and no mixer exists for 5. Setup messages are
    // drained before the listener and the counter are attached, so every test starts with an empty
    // log and a zero count.
    TriggerRig()
    {
        fake.addMarks (0, 44100, 200, [] (int) { return 60.0f; });

        for (int m = 0; m < 3; ++m)
        {
            auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::green);
            auto* voice = new testsupport::TestPSOLAVoice (fake);
            voice->addNote (0, 100, 60.0f);
            mixer->addSourceToTrack (voice, 0, false, true);
            // Raw pointers are kept so bendOf can read each voice's pitch bend later.
            voices.push_back (voice);
            mixers.addMixer (mixer);
        }

        mixers.setCurrentMixer (0, false);
        // The transport plays mixer 0 from position 0.
        transport.setSource (mixers.getMixer (0), 0, 0.0);
        transport.prepareToPlay (block, rate);
        mixers.prepareMixers (block, rate, mixers.getMixer (0));

        manager = std::make_unique<CtvrJSnapshotManager> (&mixers, &transport);
        manager->addSnapshot();
        manager->addSnapshot();
        // Each addSnapshot selected the new entry, so the selection goes back to 0, the
        // arrangement, in line with mixer 0 being current.
        manager->selectSnapshot (0);
        manager->setMidiNoteForSnapshot (1, 60);
        manager->setMidiNoteForSnapshot (2, 62);
        manager->setMidiNoteForSnapshot (5, 65); // no such mixer
        // Draining here keeps the messages posted during setup away from the listener and the
        // counter added next.
        EXPECT_TRUE (testsupport::drainPostedMessages());
        manager->addListener (&listener);
        mixers.addChangeListener (&mixerChanges);
    }

    // Members are destroyed in reverse order, so mixerChanges and transport go before mixers. The
    // counter is unregistered and the transport lets go of mixer 0 first.
    ~TriggerRig()
    {
        mixers.removeChangeListener (&mixerChanges);
        transport.setSource (nullptr, 0, 0.0);
    }

    // The semitones a voice sounds above its notes.
    float bendOf (int mixer) const { return -12.0f * std::log2 (voices[(size_t) mixer]->getPitchBendFactor()); }
};
} // namespace

// Wheel values map linearly onto -12 to +12 semitones, so 0 gives -12 and 16383 gives +12. The
// centre value 8192 gives 24 × 8192 / 16383 − 12 ≈ 0.000733 instead of exactly 0. The value 4096
// gives about −5.9996.
TEST (SnapshotTrigger, PitchWheelBendsTheCurrentMixerByUpToAnOctave)
{
    TriggerRig rig;

    // The centre case uses a tighter tolerance because its expected value is tiny.
    const struct { int value; float semitones; float tolerance; } cases[] = {
        { 0, -12.0f, 1.0e-4f }, { 16383, 12.0f, 1.0e-4f }, { 8192, 0.000733f, 2.0e-5f }, { 4096, -5.9996f, 1.0e-3f } };

    for (const auto& c : cases)
    {
        rig.manager->handleMidiTrigger (juce::MidiMessage::pitchWheel (1, c.value));
        EXPECT_NEAR (rig.bendOf (0), c.semitones, c.tolerance) << c.value;
        EXPECT_EQ (rig.bendOf (1), 0.0f) << "only the current mixer bends";
    }

    // The wheel alone neither starts the transport nor posts anything for the listeners.
    EXPECT_FALSE (rig.transport.isPlaying());
    EXPECT_TRUE (testsupport::drainPostedMessages());
    EXPECT_TRUE (rig.log.empty());
}

// Note 60 maps to snapshot 1 and mixer 1. The note-on makes that mixer current and the transport's
// source, and plays it from 0 although the transport stood at 3 s. Mixer 0's bend is cleared while
// mixer 1's own 5 semitones remain.
TEST (SnapshotTrigger, MappedNoteOnPlaysItsMixerFromTheStartAndBendsFollowIt)
{
    TriggerRig rig;
    auto* mixer0 = rig.mixers.getMixer (0);
    auto* mixer1 = rig.mixers.getMixer (1);
    // Mixer 0 is bent fully down and voice 1 gets its own bend, so the checks after the switch
    // show which bends are reset.
    rig.transport.setPosition (3.0);
    rig.transport.start (false);
    rig.manager->handleMidiTrigger (juce::MidiMessage::pitchWheel (1, 0));
    rig.voices[1]->setPitchBend (5.0f);

    rig.manager->handleMidiTrigger (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    EXPECT_EQ (rig.mixers.getCurrentMixerIndex(), 1);
    EXPECT_EQ (rig.transport.getSource(), mixer1);
    EXPECT_TRUE (rig.transport.isPlaying());
    // Read position 0: the switch starts the new mixer from its beginning, not from the old
    // position.
    EXPECT_EQ (rig.transport.getNextReadPosition(), 0);
    EXPECT_EQ (rig.manager->getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (rig.bendOf (0), 0.0f) << "the old mixer's voices are reset";
    EXPECT_NEAR (rig.bendOf (1), 5.0f, 1.0e-4f) << "the new mixer's keep theirs";
    // Neither mixer was released: the switch prepares and releases nothing.
    EXPECT_EQ (mixer0->getSampleRate(), rate);
    EXPECT_EQ (mixer1->getSampleRate(), rate);

    // After the switch the wheel reaches mixer 1, now current, and mixer 0 stays unbent.
    rig.manager->handleMidiTrigger (juce::MidiMessage::pitchWheel (1, 16383));
    EXPECT_NEAR (rig.bendOf (1), 12.0f, 1.0e-4f);
    EXPECT_EQ (rig.bendOf (0), 0.0f);

    // The listeners hear of it on the message thread, and the mixer manager announces the switch.
    EXPECT_TRUE (rig.log.empty());
    // Neither the log nor the broadcast is written during the call itself; both arrive only once
    // the message loop runs.
    EXPECT_EQ (rig.mixerChanges.count, 0);
    // The wait ends on the mixer broadcast; by then the selection call has also arrived, as a
    // single entry.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return rig.mixerChanges.count > 0; }, 10000));
    EXPECT_EQ (rig.log, (std::vector<std::string> { "a:selected Snapshot 1 1" }));
}

// Mixer 1 plays bent an octave down. Controller, program, aftertouch and channel-pressure messages
// carrying 62 change nothing. Neither do a note-on or note-off for the unmapped 61, a note-off for
// 62 (not the playing snapshot's note), or a clock byte.
TEST (SnapshotTrigger, NoteOffsStopOnlyTheirOwnSnapshotAndOtherMessagesSwitchNothing)
{
    TriggerRig rig;
    rig.manager->handleMidiTrigger (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.manager->handleMidiTrigger (juce::MidiMessage::pitchWheel (1, 0));

    // Messages whose data byte is a mapped note, but that are no notes.
    const juce::MidiMessage others[] = { juce::MidiMessage::controllerEvent (1, 62, 127), juce::MidiMessage::programChange (1, 62),
                                         juce::MidiMessage::aftertouchChange (1, 62, 90), juce::MidiMessage::channelPressureChange (1, 62),
                                         juce::MidiMessage::noteOff (1, 61), juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100),
                                         juce::MidiMessage::noteOff (1, 62), juce::MidiMessage (0xf8) };

    // Each message is checked on its own against the same unchanged state.
    for (const auto& m : others)
    {
        rig.manager->handleMidiTrigger (m);
        EXPECT_EQ (rig.mixers.getCurrentMixerIndex(), 1) << m.getDescription();
        EXPECT_TRUE (rig.transport.isPlaying()) << m.getDescription();
        EXPECT_NEAR (rig.bendOf (1), -12.0f, 1.0e-4f) << m.getDescription();
    }

    // A note-on of velocity 0 is the current snapshot's note-off: stop, bend back.
    rig.manager->handleMidiTrigger (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));
    // A velocity-0 note-on for 60 stops the transport and clears mixer 1's bend, but mixer 1 stays
    // current.
    EXPECT_FALSE (rig.transport.isPlaying());
    EXPECT_EQ (rig.bendOf (1), 0.0f);
    EXPECT_EQ (rig.mixers.getCurrentMixerIndex(), 1);
}

// Note 65 maps to snapshot 5, which has neither a mixer nor a list entry. The selection index
// still becomes 5, and mixer 0 stays current but restarts from 0 s.
TEST (SnapshotTrigger, ANoteWhoseMixerIsMissingRestartsTheCurrentMixer)
{
    TriggerRig rig;
    rig.transport.setPosition (2.0);
    rig.transport.start (false);

    rig.manager->handleMidiTrigger (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100));

    EXPECT_EQ (rig.mixers.getCurrentMixerIndex(), 0);
    EXPECT_EQ (rig.transport.getSource(), rig.mixers.getMixer (0));
    EXPECT_TRUE (rig.transport.isPlaying());
    EXPECT_EQ (rig.transport.getNextReadPosition(), 0);
    // The manager keeps 5 as its selected index even though only three snapshots are listed.
    EXPECT_EQ (rig.manager->getSelectedSnapshotIndex(), 5);
    // The selection reaches listeners only through the message loop; with no snapshot 5 listed, it
    // arrives as null.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! rig.log.empty(); }, 10000));
    EXPECT_EQ (rig.log, (std::vector<std::string> { "a:selected null" }));
}
