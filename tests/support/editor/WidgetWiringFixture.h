// A real processor with the Mixer and Voice Control tabs bound to its settings, the way the
// main interface component holds them: tabs of 980 x 201, a counter of the detail change
// messages that reach the interface, and a harmonized region on the processor's harmonization
// manager whose number of voices used sets the voice count.
#pragma once

#include "editor/CtvrJCantorelDetailSettingsTab.h"
#include "editor/CtvrJCantorelVolumeSettingsTab.h"
#include "editor/CtvrJCantorelWidgetWiring.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelControllableWiring.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/RecordingHarmonyControllers.h"
#include "support/engine/TestHarmonyVoice.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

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

// Records the voice count the manager's listeners read at its last change message.
struct VoiceCountSeen : public juce::ChangeListener
{
    explicit VoiceCountSeen (CtvrJHarmonizationManager& m) : manager (m) { manager.addChangeListener (this); }
    ~VoiceCountSeen() override { manager.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { count = manager.getMaxNumOfVoices(); }

    CtvrJHarmonizationManager& manager;
    int count = -1;
};

// Members in the order the program builds them: the tabs outlive the processor, whose wiring
// takes the bindings down first. The harmony voice outlives the processor too: the manager's
// controllers detach it when they go.
struct WidgetWiringFixture
{
    WidgetWiringFixture() : harmonyVoice (std::make_unique<TestHarmonyVoice> (analysis, 1.0)),
                            processor (std::make_unique<CtvrJCantorelAudioProcessor>())
    {
        // One melody's controller with one region over a voice that spans [0, 1) s, on no track:
        // its count is what the manager reports. Adding them sends nothing yet.
        controller = new RecordingHarmonyMainController();
        processor->getHarmonizationManager().addMainController (controller);
        region = new RecordingSubController();
        region->setNumVoicesUsed (1);
        controller->addSubController (region);
        region->addVoice (harmonyVoice.get());

        auto bindings = std::make_unique<CtvrJCantorelWidgetWiring> (processor->getWiring(), tabs, processor->getMixerManager(),
                                                                     processor->getHarmonizationManager(), processor->getTransport());
        widgets = bindings.get();
        processor->getWiring().setAttachment (std::move (bindings));
    }

    CtvrJCantorelStereoMixer& pad (int i) { return *tabs.mixerTab.getStereoMixers()[i]; }
    CtvrJCantorelStereoMixer::SliderOverlay& faders (int i) { return *tabs.mixerTab.getSliderOverlays()[i]; }
    CtvrJCantorelDetailSettingsTab::CVoiceContainer& column (int i) { return *tabs.voiceControlTab.getVoiceContainers()[i]; }
    CtvrJPositionableMixerAudioSource& mixer() { return *processor->getMixerManager().getCurrentMixer(); }
    CtvrJCantorelVolumeSettings::Ptr volume (int i) { return processor->getWiring().getVolumeSettings (i); }
    CtvrJCantorelDetailSettings::Ptr detail (int i) { return processor->getWiring().getDetailSettings (i); }

    // The region uses n voices; returns once the manager has broadcast the new count, that is,
    // once the widgets have heard it. The region's change reaches the manager through its
    // controller, as an edit of the harmony settings would.
    void setVoiceCount (int n)
    {
        VoiceCountSeen seen (processor->getHarmonizationManager());
        region->setNumVoicesUsed (n);
        region->sendChangeMessage();
        if (! runMessageLoopUntil ([&] { return seen.count == juce::jmax (1, n); }, 10000))
            ADD_FAILURE() << "the manager never announced " << n << " voices";
    }

    FakeVoiceAnalysis analysis;
    std::unique_ptr<TestHarmonyVoice> harmonyVoice;
    TestTabs tabs;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor;
    RecordingHarmonyMainController* controller = nullptr; // the manager's
    RecordingSubController* region = nullptr;            // the controller's
    CtvrJCantorelWidgetWiring* widgets = nullptr;
};

} // namespace testsupport
