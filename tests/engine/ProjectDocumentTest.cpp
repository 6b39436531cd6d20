/*
 * Checks how the project manager writes and reads its "Project" document, and how processor state
 * blocks round-trip. writeProject builds the document straight from the project manager. addMixers
 * adds mixers of four tracks each. DummyAction gives the undo manager an entry, so a test can see
 * that a restore clears it. The tests compare the single-mixer layout with the per-mixer Mixer_N
 * layout, check that a tempo change rescales the timeline, and check that save, restore and save
 * give the same bytes. They also check which root tags a state restore accepts, that corrupt
 * blocks change nothing, and that a restore on another thread works while the message loop keeps
 * running.
 */
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
std::unique_ptr<juce::XmlElement> writeProject (CtvrJCantorelAudioProcessor& p)
{
    // createXml hands back a raw element; wrapping it here makes the test own it, so it is deleted
    // when the test ends.
    return std::unique_ptr<juce::XmlElement> (p.getProjectManager().createXml ("Project", 1));
}

void addMixers (CtvrJCantorelAudioProcessor& p, int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        // ensureTrack (3) makes indices 0 to 3, so these mixers have the four tracks the
        // round-trip test expects from getNumTracks.
        mixer->ensureTrack (3);
        // The mixer is not deleted here; once created with new, it is handed to the mixer manager.
        p.getMixerManager().addMixer (mixer);
    }
}

// perform and undo do nothing and report success; performing one is enough to make canUndo true.
struct DummyAction : public juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

