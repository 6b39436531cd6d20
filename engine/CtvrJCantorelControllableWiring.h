// The per-voice settings and what keeps them in step with the engine: for each of the four
// voice tracks a volume and a detail settings object, the listeners that carry them into the
// mixer and the voices, the solo and mute mirror, and the "state" serializer through which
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
    // What the editor builds over these settings (its widget bindings). Held here so that it
    // goes before the settings, whoever drops the wiring.
    class Attachment
    {
    public:
        virtual ~Attachment() = default;
    };

    explicit CtvrJCantorelControllableWiring (CtvrJMixerManager* mixerManager);
    ~CtvrJCantorelControllableWiring();

    int getNumTracks() const { return detailSettings.size(); }
    // Null outside 0 .. getNumTracks() - 1.
    CtvrJCantorelVolumeSettings::Ptr getVolumeSettings (int track) const { return volumeSettings[track]; }
    CtvrJCantorelDetailSettings::Ptr getDetailSettings (int track) const { return detailSettings[track]; }
    // The track's detail listener, whose change messages the interface follows; null outside
    // 0 .. getNumTracks() - 1.
    CtvrJCantorelDetailSettings::ChangeListener* getDetailChangeListener (int track) const { return detailChangeListeners[track]; }

    // Replaces the attachment (the previous one is destroyed first); null removes it.
    void setAttachment (std::unique_ptr<Attachment> newAttachment);
    Attachment* getAttachment() const noexcept { return attachment.get(); }

    // A new "state" element with the current values; the caller owns it.
    std::unique_ptr<juce::XmlElement> createStateXml();

    // Message thread (or while holding it): the volume settings into the current mixer now.
    // A host's write from its own thread reaches the mixer only when the change queue is
    // delivered; a save in between would otherwise write the old value into the mixer.
    void applyPendingChanges();
    void restoreStateFromXml (const juce::XmlElement& state);

    // Around a project restore: while held the detail settings reach no voice; the release
    // carries them into the restored voices once (see CtvrJCantorelDetailSettings).
    void holdDetailChanges (bool shouldHold);

private:
    CtvrJMixerManager* const mixerManager;
    tvrControllableToolbox::XmlStateSerializer::Ptr serializer;
    juce::ReferenceCountedArray<CtvrJCantorelVolumeSettings> volumeSettings;
    juce::OwnedArray<CtvrJCantorelVolumeSettings::MixerChangeListener> mixerChangeListeners;
    CtvrJSoloMuteMirror soloMuteMirror;
    juce::ReferenceCountedArray<CtvrJCantorelDetailSettings> detailSettings;
    juce::OwnedArray<CtvrJCantorelDetailSettings::ChangeListener> detailChangeListeners;
    std::unique_ptr<Attachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelControllableWiring)
};
