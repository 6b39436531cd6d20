/*
 * Records where the source sits and which harmonization it leads when the action is made, so
 * perform and undo both work from these lists. The owning flag decides every step: perform acts
 * only when it is clear, undo only when it is set, and the destructor frees only when it is set.
 * Sources are freed only if this action took them out of the mixer.
 */
#include "views/arrangement/CtvrJTrackObjectDeleteAction.h"

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJTrackDisplay.h"

CtvrJTrackObjectDeleteAction::CtvrJTrackObjectDeleteAction (CtvrJTrackDisplay* displayIn,
                                                            CtvrJPositionableMixerAudioSource* mixerIn,
                                                            juce::PositionableAudioSource* sourceIn)
    : display (displayIn), mixer (mixerIn), source (sourceIn)
{
    if (mixer != nullptr)
    {
        trackIndex = mixer->getTrackOfSource (source);
        // Keeps the last match; positionInMixer stays -1 when the mixer does not list the source.
        for (int i = 0; i < mixer->getNumSources(); ++i)
            if (mixer->getSource (i) == source)
                positionInMixer = i;
    }

    harmonyLink = displayIn != nullptr ? displayIn->getHarmonyLink() : nullptr;
    auto* voice = dynamic_cast<Source*> (source);
    if (harmonyLink != nullptr && voice != nullptr)
    {
        harmonizationManager = harmonyLink->getManager (voice);
        // A voice driven by a sub-controller ends with a manager but no controller, which perform
        // treats as nothing to delete.
        if (harmonizationManager != nullptr)
        {
            mainController = harmonyLink->getOwnMainController (voice);
            if (mainController != nullptr)
                harmonyVoices = harmonyLink->getHarmonyVoices (mainController);
        }
    }
}

// Frees nothing once undone, because the mixer owns the sources again.
CtvrJTrackObjectDeleteAction::~CtvrJTrackObjectDeleteAction()
{
    if (! owning)
        return;

    // The controller first: its sub-controllers still point at the voices.
    if (mainController != nullptr && harmonyLink != nullptr)
        harmonyLink->deleteMainController (mainController);
    // Only voices this action took out; others belong elsewhere.
    for (auto* voice : voicesTaken)
        delete voice;
    if (sourceTaken)
        delete source;
}

bool CtvrJTrackObjectDeleteAction::takeOut (juce::PositionableAudioSource* voice)
{
    // A voice the mixer no longer holds is left alone and not recorded, so it is never freed here.
    if (! CtvrJTrackDisplay::mixerHolds (mixer, voice))
        return false;

    // A pooled copy would otherwise stay the mixer's, be freed by it and be handed out again.
    mixer->releaseFromSplitPool (voice);
    mixer->removeSource (voice, false);
    return true;
}

bool CtvrJTrackObjectDeleteAction::perform()
{
    undone = 0;
    // A second perform without an undo between does nothing, because owning is already set.
    if (mixer == nullptr || owning)
        return true;

    // A harmony voice belongs to its melody's harmonization; it is not deleted on its own.
    if (harmonizationManager != nullptr && mainController == nullptr)
        return true;

    // The controller leaves its manager before its melody and voices leave the mixer.
    if (mainController != nullptr)
        harmonyLink->removeMainController (harmonizationManager, mainController);

    // False when the mixer no longer holds the source; it is then neither freed nor reinserted.
    sourceTaken = takeOut (source);
    voicesTaken.clearQuick();
    for (auto* voice : harmonyVoices)
        if (takeOut (voice))
            voicesTaken.add (voice);

    // Set even when nothing was taken, so the next undo runs.
    owning = true;
    return true;
}

bool CtvrJTrackObjectDeleteAction::undo()
{
    undone = 1;
    // Nothing to put back unless a perform took it.
    if (mixer == nullptr || ! owning)
        return true;

    // Everything goes back owned by the mixer (its enabled flag), so that the mixer frees it.
    if (sourceTaken)
        mixer->insertSource (source, positionInMixer, trackIndex, true);
    if (mainController != nullptr)
        harmonyLink->addMainController (harmonizationManager, mainController);
    for (int i = 0; i < harmonyVoices.size(); ++i)
        if (voicesTaken.contains (harmonyVoices.getUnchecked (i)))
            mixer->addSourceToTrack (harmonyVoices.getUnchecked (i), (i % 3) + 1, false, true);

    owning = false;
    sourceTaken = false;
    voicesTaken.clearQuick();
    return true;
}