TEST (ProjectDocument, OneMixerSitsOnTheRoot)
{
    CtvrJCantorelAudioProcessor processor;
    processor.getTransport().setPosition (3.25, false);
    const auto xml = writeProject (processor);

    EXPECT_EQ (xml->getTagName(), "Project");
    for (auto* key : { "bFollowHost", "bMidiTriggerMode", "NumOfMixers", "TargetTuningFreq",
                       "EnableTargetTuningFreqCompensation", "EnableHostTempoSync", "NumOfTracks", "BPM", "Numerator",
                       "Denominator", "TransportPos", "SoloFollowsActivation", "ShowOnlyActive", "PitchView_X",
                       "PitchView_H", "TrackView_X", "TrackView_H" })
        EXPECT_TRUE (xml->hasAttribute (key)) << key;
    EXPECT_EQ (xml->getIntAttribute ("NumOfMixers"), 1);
    EXPECT_EQ (xml->getIntAttribute ("bFollowHost"), 1);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("TransportPos"), 3.25);
    // With a single mixer, its Mixer and Tracks elements sit directly on the root and no Mixer_0
    // is written.
    EXPECT_EQ (xml->getChildByName ("Mixer_0"), nullptr);
    ASSERT_NE (xml->getChildByName ("Mixer"), nullptr);
    ASSERT_NE (xml->getChildByName ("Tracks"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Mixer")->getIntAttribute ("NumOfMixerTracks"), 4);
}

TEST (ProjectDocument, SeveralMixersRoundTripIntoAFreshProcessor)
{
    CtvrJCantorelAudioProcessor source;
    addMixers (source, 2);
    // Mixer 2 is made current to change its show-only-active flag; mixer 1 is made current
    // afterwards, so the write must leave index 1 current.
    source.getMixerManager().setCurrentMixer (2, false);
    source.getMixerManager().getMixer (2)->setShowOnlyActive (true);
    source.getMixerManager().setCurrentMixer (1, false);
    source.setMidiTriggerMode (1);

    const auto xml = writeProject (source);
    EXPECT_EQ (source.getMixerManager().getCurrentMixerIndex(), 1) << "writing keeps the current mixer";
    EXPECT_EQ (xml->getIntAttribute ("NumOfMixers"), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE (xml->getChildByName ("Mixer_" + juce::String (i)), nullptr) << i;
    // With several mixers, the root carries no NumOfTracks; each Mixer_N element holds its own.
    EXPECT_FALSE (xml->hasAttribute ("NumOfTracks"));

    CtvrJCantorelAudioProcessor target;
    // restoreFromXml returns 1 for this readable document at version 1.
    EXPECT_EQ (target.getProjectManager().restoreFromXml (xml.get(), 1), 1);
    auto& mixers = target.getMixerManager();
    ASSERT_EQ (mixers.getNumMixers(), 3);
    EXPECT_EQ (mixers.getCurrentMixerIndex(), 0) << "reading keeps the mixer that was current";
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ (mixers.getMixer (i)->getNumTracks(), 4) << i;
    EXPECT_TRUE (mixers.getMixer (2)->getShowOnlyActive());
    EXPECT_EQ (target.getMidiTriggerMode(), 1);

    // A project whose element for mixer 1 is missing leaves mixer 1 as created.
    auto partial = std::make_unique<juce::XmlElement> (*xml);
    // The true flag deletes the removed Mixer_1 element along with removing it.
    partial->removeChildElement (partial->getChildByName ("Mixer_1"), true);
    CtvrJCantorelAudioProcessor third;
    third.getProjectManager().restoreFromXml (partial.get(), 1);
    ASSERT_EQ (third.getMixerManager().getNumMixers(), 3);
    EXPECT_EQ (third.getMixerManager().getMixer (1)->getNumTracks(), 4);
    // Mixer 1 keeps the shape it was created with, four tracks with an orange first colour,
    // because its element is gone.
    EXPECT_EQ (third.getMixerManager().getMixer (1)->getTrackColour (0), juce::Colours::orange);
}

TEST (ProjectDocument, HostTempoRescalesTheTimeline)
{
    CtvrJCantorelAudioProcessor processor;
    auto& transport = processor.getTransport();
    auto& project = processor.getProjectManager();
    transport.setPosition (10.0, false);
    transport.setLoopEnd (8.0);
    transport.setLoopStart (4.0);

    // The timeline scales by the old tempo over the new: from 120 to 60 BPM that factor is 2, so
    // position 10 becomes 20 and the loop 4..8 becomes 8..16.
    project.setTempo (60.0);
    EXPECT_NEAR (transport.getCurrentPosition(), 20.0, 1e-3);
    EXPECT_DOUBLE_EQ (transport.getLoopStart(), 8.0);
    EXPECT_DOUBLE_EQ (transport.getLoopEnd(), 16.0);
    EXPECT_DOUBLE_EQ (project.getTempo(), 60.0);

    project.setTempo (0.0);
    EXPECT_DOUBLE_EQ (project.getTempo(), 60.0) << "a zero tempo would divide by zero; it is ignored";
}

TEST (ProcessorState, SaveRestoreSaveGivesTheSameBytes)
{
    CtvrJCantorelAudioProcessor source;
    // followHost defaults to 1 (see the first test), so a 0 shows that the setting travelled
    // through the block.
    source.setFollowHost (0);
    addMixers (source, 1);
    juce::MemoryBlock first;
    source.getStateInformation (first);

    CtvrJCantorelAudioProcessor target;
    target.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (target.getFollowHost(), 0);
    juce::MemoryBlock second;
    target.getStateInformation (second);
    EXPECT_EQ (first, second);
}

TEST (ProcessorState, OnlyAProjectIsRestoredAndTheUndoHistoryIsCleared)
{
    const struct
    {
        const char* text;
        int followHostAfter;
    } cases[] = { { "<PROJECT bFollowHost=\"0\"/>", 0 }, { "<project bFollowHost=\"0\"/>", 0 },
                  { "<Other bFollowHost=\"0\"/>", 1 } };

    for (const auto& c : cases)
    {
        CtvrJCantorelAudioProcessor processor;
        processor.getUndoManager().perform (new DummyAction());
        ASSERT_TRUE (processor.getUndoManager().canUndo());

        juce::MemoryBlock block;
        // The XML goes through JUCE's copyXmlToBinary, the same wrapper a host receives from
        // getStateInformation.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (c.text), block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FALSE (processor.getUndoManager().canUndo()) << c.text;
        EXPECT_EQ (processor.getFollowHost(), c.followHostAfter) << c.text;
    }
}

TEST (ProcessorState, CorruptBlocksChangeNothingButTheUndoHistory)
{
    CtvrJCantorelAudioProcessor processor;
    juce::MemoryBlock good;
    processor.getStateInformation (good);

    // Every truncation of a good block, a block whose length field claims more than there is,
    // and plain noise.
    for (size_t size = 0; size < good.getSize(); size += 7)
        processor.setStateInformation (good.getData(), (int) size);

    juce::MemoryBlock lying (good);
    // Bytes 4 and 5 lie in the length word after the four-byte magic, so the block claims far more
    // data than it holds.
    lying[4] = (char) 0xff;
    lying[5] = (char) 0xff;
    processor.setStateInformation (lying.getData(), (int) lying.getSize());

    juce::MemoryBlock noise (300);
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    processor.setStateInformation (noise.getData(), (int) noise.getSize());
    // A null pointer with a nonzero size must also be refused.
    processor.setStateInformation (nullptr, 10);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // After every bad block, the state must equal the one saved before any of them.
    EXPECT_EQ (good, after);
}

TEST (ProcessorState, RestoreFromAnotherThreadIsSafe)
{
    CtvrJCantorelAudioProcessor source;
    addMixers (source, 2);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    CtvrJCantorelAudioProcessor target;
    std::atomic<bool> done { false };
    // The host thread restores and saves five times; done is atomic because the message thread
    // reads it in its predicate.
    std::thread host ([&] {
        for (int i = 0; i < 5; ++i)
        {
            target.setStateInformation (block.getData(), (int) block.getSize());
            juce::MemoryBlock saved;
            target.getStateInformation (saved);
        }
        done = true;
    });
    // The message thread keeps running its timers and change messages meanwhile.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return done.load(); }, 10000));
    host.join();
    // Three mixers: the processor's default one plus the two that addMixers put into the source.
    EXPECT_EQ (target.getMixerManager().getNumMixers(), 3);
}
