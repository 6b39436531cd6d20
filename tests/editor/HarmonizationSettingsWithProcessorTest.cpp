// The Harmony Settings tab over a real processor: a recorded melody harmonized by the real
// settings controller, changed through the tab and undone with the processor's undo manager; and
// live MIDI handed to the processor's block routine lighting the tab's MIDI lamp.
#include "editor/CtvrJCantorelHarmonizationSettingsTab.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Shared by the audio file, the processor and the play head so that times line up.
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// A processor playing a five-note melody harmonized over its whole length, and the tab over it.
struct HarmonizedProcessor
{
    HarmonizedProcessor()
    {
        const std::vector<int> pitches { 60, 62, 64, 65, 67 };
        // 0.2 + 5 × 0.5 + 0.3 = 3.0 s of audio.
        seconds = 0.2 + (double) pitches.size() * 0.5 + 0.3;
        wav = folder.file ("melody.wav");
        EXPECT_TRUE (testsupport::writeAudioFile (
            wav, testsupport::noteSequence (testsupport::scaleNotes (pitches, 0.45, 0.05, 0.2), rate, seconds), rate));

        // The processor is prepared and given its play head before any source is attached to it.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&head);
        auto& manager = processor.getHarmonizationManager();
        auto* arrangement = processor.getMixerManager().getMixer (0);

        // The synchronous runner finishes analysis in place, so harmonize below has pitches to
        // work from; the first test checks for analysis state 1.
        melody = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (wav), true, false, true,
                                                    std::make_unique<testsupport::SynchronousAnalysisRunner>());
        arrangement->addSourceToTrack (melody, 0, false, true);
        auto* controller = new CtvrJHarmonizerQuorvaneCtrl();
        manager.addMainController (controller);
        controller->setMelodySource (melody, true);
        melody->setHarmonizationManager (&manager);

        settings = new CtvrJHarmonizerQuorvaneSubCtrl();
        controller->addSubController (settings);
        // Three clones on tracks 1 to 3 become the harmony voices of the settings.
        for (int track = 1; track <= 3; ++track)
        {
            auto* clone = melody->cloneAsVoice();
            arrangement->addSourceToTrack (clone, track, true, true);
            settings->addVoice (clone);
            voices.push_back (clone);
        }
        // Setting 9 holds the mode, and mode 1 is one of the modes that show the accordeon.
        settings->setInt (9, 1);
        settings->harmonize();

        // The tab uses the processor's own undo manager, so its transactions can be undone there.
        tab = std::make_unique<CtvrJCantorelHarmonizationSettingsTab> (manager, [] { return 0; }, processor.getUndoManager());
        tab->setBounds (0, 0, 980, 201);
        // Inset by 0.1 s at each end so that the range lies inside the harmonized region.
        tab->setTimeRange (settings->getStartTime() + 0.1, settings->getEndTime() - 0.1);
    }

    // The tab goes first, then the play head pointer is cleared. The head member is destroyed
    // before the processor, so the processor must not keep a pointer to it.
    ~HarmonizedProcessor()
    {
        tab.reset();
        processor.setPlayHead (nullptr);
    }

    // Every harmony voice's note pitches, with -1 for a disabled voice or note.
    std::vector<float> harmonyPitches()
    {
        std::vector<float> out;
        for (auto* v : voices)
            for (int k = 0; k < v->getNoteCount(); ++k)
            {
                float pitch = 0.0f, level = 0.0f;
                double start = 0.0, end = 0.0;
                v->getNoteInfo (k, pitch, level, start, end);
                // A disabled voice contributes -1 for each of its notes, so enabling or disabling
                // a voice changes the result.
                out.push_back (v->isEnabled() ? pitch : -1.0f);
            }
        return out;
    }

    testsupport::TemporaryFolder folder;
    juce::File wav;
    double seconds = 0.0;
    CtvrJCantorelAudioProcessor processor;
    testsupport::FakePlayHead head { rate };
    CtvrJHarmonizerPSOLASourceObj* melody = nullptr;
    CtvrJHarmonizerQuorvaneSubCtrl* settings = nullptr;
    std::vector<CtvrJHarmonizerPSOLASourceObj*> voices;
    std::unique_ptr<CtvrJCantorelHarmonizationSettingsTab> tab;
};
} // namespace

TEST (HarmonizationSettingsWithProcessor, AModeChangeReharmonizesTheVoicesAndOneUndoRestoresThem)
{
    HarmonizedProcessor p;
    ASSERT_EQ (p.melody->getAnalysisState(), 1);
    ASSERT_EQ (p.tab->getSettings(), p.settings);
    ASSERT_TRUE (p.tab->getAccordeon().isVisible());
    const auto before = p.harmonyPitches();
    ASSERT_FALSE (before.empty());

    auto& undo = p.processor.getUndoManager();
    // Clearing the history makes the mode change the only transaction, so one undo must empty it.
    undo.clearUndoHistory();
    p.tab->getModeList().setSelectedIndex (3, true); // "Parallel"
    // The list selection is written straight to setting 9.
    EXPECT_EQ (p.settings->getInt (9), 3);
    EXPECT_TRUE (p.tab->getParallelBox().isVisible());
    EXPECT_NE (p.harmonyPitches(), before);
    EXPECT_EQ (undo.getUndoDescription(), CtvrJCantorelHarmonizationSettingsTab::transactionName);

    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (p.settings->getInt (9), 1);
    EXPECT_EQ (p.harmonyPitches(), before);
    EXPECT_TRUE (p.tab->getAccordeon().isVisible());
    EXPECT_EQ (p.tab->getModeList().getSelectedIndex(), 1);
}

TEST (HarmonizationSettingsWithProcessor, ANoteOnHandedToTheBlockRoutineLightsTheLampInMidiInputMode)
{
    HarmonizedProcessor p;
    ASSERT_EQ (p.processor.getMidiTriggerMode(), 0);
    p.tab->getModeList().setSelectedIndex (7, true); // "MIDI input"
    auto& lamp = p.tab->getMidiInputBox();
    ASSERT_TRUE (lamp.isVisible());
    ASSERT_FALSE (lamp.isLit());

    juce::AudioBuffer<float> buffer (p.processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Places the transport at 0.5 s, inside the melody, and marks it as playing.
    p.head.playing = true;
    p.head.seconds = 0.5;
    // The note arrives 10 samples into the block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 10);
    p.processor.processBlock (buffer, midi);
    // The lamp changes asynchronously, so the message loop runs until it lights or the limit of
    // 10000 is reached.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return lamp.isLit(); }, 10000));

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 67), 10);
    // Moves the play head on by one block, 512 / 44100 ≈ 0.0116 s, so the second block follows the
    // first.
    p.head.seconds += blockSize / rate;
    p.processor.processBlock (buffer, midi);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! lamp.isLit(); }, 10000));
}
