// MIDI files as melodies: imported through the processor, refused when they do not read, and
// kept in the project document as their "MidiObject".
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

// A processor prepared at 44100 Hz with 512-sample blocks, with fake prompts and editor services
// attached to its project manager.
struct MidiRig
{
    // Declared first, so the folder is destroyed last, after the processor that may still refer to
    // its files.
    testsupport::TemporaryFolder folder;
    CtvrJCantorelAudioProcessor processor;
    testsupport::ScriptedPrompts prompts;
    testsupport::FakeEditorServices editor;

    MidiRig()
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        processor.getProjectManager().setUserPrompts (&prompts);
        processor.getProjectManager().setEditorServices (&editor);
    }

    // Members are destroyed in reverse order, so editor and prompts die before processor.
    // Detaching them here keeps the project manager from holding pointers to destroyed objects.
    ~MidiRig()
    {
        processor.getProjectManager().setUserPrompts (nullptr);
        processor.getProjectManager().setEditorServices (nullptr);
    }

    // Mixer 0 serves as the arrangement, and the pointer is dereferenced without a check.
    CtvrJPositionableMixerAudioSource& arrangement() { return *processor.getMixerManager().getMixer (0); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.file (name);
        // EXPECT rather than ASSERT, so the caller still gets the file and the test goes on.
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // loadFile only answers whether the file was accepted, and the import finishes later. This
    // waits until no import is in progress and then drains posted messages, so sources and undo
    // steps are in place when it returns.
    bool load (const juce::File& file, int samplePosition = 0)
    {
        const bool accepted = processor.loadFile (file.getFullPathName(), samplePosition);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return processor.getNumImportsInProgress() == 0; }, 60000));
        testsupport::drainPostedMessages();
        return accepted;
    }
};

const std::vector<testsupport::FileNote> tune { { 60, 0.0, 0.5 }, { 64, 0.5, 1.0 }, { 67, 1.0, 2.0 } };

juce::MemoryBlock stateOf (CtvrJCantorelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Collects each note's original pitch in note order, which is what the import must reproduce from
// the file.
std::vector<float> pitchesOf (CtvrJHarmonizerMIDISource& voice)
{
    std::vector<float> out;
    for (int i = 0; i < voice.getNoteCount(); ++i)
        out.push_back (voice.getPitchObject (i)->getOrigPitch());
    return out;
}
} // namespace

