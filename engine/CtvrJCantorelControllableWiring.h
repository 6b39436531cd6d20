// The per-voice settings and what keeps them in step with the engine: for each of the four
// voice tracks a volume and a detail settings object, the listeners that carry the volume
// settings into the mixer, the solo and mute mirror, and the "state" serializer through which
// the plug-in state saves and restores all eight. The editor binds its widgets to the same
// settings objects when it joins.
#pragma once

#include "controllablelib/toolbox/XmlStateSerializer.h"
#include "engine/CtvrJCantorelDetailSettings.h"
#include "engine/CtvrJCantorelVolumeSettings.h"
#include "engine/CtvrJSoloMuteMirror.h"

#include <memory>

class CtvrJMixerManager;

class CtvrJCantorelControllableWiring
{
public:
    explicit CtvrJCantorelControllableWiring (CtvrJMixerManager* mixerManager);
    ~CtvrJCantorelControllableWiring();

    int getNumTracks() const { return detailSettings.size(); }
    // Null outside 0 .. getNumTracks() - 1.
    CtvrJCantorelVolumeSettings::Ptr getVolumeSettings (int track) const { return volumeSettings[track]; }
    CtvrJCantorelDetailSettings::Ptr getDetailSettings (int track) const { return detailSettings[track]; }

    // A new "state" element with the current values; the caller owns it.
    std::unique_ptr<juce::XmlElement> createStateXml();

    // Message thread (or while holding it): the volume settings into the current mixer now.
    // A host's write from its own thread reaches the mixer only when the change queue is
    // delivered; a save in between would otherwise write the old value into the mixer.
    void applyPendingChanges();
    void restoreStateFromXml (const juce::XmlElement& state);

private:
    CtvrJMixerManager* const mixerManager;
    tvrControllableToolbox::XmlStateSerializer::Ptr serializer;
    juce::ReferenceCountedArray<CtvrJCantorelVolumeSettings> volumeSettings;
    juce::OwnedArray<CtvrJCantorelVolumeSettings::MixerChangeListener> mixerChangeListeners;
    CtvrJSoloMuteMirror soloMuteMirror;
    juce::ReferenceCountedArray<CtvrJCantorelDetailSettings> detailSettings;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelControllableWiring)
};
