// The whole way of a melody: a synthesized recording imported through loadFile (prompts
// scripted), analysed, harmonized, played for a host and measured by an outside pitch tracker;
// then, with a MIDI-file melody added and a snapshot mixer beside the arrangement, saved,
// restored into a new instance, saved again to the same bytes and played to the same samples
// and MIDI events.
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/MidiFixtures.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"
#include "support/juce/PitchTracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
const std::vector<int> melodyPitches { 60, 62, 64, 65, 67, 65, 64, 62, 60 };
constexpr double noteSeconds = 0.45, gapSeconds = 0.05, firstStart = 0.2, rate = 44100.0;
constexpr int blockSize = 512;

using testsupport::medianPitch;
using testsupport::trackPitches;

struct Played
{
    std::vector<std::vector<float>> channels; // all ten output channels
    std::vector<std::set<int>> noteOns;       // per MIDI channel 1-4
    std::vector<std::vector<juce::uint8>> events; // every MIDI event: its sample (8 bytes), then its bytes
};

Played play (CtvrJCantorelAudioProcessor& processor, double seconds)
{
    testsupport::FakePlayHead head { rate };
    processor.setPlayHead (&head);
    Played played;
    played.channels.resize ((size_t) processor.getTotalNumOutputChannels());
    played.noteOns.resize (4);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Rounded up: for 5 s, 220500 / 512 = 430.7 gives 431 blocks.
    const int blocks = (int) std::ceil (seconds * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // The head is moved from the block index alone, so the host plays steadily from 0 by one
        // block per block.
        head.seconds = (double) b * blockSize / rate;
        head.playing = true;
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            played.channels[(size_t) c].insert (played.channels[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        for (const auto meta : midi)
        {
            if (meta.getMessage().isNoteOn() && meta.getMessage().getChannel() <= 4)
                played.noteOns[(size_t) meta.getMessage().getChannel() - 1].insert (meta.getMessage().getNoteNumber());
            // The absolute sample is the block's start plus the event's offset inside the block.
            const auto at = (juce::int64) b * blockSize + meta.samplePosition;
            std::vector<juce::uint8> event;
            for (int k = 0; k < 8; ++k)
                event.push_back ((juce::uint8) (at >> (8 * k)));
            event.insert (event.end(), meta.data, meta.data + meta.numBytes);
            played.events.push_back (std::move (event));
        }
        // Every eighth block, the posted messages are drained, as a host's message thread would
        // run beside the audio thread.
        if (b % 8 == 7)
        {
            EXPECT_TRUE (testsupport::drainPostedMessages());
        }
    }
    // The host stops and goes back to the start.
    head.playing = false;
    head.seconds = 0.0;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! processor.getTransport().isPlaying(); }, 20000));
    processor.setPlayHead (nullptr);
    // The transport is rewound to 0, so a later play starts from the beginning of the timeline.
    processor.getTransport().setPosition (0.0, false);
    return played;
}

juce::MemoryBlock stateOf (CtvrJCantorelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void prepare (CtvrJCantorelAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}
} // namespace

