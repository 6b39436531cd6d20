// Writes the state blocks the host scenarios (HostScenariosTest.cpp) give the plug-in, with the
// notes each one must send ("channel start-seconds pitch" per line, every note of every voice):
//   trigger-many.bin, trigger-few.bin  MIDI trigger mode, four and two snapshots, each snapshot's
//                                      mixer holding a MIDI voice; notes 60 to 63 trigger 1 to 4
//   melody-96k-at-0.bin, -at-10h.bin   a MIDI melody at 96 kHz from 0:00:00 and from 10:00:00
//   harmonized.bin                     a MIDI melody harmonized on four tracks, at 44.1 kHz
//   host_scenario_states FOLDER
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMIDISource.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "support/engine/MidiFixtures.h"
#include "support/juce/MessageLoop.h"

#include <iostream>

namespace
{
using testsupport::FileNote;

const std::vector<FileNote>& melodyNotes()
{
    // Legato pairs and rests, so that notes start both inside a run and after a silence.
    static const std::vector<FileNote> notes { { 60, 0.2, 0.6 }, { 62, 0.7, 1.2 }, { 64, 1.2, 1.6 }, { 65, 1.6, 2.1 },
                                               { 67, 2.3, 2.7 }, { 65, 2.8, 3.2 }, { 64, 3.2, 3.6 }, { 62, 3.7, 4.1 },
                                               { 60, 4.3, 4.9 } };
    return notes;
}

// At the rate a document counts MIDI notes in, as the project manager loads a MIDI file.
CtvrJHarmonizerMIDISource* melodyVoice()
{
    return testsupport::midiVoice ({ testsupport::tempoTrack(), testsupport::noteTrack (melodyNotes()) },
                                   CtvrJHarmonizerMIDISource::documentRate)
        .release();
}

struct Project
{
    explicit Project (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    CtvrJPositionableMixerAudioSource& arrangement() { return *processor.getMixerManager().getMixer (0); }

    // Every note of every voice in the arrangement, on the channel of its track.
    juce::String notes()
    {
        juce::String text;
        auto& mixer = arrangement();
        for (int i = 0; i < mixer.getNumSources(); ++i)
        {
            auto* voice = dynamic_cast<CtvrJHarmonizerMIDISource*> (mixer.getSource (i));
            if (voice == nullptr || ! voice->isEnabled())
                continue;
            const int channel = mixer.getTrackOfSource (voice) + 1;
            for (int k = 0; k < voice->getNumNotes(); ++k)
            {
                auto* note = voice->getPitchObject (k);
                text << channel << " " << juce::String (note->getStartTimeUnclamped(), 9) << " "
                     << juce::roundToInt (note->getTargetMidiPitch()) << "\n";
            }
        }
        return text;
    }

    bool write (const juce::File& folder, const juce::String& name)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return folder.getChildFile (name + ".bin").replaceWithData (block.getData(), block.getSize())
               && folder.getChildFile (name + ".notes").replaceWithText (notes());
    }

    CtvrJCantorelAudioProcessor processor;
};

bool writeTriggerProject (const juce::File& folder, const juce::String& name, int snapshots)
{
    Project project (44100.0);
    auto& mixers = project.processor.getMixerManager();
    auto& snapshotManager = project.processor.getSnapshotManager();
    for (int s = 1; s <= snapshots; ++s)
    {
        auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        mixer->ensureTrack (3);
        mixer->addSourceToTrack (melodyVoice(), s % 4, false, true);
        mixers.addMixer (mixer);
        snapshotManager.addSnapshot();
        snapshotManager.setMidiNoteForSnapshot (s, 59 + s);
    }
    snapshotManager.selectSnapshot (0);
    mixers.setCurrentMixer (0, false);
    project.processor.setMidiTriggerMode (1);
    return project.write (folder, name);
}

bool writeMelodyProject (const juce::File& folder, const juce::String& name, double offsetSeconds)
{
    Project project (96000.0);
    auto* melody = melodyVoice();
    melody->setPlaybackOffset (offsetSeconds);
    project.arrangement().addSourceToTrack (melody, 0, false, true);
    return project.write (folder, name);
}

bool writeHarmonizedProject (const juce::File& folder, const juce::String& name)
{
    Project project (44100.0);
    auto& manager = project.processor.getHarmonizationManager();
    auto& arrangement = project.arrangement();

    auto* melody = melodyVoice();
    arrangement.addSourceToTrack (melody, 0, false, true);
    auto* controller = new CtvrJHarmonizerQuorvaneCtrl();
    manager.addMainController (controller);
    controller->setMelodySource (melody, true);
    melody->setHarmonizationManager (&manager);

    auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
    controller->addSubController (sub);
    for (int track = 1; track <= 3; ++track)
    {
        auto* clone = dynamic_cast<CtvrJHarmonizerMIDISource*> (melody->clone());
        if (clone == nullptr)
            return false;
        arrangement.addSourceToTrack (clone, track, true, true);
        sub->addVoice (clone);
    }
    sub->setInt (9, 3);
    sub->harmonize();
    testsupport::drainPostedMessages();
    return project.write (folder, name);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: host_scenario_states FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const bool written = writeTriggerProject (folder, "trigger-many", 4) && writeTriggerProject (folder, "trigger-few", 2)
                         && writeMelodyProject (folder, "melody-96k-at-0", 0.0)
                         && writeMelodyProject (folder, "melody-96k-at-10h", 36000.0)
                         && writeHarmonizedProject (folder, "harmonized");
    return written ? 0 : 1;
}
