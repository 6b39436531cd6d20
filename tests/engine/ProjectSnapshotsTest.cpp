// The snapshot list inside the project: written and read with the document, taken back to the
// arrangement by an import, and the player following the selection when a snapshot goes.
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/core/Signals.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Sample rate used to prepare each processor and to write the test audio, with a block size of 512
// throughout.
constexpr double rate = 44100.0;

// Members are destroyed in reverse order (editor, prompts, processor, folder), so the processor
// outlives the prompts and editor whose addresses its project manager holds.
struct SnapshotRig
{
    testsupport::TemporaryFolder folder;
    CtvrJCantorelAudioProcessor processor;
    testsupport::ScriptedPrompts prompts;
    testsupport::FakeEditorServices editor;

    // The processor is prepared before the project manager is wired, and each import gets a
    // SynchronousAnalysisRunner from the factory.
    SnapshotRig()
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        auto& project = processor.getProjectManager();
        project.setUserPrompts (&prompts);
        project.setEditorServices (&editor);
        project.setImportRunnerFactory ([] { return std::make_unique<testsupport::SynchronousAnalysisRunner>(); });
    }

    // The destructor body runs before any member is destroyed, so the manager's pointers are
    // cleared while the prompts and editor still exist.
    ~SnapshotRig()
    {
        processor.getProjectManager().setUserPrompts (nullptr);
        processor.getProjectManager().setEditorServices (nullptr);
    }

    CtvrJSnapshotManager& snapshots() { return processor.getSnapshotManager(); }
    CtvrJMixerManager& mixers() { return processor.getMixerManager(); }

    // A snapshot as the editor adds one: its mixer first, then the snapshot, which selects it.
    CtvrJPositionableMixerAudioSource* addSnapshot()
    {
        auto* mixer = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
        // Tracks up to index 3 give four tracks, the same count the mixer-count test in the other
        // file expects from an untouched mixer.
        mixer->ensureTrack (3);
        mixers().addMixer (mixer);
        snapshots().addSnapshot();
        return mixer;
    }
};

// Serializes the whole processor into a fresh block, the same bytes a host would store.
juce::MemoryBlock stateOf (CtvrJCantorelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Lists the top-level child tags in document order; a block StateBlock cannot read yields an empty
// list.
juce::StringArray childTags (const juce::MemoryBlock& block)
{
    juce::StringArray tags;
    if (auto xml = tvrControllableToolbox::StateBlock::read (block.getData(), block.getSize()))
        for (auto* child : xml->getChildIterator())
            tags.add (child->getTagName());
    return tags;
}
} // namespace

TEST (ProjectSnapshots, AnImportFirstTakesTheListBackToTheArrangementEvenWhenTheFileFails)
{
    struct Case
    {
        const char* name;
        bool readable;
    };
    // Each case gets a fresh rig, so the unreadable file's prompt and the readable file's source
    // are counted separately.
    for (const auto& c : { Case { "unreadable.wav", false }, Case { "melody.wav", true } })
    {
        SCOPED_TRACE (c.name);
        SnapshotRig rig;
        const auto file = rig.folder.file (c.name);
        if (c.readable)
            ASSERT_TRUE (testsupport::writeAudioFile (
                file, testsupport::noteSequence (testsupport::scaleNotes ({ 60, 64, 67 }, 0.4, 0.05, 0.1), rate, 1.6), rate));
        else
            ASSERT_TRUE (file.replaceWithText ("not audio"));

        // With the project's own first snapshot, these make three, and the second is at index 2.
        auto* first = rig.addSnapshot();
        auto* second = rig.addSnapshot();
        // Snapshot 2 gets a note, so the mapping has an entry that the import must remove with it.
        rig.snapshots().setMidiNoteForSnapshot (2, 62);
        // Adding a snapshot selects it, so mixer 2 is current and plays before the import.
        ASSERT_EQ (rig.mixers().getCurrentMixerIndex(), 2);
        ASSERT_EQ (rig.processor.getTransport().getSource(), second);

        const bool accepted = rig.processor.loadFile (file.getFullPathName(), 0);
        EXPECT_EQ (accepted, c.readable);
        // Waits, with a limit of 60000, for every import to finish, then drains posted messages so
        // the selection change reaches the transport.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return rig.processor.getNumImportsInProgress() == 0; }, 60000));
        testsupport::drainPostedMessages();

        EXPECT_EQ (rig.snapshots().getNumSnapshots(), 1);
        EXPECT_EQ (rig.snapshots().getSelectedSnapshotIndex(), 0);
        EXPECT_EQ (rig.snapshots().getMidiMapping().getNumEntries(), 0) << "the removed snapshots' notes go with them";
        // The mixers of the removed snapshots keep their indices; only the snapshot list shrinks
        // to one.
        ASSERT_EQ (rig.mixers().getNumMixers(), 3) << "the mixers stay";
        EXPECT_EQ (rig.mixers().getMixer (1), first);
        EXPECT_EQ (rig.mixers().getMixer (2), second);
        EXPECT_EQ (rig.mixers().getCurrentMixerIndex(), 0);
        EXPECT_EQ (rig.processor.getTransport().getSource(), rig.mixers().getMixer (0));
        // Mixer 0 receives the imported voice only when the file was readable; otherwise the
        // prompt below is shown once.
        EXPECT_EQ (rig.mixers().getMixer (0)->getNumSources(), c.readable ? 1 : 0);
        EXPECT_EQ (rig.prompts.count ("Unsupported audio format"), c.readable ? 0 : 1);
    }
}