TEST (ProjectEndToEnd, AnImportedMelodyIsHarmonizedPlayedSavedAndRestoredToTheSameBytesAndSamples)
{
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("melody.wav");
    // 0.2 + 9 × 0.5 + 0.3 gives 5.0 s, leaving 0.3 s of tail after the last note.
    const double seconds = firstStart + (double) melodyPitches.size() * (noteSeconds + gapSeconds) + 0.3;
    ASSERT_TRUE (testsupport::writeAudioFile (
        wav, testsupport::noteSequence (testsupport::scaleNotes (melodyPitches, noteSeconds, gapSeconds, firstStart), rate, seconds), rate));

    CtvrJCantorelAudioProcessor processor;
    prepare (processor);
    testsupport::ScriptedPrompts prompts;
    testsupport::FakeEditorServices editor;
    auto& project = processor.getProjectManager();
    project.setUserPrompts (&prompts);
    project.setEditorServices (&editor);
    project.setImportRunnerFactory ([] { return std::make_unique<testsupport::SynchronousAnalysisRunner>(); });

    // The second argument is the placement in samples; 0 puts the recording at the start of track
    // 0.
    ASSERT_TRUE (processor.loadFile (wav.getFullPathName(), 0));
    // The import completes through the message loop, so the loop runs until no import is in
    // progress, for at most 60 s.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor.getNumImportsInProgress() == 0; }, 60000));
    EXPECT_TRUE (prompts.shown.empty());
    EXPECT_TRUE (juce::File (wav.getFullPathName() + ".tva").existsAsFile()) << "the import wrote the analysis cache";

    auto* arrangement = processor.getMixerManager().getMixer (0);
    ASSERT_EQ (arrangement->getNumSources(), 1);
    auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement->getSource (0));
    ASSERT_NE (melody, nullptr);
    auto* controller = dynamic_cast<CtvrJHarmonizerQuorvaneCtrl*> (melody->getMainController());
    ASSERT_NE (controller, nullptr);

    // Harmonized as the editor's harmonize action does it: three clones under one region.
    auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
    controller->addSubController (sub);
    std::vector<CtvrJHarmonizerPSOLASourceObj*> voices;
    for (int track = 1; track <= 3; ++track)
    {
        // Each clone goes on its own track 1 to 3 with tempo adaption off. Each is tied to the
        // processor's harmonization manager and to the sub-controller that harmonize works on.
        auto* clone = melody->cloneAsVoice();
        ASSERT_NE (clone, nullptr);
        clone->setTempoAdaption (false);
        arrangement->addSourceToTrack (clone, track, true, true);
        clone->setHarmonizationManager (&processor.getHarmonizationManager());
        sub->addVoice (clone);
        voices.push_back (clone);
    }
    sub->setInt (9, 3); // parallel: all three parts sing
    sub->harmonize();

    const VoiceRows* rows = nullptr;
    ASSERT_EQ (controller->getEngine().getVoices (&rows), 0);
    static const int parallelRows[3] = { 1, 2, 0 };

    const auto played = play (processor, seconds);
    for (int track = 0; track < 4; ++track)
    {
        SCOPED_TRACE ("track " + juce::String (track));
        const auto file = folder.file ("track" + juce::String (track) + ".wav");
        // Track t is written out from channel 2 + 2t, so tracks 0 to 3 come from channels 2, 4, 6
        // and 8.
        ASSERT_TRUE (testsupport::writeAudioFile (file, played.channels[(size_t) (2 + 2 * track)], rate));
        const auto pitches = trackPitches (file);
        // An empty result means the external pitch tracker did not run.
        ASSERT_FALSE (pitches.empty()) << "aubiopitch (aubio-tools) must be installed";

        const auto& row = (*rows)[(size_t) (track == 0 ? 3 : parallelRows[track - 1])].notes;
        std::set<int> expectedOns;
        int measured = 0;
        for (int k = 0; k < melody->getNoteCount() && k < (int) row.size(); ++k)
        {
            auto* note = melody->getPitchObject (k);
            const double start = note->getStartTimeUnclamped(), end = note->getEndTimeUnclamped();
            // Notes shorter than 0.3 s, and rests (pitch below 0), are skipped; the 0.45 s notes
            // all pass.
            if (end - start < 0.3 || row[(size_t) k].pitch < 0)
                continue;
            expectedOns.insert (row[(size_t) k].pitch);
            // The median leaves out the first 0.1 s and the last 0.08 s of each note, so
            // transitions do not count, and it must lie within 0.15 semitone of the row's pitch.
            EXPECT_NEAR (medianPitch (pitches, start + 0.1, end - 0.08), row[(size_t) k].pitch, 0.15) << "note " << k;
            ++measured;
        }
        EXPECT_EQ (measured, (int) melodyPitches.size());
        for (int n : expectedOns)
            EXPECT_EQ (played.noteOns[(size_t) track].count (n), 1u) << "channel " << track + 1 << " note " << n;
    }

    // A MIDI-file melody after the recording (an import goes on track 0 and would trim what it
    // overlaps there).
    const juce::File mid = folder.file ("tune.mid");
    {
        const auto bytes = testsupport::midiFileBytes (
            { testsupport::tempoTrack(), testsupport::noteTrack ({ { 72, 0.0, 0.6 }, { 74, 0.6, 1.2 }, { 76, 1.2, 2.4 } }) });
        ASSERT_TRUE (mid.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    // (5.0 + 0.5) × 44100 = 242550 samples, placing the MIDI file half a second after the
    // recording ends.
    ASSERT_TRUE (processor.loadFile (mid.getFullPathName(), (int) ((seconds + 0.5) * rate)));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor.getNumImportsInProgress() == 0; }, 60000));
    EXPECT_TRUE (prompts.shown.empty());
    // Five sources: the recording, its three clones and the MIDI melody.
    ASSERT_EQ (arrangement->getNumSources(), 5);
    ASSERT_NE (dynamic_cast<CtvrJHarmonizerMIDISource*> (arrangement->getMostRecentSource()), nullptr);

    // A snapshot mixer holding a pasted copy of the melody.
    auto* snapshot = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
    // The snapshot mixer gets tracks 0 to 3; the pasted copy goes on track 2 with a playback
    // offset of 1.0.
    snapshot->ensureTrack (3);
    processor.getMixerManager().addMixer (snapshot);
    auto* pasted = melody->createCopy();
    ASSERT_NE (pasted, nullptr);
    pasted->setPlaybackOffset (1.0);
    snapshot->addSourceToTrack (pasted, 2, true, true);
    testsupport::drainPostedMessages();

    // Notes write their play state: saved where none plays, past the end of the material.
    processor.getTransport().setPosition (seconds + 5.0, false);
    const auto saved = stateOf (processor);
    CtvrJCantorelAudioProcessor restored;
    prepare (restored);
    {
        // Its timer takes in the host's sample rate and tells the mixer manager's listeners once;
        // that must not land in the middle of the render compared below.
        struct Heard : public juce::ChangeListener
        {
            bool heard = false;
            void changeListenerCallback (juce::ChangeBroadcaster*) override { heard = true; }
        } heard;
        restored.getMixerManager().addChangeListener (&heard);
        // The loop waits up to 60 s for the mixer manager's notification before restoring, so the
        // notification cannot arrive during the later render.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return heard.heard; }, 60000));
        restored.getMixerManager().removeChangeListener (&heard);
    }
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    testsupport::drainPostedMessages();
    ASSERT_EQ (restored.getMixerManager().getNumMixers(), 2);
    EXPECT_EQ (restored.getMixerManager().getMixer (1)->getNumSources(), 1);
    ASSERT_EQ (restored.getMixerManager().getMixer (0)->getNumSources(), 5);
    // Index 4 must still be the MIDI melody after the restore.
    EXPECT_NE (dynamic_cast<CtvrJHarmonizerMIDISource*> (restored.getMixerManager().getMixer (0)->getSource (4)), nullptr);
    const auto again = stateOf (restored);
    auto textOf = [] (const juce::MemoryBlock& b) {
        // The textual form, empty if the block cannot be read, gives a readable difference when
        // the byte comparison above fails.
        const auto xml = tvrControllableToolbox::StateBlock::read (b.getData(), b.getSize());
        return xml != nullptr ? tvrControllableToolbox::StateBlock::toText (*xml) : juce::String();
    };
    EXPECT_TRUE (again == saved) << "save, restore, save";
    EXPECT_EQ (textOf (again), textOf (saved));

    processor.getTransport().setPosition (0.0, false);
    restored.getTransport().setPosition (0.0, false);
    const auto first = play (processor, 10.0);
    const auto second = play (restored, 10.0);
    // The check on channel 0 rules out two silent renders matching trivially.
    EXPECT_GT (*std::max_element (first.channels[0].begin(), first.channels[0].end()), 0.01f) << "the mix sounds";
    for (size_t c = 0; c < first.channels.size(); ++c)
    {
        SCOPED_TRACE ("channel " + juce::String ((int) c));
        ASSERT_EQ (first.channels[c].size(), second.channels[c].size());
        size_t differing = 0;
        for (size_t i = 0; i < first.channels[c].size(); ++i)
            differing += first.channels[c][i] != second.channels[c][i] ? 1 : 0;
        EXPECT_EQ (differing, 0u);
    }
    // The MIDI-file melody's notes (channel 1, above the recording's range) at the same samples.
    auto midiMelody = [] (const Played& p) {
        std::vector<std::vector<juce::uint8>> out;
        for (const auto& e : p.events)
            if (e.size() == 11 && (e[8] & 0xef) == 0x80 && e[9] >= 72)
                out.push_back (e);
        return out;
    };
    EXPECT_EQ (midiMelody (first).size(), 6u) << "three notes, on and off";
    EXPECT_EQ (midiMelody (first), midiMelody (second));

    // The prompts and editor are locals declared after the processor, so they are destroyed first;
    // clearing the pointers here means the project manager no longer points at them.
    project.setUserPrompts (nullptr);
    project.setEditorServices (nullptr);
}
