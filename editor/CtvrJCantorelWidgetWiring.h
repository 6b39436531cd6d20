// The widget half of the per-voice settings: binds the Mixer and Voice Control tabs to the engine
// wiring's volume and detail settings, moves the pads' handles and the gain faders with the
// parameters and writes their gestures back through the host automation handles, follows the
// active track and the number of voices in use, and keeps the level meters running.
//
// Built over an engine wiring whose settings already hold their values (default mix or restored
// state): every widget shows the values in force when it is bound. Hand it to the engine wiring
// (setAttachment), which destroys it before the settings. The voices in use are the processor's
// harmonization manager's count, read whenever the manager broadcasts a change.
#pragma once

#include "controllablelib/toolbox/ControllableComponentConnector.h"
#include "editor/CtvrJCantorelDetailSettingsTab.h"
#include "editor/CtvrJCantorelVolumeSettingsTab.h"
#include "editor/CtvrJCantorelWidgetHost.h"
#include "editor/MixerMeterUpdateTimer.h"
#include "engine/CtvrJCantorelControllableWiring.h"

#include <memory>

class CtvrJHarmonizationManager;
class CtvrJMixerManager;
class CtvrJLoopableTransportSource;

class CtvrJCantorelWidgetWiring : public CtvrJCantorelControllableWiring::Attachment
{
public:
    // Moves a pad's handle with "gainDb" and "pan", and writes the pad's drags into them.
    class NupsiChangeListener : public tvrControllableAPI::ParameterChangeListener,
                                public CtvrJCantorelStereoMixer::VolumeChangeListener
    {
    public:
        NupsiChangeListener (CtvrJCantorelVolumeSettings::Ptr settings, CtvrJCantorelStereoMixer* pad, int trackIndex,
                             CtvrJMixerManager* mixerManager);
        ~NupsiChangeListener() override;

        void parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter>) override;
        void nupsiDragStarted() override;
        void nupsiMoved() override;
        void nupsiDragEnded() override;

    private:
        CtvrJCantorelStereoMixer* const pad;
        tvrControllableAPI::ParameterDef::Ptr gainDb, pan, solo, mute;
        const int track;
        CtvrJMixerManager* const mixerManager;
        tvrControllableLib::LinearAutomationNormalizer panNormalizer { 0.0f };
        CtvrJCantorelVolumeSettings::GainMixerNormalizer gainNormalizer;

        JUCE_DECLARE_NON_COPYABLE (NupsiChangeListener)
    };

    // Runs a Mixer-tab gain fader on the fader scale of "gainDb"; a control-click resets 0 dB.
    class GainSliderListener : public juce::Slider::Listener,
                               public tvrControllableAPI::ParameterChangeListener,
                               public juce::MouseListener
    {
    public:
        GainSliderListener (tvrControllableAPI::ParameterDef::Ptr gainDb, juce::Slider* slider, int trackIndex,
                            CtvrJMixerManager* mixerManager);
        ~GainSliderListener() override;

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void parameterChanged (juce::ReferenceCountedObjectPtr<tvrControllableAPI::Parameter>) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        tvrControllableAPI::ParameterDef::Ptr gainDb;
        juce::Slider* const slider;
        const int track;
        CtvrJMixerManager* const mixerManager;
        CtvrJCantorelVolumeSettings::GainMixerNormalizer gainNormalizer;

        JUCE_DECLARE_NON_COPYABLE (GainSliderListener)
    };

    // Makes its track the active one when the mouse enters its pad or column; shades a column
    // by whether it is enabled and active.
    class TrackActivationListener : public juce::MouseListener, public juce::ChangeListener
    {
    public:
        // Exactly one of container and pad is set.
        TrackActivationListener (int trackIndex, CtvrJMixerManager* mixerManager,
                                 CtvrJCantorelDetailSettingsTab::CVoiceContainer* container,
                                 CtvrJCantorelStereoMixer* pad, CtvrJHarmonizationManager* harmonizationManager);
        ~TrackActivationListener() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        juce::Component* watched() const noexcept;

        const int track;
        CtvrJMixerManager* const mixerManager;
        CtvrJCantorelDetailSettingsTab::CVoiceContainer* const container;
        CtvrJCantorelStereoMixer* const pad;
        CtvrJHarmonizationManager* const harmonizationManager;

        JUCE_DECLARE_NON_COPYABLE (TrackActivationListener)
    };

    // Enables the pads or columns of the voices in use (voice 0 always).
    class TrackCountChangeListener : public juce::ChangeListener
    {
    public:
        TrackCountChangeListener (CtvrJHarmonizationManager* harmonizationManager, CtvrJCantorelVolumeSettingsTab* mixerTab,
                                  CtvrJCantorelDetailSettingsTab* voiceControlTab);
        ~TrackCountChangeListener() override;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        CtvrJHarmonizationManager* const harmonizationManager;
        CtvrJCantorelVolumeSettingsTab* const mixerTab;
        CtvrJCantorelDetailSettingsTab* const voiceControlTab;
        int lastVoiceCount = -1;

        JUCE_DECLARE_NON_COPYABLE (TrackCountChangeListener)
    };

    CtvrJCantorelWidgetWiring (CtvrJCantorelControllableWiring& engineWiring, CtvrJCantorelWidgetHost& ui,
                               CtvrJMixerManager& mixerManager, CtvrJHarmonizationManager& harmonizationManager,
                               CtvrJLoopableTransportSource& transport);
    ~CtvrJCantorelWidgetWiring() override;

    MixerMeterUpdateTimer& getMeterTimer() noexcept { return *meterTimer; }
    tvrControllableToolbox::ControllableComponentConnector& getConnector() noexcept { return *connector; }

private:
    tvrControllableToolbox::ControllableComponentConnector::Ptr connector;
    CtvrJCantorelControllableWiring& engineWiring;
    CtvrJCantorelWidgetHost& ui;
    CtvrJMixerManager& mixerManager;
    CtvrJHarmonizationManager& harmonizationManager;
    juce::ChangeListener* detailChangeListener = nullptr;
    juce::OwnedArray<NupsiChangeListener> padListeners;
    juce::OwnedArray<GainSliderListener> gainSliderListeners;
    std::unique_ptr<TrackCountChangeListener> mixerTabCountListener;
    juce::OwnedArray<TrackActivationListener> trackActivationListeners;
    std::unique_ptr<TrackCountChangeListener> voiceControlTabCountListener;
    std::unique_ptr<MixerMeterUpdateTimer> meterTimer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelWidgetWiring)
};