TEST (ProjectSnapshots, TwoSnapshotsAndTheirMappingSaveRestoreAndSaveToTheSameBytes)
{
    SnapshotRig rig;
    rig.addSnapshot();
    rig.addSnapshot();
    // Name and notes differ between snapshots 1 and 2, so a swap on restore would fail the checks.
    rig.snapshots().setSnapshotName (1, "Verse");
    rig.snapshots().setMidiNoteForSnapshot (1, 48);
    rig.snapshots().setMidiNoteForSnapshot (2, 50);
    // Selecting 1 rather than the last-added 2 shows that the selected index itself is restored.
    rig.snapshots().selectSnapshot (1);
    testsupport::drainPostedMessages();

    const auto saved = stateOf (rig.processor);
    const auto tags = childTags (saved);
    ASSERT_GE (tags.size(), 2);
    EXPECT_EQ (tags[tags.size() - 2], "Snapshots") << "after the mixers, before the parameters: " << tags.joinIntoString (" ").toStdString();
    EXPECT_EQ (tags[tags.size() - 1], "state");

    // A bare processor, with no prompts or editor, is enough to restore a document.
    CtvrJCantorelAudioProcessor restored;
    restored.setRateAndBufferSizeDetails (rate, 512);
    restored.prepareToPlay (rate, 512);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    testsupport::drainPostedMessages();

    auto& list = restored.getSnapshotManager();
    ASSERT_EQ (list.getNumSnapshots(), 3);
    EXPECT_EQ (list.getSnapshot (1)->getName(), "Verse");
    EXPECT_EQ (list.getSnapshot (1)->getMidiNote(), 48);
    EXPECT_EQ (list.getSnapshot (2)->getMidiNote(), 50);
    EXPECT_EQ (list.getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (restored.getMixerManager().getNumMixers(), 3);

    const auto again = stateOf (restored);
    // Byte equality also requires the same element order and attribute formatting on the second
    // save.
    EXPECT_TRUE (again == saved) << "save, restore, save";
}

TEST (ProjectSnapshots, RemovingTheSelectedLastSnapshotLeavesNoPlayerOnItsMixer)
{
    // The mixer manager may move its current index to the new selection before the processor
    // is told of it: an equal index must not keep the transport on the mixer that goes.
    SnapshotRig rig;
    rig.addSnapshot();
    auto* last = rig.addSnapshot();
    ASSERT_EQ (rig.processor.getTransport().getSource(), last);

    // The mixer leaves the manager first; gone deletes it only after the transport check, so a
    // player still on it is caught before it dangles.
    rig.mixers().removeMixer (2, false);
    std::unique_ptr<CtvrJPositionableMixerAudioSource> gone (last);
    // The manager has already moved to index 1, the same index the selection will get, which is
    // the case the test guards.
    ASSERT_EQ (rig.mixers().getCurrentMixerIndex(), 1);
    rig.snapshots().removeSnapshot (2);

    // Before any posted message: the processor's answer to the selection alone moves the player.
    EXPECT_EQ (rig.snapshots().getSelectedSnapshotIndex(), 1);
    EXPECT_EQ (rig.processor.getTransport().getSource(), rig.mixers().getMixer (1));
    // Once the mixer is deleted, the block below must not reach it.
    gone.reset();

    // It plays on without the removed mixer.
    juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    // Processing a block with the transport started, then draining messages, checks that nothing
    // later moves the player back.
    rig.processor.getTransport().start (false);
    rig.processor.processBlock (buffer, midi);
    testsupport::drainPostedMessages();
    EXPECT_EQ (rig.processor.getTransport().getSource(), rig.mixers().getMixer (1));
}
