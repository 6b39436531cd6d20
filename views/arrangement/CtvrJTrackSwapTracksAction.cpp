/*
 * Keeps two track indices and a mixer. Perform swaps the tracks and undo swaps them with the
 * arguments in reverse order. A null mixer makes both steps do nothing.
 */
#include "views/arrangement/CtvrJTrackSwapTracksAction.h"

#include "engine/CtvrJPositionableMixerAudioSource.h"

CtvrJTrackSwapTracksAction::CtvrJTrackSwapTracksAction (int a, int b, CtvrJPositionableMixerAudioSource* mixerIn)
    : trackA (a), trackB (b), mixer (mixerIn)
{
}

bool CtvrJTrackSwapTracksAction::perform()
{
    if (mixer != nullptr)
        mixer->swapTracks (trackA, trackB);
    return true;
}

bool CtvrJTrackSwapTracksAction::undo()
{
    if (mixer != nullptr)
        mixer->swapTracks (trackB, trackA);
    return true;
}
