// Copies the mixer's solo and mute flags of every track back into the tracks' "solo" and "mute"
// parameters (solo is exclusive in the mixer, so soloing one track clears the others), telling
// only their message-thread listeners.
#pragma once

#include "engine/CtvrJCantorelVolumeSettings.h"

class CtvrJPositionableMixerAudioSource;

class CtvrJSoloMuteMirror
{
public:
    CtvrJSoloMuteMirror();
    ~CtvrJSoloMuteMirror();

    // The next track's settings.
    void addVolumeSettings (CtvrJCantorelVolumeSettings& settings);
    void updateFromMixer (CtvrJPositionableMixerAudioSource& mixer);
    void clear();

private:
    juce::OwnedArray<tvrControllableLib::BoolShortcutValue> solos, mutes;

    JUCE_DECLARE_NON_COPYABLE (CtvrJSoloMuteMirror)
};
