// One voice track's mixer controls: "gain" (linear factor, saved), its decibel view "gainDb"
// (what the host and the faders see, not saved), "pan", "solo" and "mute". Also the listener
// that carries them into the track of the current mixer, and the fader scale shared by the
// mixer's faders, pads and meters.
#pragma once

#include "controllablelib/handle/ParameterHandles.h"
#include "controllablelib/lib/AutomationNormalizers.h"
#include "controllablelib/lib/BasicControllable.h"
#include "controllablelib/lib/ShortcutValues.h"

#include <juce_events/juce_events.h>

#include <memory>

class CtvrJMixerManager;
class CtvrJSoloMuteMirror;

class CtvrJCantorelVolumeSettings : public tvrControllableLib::BasicControllable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CtvrJCantorelVolumeSettings>;

    CtvrJCantorelVolumeSettings();
    ~CtvrJCantorelVolumeSettings() override;

    tvrControllableAPI::ParameterDef::Ptr getGainParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getGainDbParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getPanParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getSoloParameter() const;
    tvrControllableAPI::ParameterDef::Ptr getMuteParameter() const;

    // The fader scale over "gainDb": ((value - min) / (max - min))^4.
    class GainMixerNormalizer : public tvrControllableLib::PowerFunctionNormalizer
    {
    public:
        GainMixerNormalizer() : tvrControllableLib::PowerFunctionNormalizer (4.0) {}
    };

    // Carries gain, pan, solo and mute into the track of the current mixer, on every change of
    // these parameters and of the mixer manager (message thread).
    class MixerChangeListener : public tvrControllableAPI::ParameterChangeListener,
                                public juce::ChangeListener
    {
    public:
        MixerChangeListener (int trackIndex, CtvrJMixerManager* mixerManager, Ptr settings, CtvrJSoloMuteMirror* mirror);
        ~MixerChangeListener() override;

        void parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter> parameter) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        // Message thread (or while holding it): the values in force, into the track now.
        void updateTrack();

    private:

        const int track;
        CtvrJMixerManager* const mixerManager;
        Ptr settings;
        CtvrJSoloMuteMirror* const mirror;
        tvrControllableLib::FloatShortcutValue gain, pan;
        tvrControllableLib::BoolShortcutValue solo, mute;

        JUCE_DECLARE_NON_COPYABLE (MixerChangeListener)
    };

private:
    std::unique_ptr<tvrControllableHandle::FloatParamDefHandle> gain, gainDb, pan;
    std::unique_ptr<tvrControllableHandle::BoolParamDefHandle> solo, mute;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelVolumeSettings)
};
