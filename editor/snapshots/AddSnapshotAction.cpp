/*
 * Builds a snapshot in three steps. The constructor makes a four-track mixer and cuts the
 * clipboard's copies loose from their harmonizer controllers. It then pastes them into the mixer
 * at time 0. perform hands the mixer to the mixer manager and adds a snapshot. undo removes that
 * snapshot, restores the earlier selection and takes the mixer back. ownsMixer records which side
 * deletes the mixer.
 */
#include "editor/snapshots/AddSnapshotAction.h"

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJSnapshotManager.h"
#include "resources/VoiceColours.h"

juce::Colour AddSnapshotAction::mixerColour()
{
    return juce::Colour ((juce::uint8) 158, (juce::uint8) 209, (juce::uint8) 165);
}

AddSnapshotAction::AddSnapshotAction (CtvrJSnapshotManager* sm, CtvrJAudioClipboard* cb, CtvrJMixerManager* mm,
                                      CtvrJHarmonizationManager* hm)
    : snapshotManager (sm), clipboard (cb), mixerManager (mm)
{
    mixer = new CtvrJPositionableMixerAudioSource (mixerColour());
    mixer->setTimeEditable (false);
    mixer->setMultiTrackOutputEnabled (true);
    // Creates tracks up to the last index, so tracks 0 to 3 exist before the loop colours each
    // one.
    mixer->ensureTrack (numTracks - 1);
    mixer->setTrackActive (0, true);
    for (int t = 0; t < numTracks; ++t)
        mixer->setTrackColour (t, voiceColourOf (t));

    if (clipboard != nullptr)
    {
        // A snapshot plays what it holds as it is: its copies answer to no controller.
        copiedSources.reset (clipboard->getCopiedSources());
        for (auto* copy : *copiedSources)
            unbindFromControllers (copy, hm);

        // The unbound copies go back to the clipboard before pasteAt places them into the new
        // mixer at time 0.
        clipboard->setCopiedSources (*copiedSources);
        clipboard->pasteAt (0.0, -1, mixer);
    }

    if (snapshotManager != nullptr)
        selectedBefore = snapshotManager->getSelectedSnapshotIndex();
}

AddSnapshotAction::~AddSnapshotAction()
{
    // Undone, the mixer is ours, and so are the voices pasted into it: the clipboard forgets
    // them as they go.
    if (ownsMixer)
        delete mixer;
}

void AddSnapshotAction::unbindFromControllers (CtvrJMovableStretchableAudioFormatReaderSource* copy,
                                               CtvrJHarmonizationManager* harmonizationManager)
{
    auto* voice = dynamic_cast<CtvrJHarmonizerBaseObj*> (copy);
    if (voice == nullptr)
        return;

    if (auto* controller = voice->getMainController())
    {
        controller->removeAllSubControllers (false);
        // A controller registered with the harmonization manager is removed through it. Any other
        // controller is deleted here.
        if (harmonizationManager != nullptr && harmonizationManager->indexOfMainController (controller) >= 0)
            harmonizationManager->removeMainController (controller, true);
        else
            delete controller;
        // Cleared so the voice keeps no pointer to a controller that was just removed.
        voice->setMainController (nullptr);
    }

    if (auto* sub = voice->getSubController())
    {
        sub->removeVoice (voice);
        voice->setSubController (nullptr);
    }
}

bool AddSnapshotAction::perform()
{
    if (mixerManager != nullptr)
        mixerManager->addMixer (mixer);
    // With no mixer manager, nobody else holds the mixer, so the action keeps it and deletes it in
    // its destructor.
    ownsMixer = mixerManager == nullptr;

    if (snapshotManager != nullptr)
        snapshotManager->addSnapshot();
    return true;
}

bool AddSnapshotAction::undo()
{
    if (snapshotManager != nullptr)
    {
        // Removes the last snapshot, which relies on perform's addSnapshot having appended it
        // after the others.
        snapshotManager->removeSnapshot (snapshotManager->getNumSnapshots() - 1);
        snapshotManager->selectSnapshot (selectedBefore);
    }

    if (mixerManager != nullptr)
    {
        const int index = mixerManager->indexOfMixer (mixer);
        if (index >= 0)
            mixerManager->removeMixer (index, false);
    }
    // Whether or not the manager still listed it, the mixer is the action's again, so it is
    // deleted if the action is dropped while undone.
    ownsMixer = true;
    return true;
}
