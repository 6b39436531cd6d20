// Writes what the real-host test places in an Ardour session: a recorded melody (48 kHz, the
// session's rate), harmonized on four tracks with only track 1 soloed, as the plug-in's state
// block; and the melody's notes ("start end pitch" per line) that the exported audio must follow.
//   host_state_maker FOLDER
#include "editor/CtvrJCantorelUIComponent.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJCantorelVolumeSettings.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: host_state_maker FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    // As the plug-in builds its processors: with their editor content, whose views' bounds the
    // state records.
    CtvrJCantorelAudioProcessor::setContentFactory (&CtvrJCantorelUIComponent::createFor);

    constexpr double rate = 48000.0;
    const std::vector<int> pitches { 60, 62, 64, 65, 67, 65, 64, 62, 60 };
    const double seconds = 0.2 + (double) pitches.size() * 0.5 + 0.3;
    const auto wav = folder.getChildFile ("melody.wav");
    if (! testsupport::writeAudioFile (wav, testsupport::noteSequence (testsupport::scaleNotes (pitches, 0.45, 0.05, 0.2), rate, seconds), rate))
        return 1;

    int result = 0;
    {
        CtvrJCantorelAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        if (processor.getProjectManager().loadSource (wav.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}) != 1)
            return 1;

        auto* arrangement = processor.getMixerManager().getMixer (0);
        auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (arrangement->getSource (0));
        auto* controller = melody != nullptr ? melody->getMainController() : nullptr;
        if (controller == nullptr)
            return 1;

        auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
        controller->addSubController (sub);
        for (int track = 1; track <= 3; ++track)
        {
            auto* clone = melody->cloneAsVoice();
            if (clone == nullptr)
                return 1;
            clone->setTempoAdaption (false);
            arrangement->addSourceToTrack (clone, track, true, true);
            clone->setHarmonizationManager (&processor.getHarmonizationManager());
            sub->addVoice (clone);
        }
        sub->setInt (9, 3);
        sub->harmonize();
        processor.getWiring().getVolumeSettings (0)->getSoloParameter()->getValue()->setBool (true);
        processor.getTransport().setPosition (0.0, false);

        // The block as a restore writes it: the notes' play state settles once read back.
        juce::MemoryBlock first, block;
        processor.getStateInformation (first);
        CtvrJCantorelAudioProcessor settled;
        settled.setRateAndBufferSizeDetails (rate, 512);
        settled.prepareToPlay (rate, 512);
        settled.setStateInformation (first.getData(), (int) first.getSize());
        // The views fit their rows to the restored voices from posted messages, as they do in a
        // host's message loop; the block records the settled bounds.
        testsupport::drainPostedMessages();
        // Hosts prepare a plug-in again after they gave it its state, and run it stopped.
        settled.prepareToPlay (rate, 512);
        testsupport::FakePlayHead head { rate };
        settled.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (settled.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b)
            settled.processBlock (buffer, midi);
        settled.setPlayHead (nullptr);
        settled.getStateInformation (block);
        if (! folder.getChildFile ("state.bin").replaceWithData (block.getData(), block.getSize()))
            result = 1;

        juce::String notes;
        for (int k = 0; k < melody->getNumNotes(); ++k)
        {
            auto* note = melody->getPitchObject (k);
            const double start = note->getStartTimeUnclamped(), end = note->getEndTimeUnclamped();
            if (end - start >= 0.3)
                notes << juce::String (start, 4) << " " << juce::String (end, 4) << " " << juce::roundToInt (note->getTargetMidiPitch()) << "\n";
        }
        if (! folder.getChildFile ("notes.txt").replaceWithText (notes))
            result = 1;
    }
    return result;
}
