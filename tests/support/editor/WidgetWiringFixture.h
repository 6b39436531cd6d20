// A real processor with the Mixer and Voice Control tabs bound to its settings, the way the
// main interface component holds them: tabs of 980 x 201, a voice count to set, and a counter of
// the detail change messages that reach the interface.
#pragma once

#include "editor/CtvrJCantorelDetailSettingsTab.h"
#include "editor/CtvrJCantorelVolumeSettingsTab.h"
#include "editor/CtvrJCantorelWidgetWiring.h"
#include "editor/CtvrJVoiceCountStandIn.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/juce/MessageLoop.h"

#include <atomic>
#include <memory>

namespace testsupport
{

struct TestTabs : public CtvrJCantorelWidgetHost, public juce::ChangeListener
{
    TestTabs()
    {
        mixerTab.setBounds (0, 0, 980, 201);
        voiceControlTab.setBounds (0, 0, 980, 201);
    }

    CtvrJCantorelVolumeSettingsTab& getVolumeSettingsTab() override { return mixerTab; }
    CtvrJCantorelDetailSettingsTab& getDetailSettingsTab() override { return voiceControlTab; }
    juce::ChangeListener* getDetailChangeListener() override { return this; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++detailChanges; }

    CtvrJCantorelVolumeSettingsTab mixerTab;
    CtvrJCantorelDetailSettingsTab voiceControlTab;
    int detailChanges = 0;
};

// Members in the order the program builds them: the tabs outlive the processor, whose wiring
// takes the bindings down first.
struct WidgetWiringFixture
{
    WidgetWiringFixture() : processor (std::make_unique<CtvrJCantorelAudioProcessor>())
    {
        auto bindings = std::make_unique<CtvrJCantorelWidgetWiring> (processor->getWiring(), tabs, processor->getMixerManager(),
                                                                     voiceCount, processor->getTransport());
        widgets = bindings.get();
        processor->getWiring().setAttachment (std::move (bindings));
    }

    CtvrJCantorelStereoMixer& pad (int i) { return *tabs.mixerTab.getStereoMixers()[i]; }
    CtvrJCantorelStereoMixer::SliderOverlay& faders (int i) { return *tabs.mixerTab.getSliderOverlays()[i]; }
    CtvrJCantorelDetailSettingsTab::CVoiceContainer& column (int i) { return *tabs.voiceControlTab.getVoiceContainers()[i]; }
    CtvrJPositionableMixerAudioSource& mixer() { return *processor->getMixerManager().getCurrentMixer(); }
    CtvrJCantorelVolumeSettings::Ptr volume (int i) { return processor->getWiring().getVolumeSettings (i); }
    CtvrJCantorelDetailSettings::Ptr detail (int i) { return processor->getWiring().getDetailSettings (i); }

    // Sets the voice count and waits for its broadcast.
    void setVoiceCount (int n)
    {
        voiceCount.setMaxNumOfVoices (n);
        drainPostedMessages();
    }

    TestTabs tabs;
    CtvrJVoiceCountStandIn voiceCount;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    CtvrJCantorelWidgetWiring* widgets = nullptr;
};

} // namespace testsupport