TEST (MidiImport, AMidiFileBecomesAMelodyWithItsControllerAsAnUndoableStep)
{
    MidiRig rig;
    // Both extensions, one in capitals, share one rig. In the second round, before is already 1
    // from the first import.
    for (const char* name : { "tune.mid", "tune.MIDI" })
    {
        SCOPED_TRACE (name);
        const auto file = rig.write (name, testsupport::midiFileBytes ({ testsupport::tempoTrack(), testsupport::noteTrack (tune) }));
        const int before = rig.arrangement().getNumSources();
        ASSERT_TRUE (rig.load (file));
        EXPECT_TRUE (rig.prompts.shown.empty());

        ASSERT_EQ (rig.arrangement().getNumSources(), before + 1);
        auto* voice = dynamic_cast<CtvrJHarmonizerMIDISource*> (rig.arrangement().getMostRecentSource());
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (pitchesOf (*voice), (std::vector<float> { 60.0f, 64.0f, 67.0f }));
        ASSERT_NE (voice->getMainController(), nullptr) << "an imported melody gets its controller";
        EXPECT_EQ (rig.processor.getUndoManager().getUndoDescription(), "add new audio file");

        // The import is one undo step: undo removes the voice, and redo must put back the very
        // same object, not a copy.
        rig.processor.getUndoManager().undo();
        EXPECT_EQ (rig.arrangement().getNumSources(), before);
        rig.processor.getUndoManager().redo();
        EXPECT_EQ (rig.arrangement().getNumSources(), before + 1);
        EXPECT_EQ (rig.arrangement().getMostRecentSource(), voice) << "redo brings back the same voice";
    }

    // loadSource's own answer for a MIDI voice, imported or restored.
    const auto file = rig.folder.file ("tune.mid");
    auto& project = rig.processor.getProjectManager();
    // A direct loadSource call must answer 1 for a MIDI file, whether the boolean flag is false or
    // true.
    EXPECT_EQ (project.loadSource (file.getFullPathName(), 1, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
    EXPECT_EQ (project.loadSource (file.getFullPathName(), 1, true, nullptr, 0, nullptr, nullptr, {}, {}), 1);
}

TEST (MidiImport, AFileThatDoesNotReadImportsNothingAndOneWithoutNotesKeepsTheDefaultNote)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool imports;
    };
    // Three inputs that cannot be read as MIDI, and a well-formed file with no tracks. The last
    // one must import, keeping a single default note.
    const Case cases[] = {
        { "junk.mid", juce::MemoryBlock ("RIFF0000WAVEfmt ", 16), false },
        { "empty.mid", juce::MemoryBlock(), false },
        { "truncated.midi", juce::MemoryBlock ("MThd\0\0\0\6\0\1\0\2\3\300MTrk", 18), false },
        { "no tracks.mid", testsupport::midiFileBytes ({}), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig for each case, so source counts, prompts and undo history start empty.
        MidiRig rig;
        const auto file = rig.write (c.name, c.bytes);
        auto& project = rig.processor.getProjectManager();

        // The direct path answers 1 or 0 and adds a source only on success.
        EXPECT_EQ (project.loadSource (file.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), c.imports ? 1 : 0);
        EXPECT_EQ (rig.arrangement().getNumSources(), c.imports ? 1 : 0);
        // Cleared so that the count after load reflects only that import.
        rig.arrangement().removeAllSources();

        EXPECT_EQ (rig.load (file), c.imports);
        // Each refused file shows exactly one "Unsupported audio format" prompt. An accepted one
        // shows none.
        EXPECT_EQ (rig.prompts.count ("Unsupported audio format"), c.imports ? 0 : 1);
        EXPECT_EQ (rig.processor.getUndoManager().canUndo(), c.imports);
        ASSERT_EQ (rig.arrangement().getNumSources(), c.imports ? 1 : 0);
        if (c.imports)
        {
            auto* voice = dynamic_cast<CtvrJHarmonizerMIDISource*> (rig.arrangement().getSource (0));
            ASSERT_NE (voice, nullptr);
            EXPECT_EQ (pitchesOf (*voice), std::vector<float> { 60.0f });
        }
    }
}

TEST (MidiImport, AProjectHoldingAMidiVoiceSavesAndRestoresToTheSameBytes)
{
    MidiRig rig;
    // Loading at sample 0.75 × 44100 = 33075 must give a playback offset of 0.75 s.
    ASSERT_TRUE (rig.load (rig.write ("tune.mid", testsupport::midiFileBytes ({ testsupport::noteTrack (tune) })), (int) (0.75 * rate)));
    auto* voice = dynamic_cast<CtvrJHarmonizerMIDISource*> (rig.arrangement().getSource (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getPlaybackOffset(), 0.75);

    const auto saved = stateOf (rig.processor);
    const auto xml = tvrControllableToolbox::StateBlock::read (saved.getData(), saved.getSize());
    ASSERT_NE (xml, nullptr);
    // The first child of "Tracks", guarded so that a missing "Tracks" element fails the check
    // instead of crashing.
    const auto* entry = xml->getChildByName ("Tracks") != nullptr ? xml->getChildByName ("Tracks")->getChildElement (0) : nullptr;
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("Type"), CtvrJCantorelProjectManager::midiVoiceType);
    EXPECT_NE (entry->getChildByName ("MidiObject"), nullptr);
    EXPECT_FALSE (entry->hasAttribute ("FilePath")) << "a MIDI voice's notes are in its element";

    // The file is gone by then: the voice needs nothing but its element.
    rig.folder.file ("tune.mid").deleteFile();
    // A second processor, prepared the same way, restores from the saved bytes alone, without the
    // rig's prompts or editor.
    CtvrJCantorelAudioProcessor restored;
    restored.setRateAndBufferSizeDetails (rate, 512);
    restored.prepareToPlay (rate, 512);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    // Drained so that any work the restore posts has finished before the mixer is inspected.
    testsupport::drainPostedMessages();

    auto& mixer = *restored.getMixerManager().getMixer (0);
    ASSERT_EQ (mixer.getNumSources(), 1);
    auto* back = dynamic_cast<CtvrJHarmonizerMIDISource*> (mixer.getSource (0));
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (pitchesOf (*back), pitchesOf (*voice));
    EXPECT_NE (back->getMainController(), nullptr);

    const auto again = stateOf (restored);
    // The second save must match the first byte for byte. The text comparison below shows a
    // readable difference if it does not.
    EXPECT_TRUE (again == saved) << "save, restore, save";
    // Gives an empty string when a block does not read back as XML, so both sides can still be
    // compared.
    auto textOf = [] (const juce::MemoryBlock& b) {
        const auto x = tvrControllableToolbox::StateBlock::read (b.getData(), b.getSize());
        return x != nullptr ? tvrControllableToolbox::StateBlock::toText (*x).toStdString() : std::string();
    };
    EXPECT_EQ (textOf (again), textOf (saved));
}
