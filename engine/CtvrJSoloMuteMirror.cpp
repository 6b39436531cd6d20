/*
 * Holds a shortcut to each track's solo and mute parameter values, added in track order after a
 * clear, and updateFromMixer writes the mixer's flag for track i into entry i.
 */
#include "engine/CtvrJSoloMuteMirror.h"

#include "engine/CtvrJPositionableMixerAudioSource.h"

CtvrJSoloMuteMirror::CtvrJSoloMuteMirror() = default;
CtvrJSoloMuteMirror::~CtvrJSoloMuteMirror() = default;

void CtvrJSoloMuteMirror::addVolumeSettings (CtvrJCantorelVolumeSettings& settings)
{
    solos.add (new tvrControllableLib::BoolShortcutValue (settings.getSoloParameter()->getValue()));
    mutes.add (new tvrControllableLib::BoolShortcutValue (settings.getMuteParameter()->getValue()));
}

void CtvrJSoloMuteMirror::clear()
{
    solos.clear();
    mutes.clear();
}

void CtvrJSoloMuteMirror::updateFromMixer (CtvrJPositionableMixerAudioSource& mixer)
{
    // A change is sent only when write reports that the stored value changed, so an unchanged flag
    // tells no one; a value without a storage parameter is written silently.
    auto mirror = [] (tvrControllableLib::BoolShortcutValue& value, bool flag) {
        // Straight into the stored value, past the setter: the mixer is already in this state.
        if (value.write (flag))
            if (auto* parameter = value.getStorageParameter())
                parameter->sendChange (true);
    };

    for (int i = 0; i < solos.size(); ++i)
        mirror (*solos[i], mixer.isTrackSoloed (i));
    for (int i = 0; i < mutes.size(); ++i)
        mirror (*mutes[i], mixer.isTrackMuted (i));
}
