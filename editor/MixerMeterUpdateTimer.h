// Polls the current mixer's track levels every 50 ms while the transport plays and hands them to
// the Mixer tab's pads on the fader scale; while stopped it hands them zeros, so the meters fall.
// Once they have fallen with the transport stopped, it only looks every 250 ms whether playback
// has started (the transport's change message wakes it at once).
#pragma once

#include "editor/CtvrJCantorelStereoMixer.h"
#include "engine/CtvrJCantorelVolumeSettings.h"

class CtvrJMixerManager;
class CtvrJLoopableTransportSource;

class MixerMeterUpdateTimer : public juce::Timer,
                              private juce::ChangeListener
{
public:
    static constexpr int activeIntervalMs = 50;
    static constexpr int restingIntervalMs = 250;

    MixerMeterUpdateTimer (const juce::OwnedArray<CtvrJCantorelStereoMixer>& pads, CtvrJMixerManager& mixerManager,
                           CtvrJLoopableTransportSource& transport);
    ~MixerMeterUpdateTimer() override;

    // Starts polling at the active rate.
    void start();

    void timerCallback() override;

    // A linear level on the fader scale: -40 .. +2 dB mapped to 0 .. 1 (power 4); 0 for silence
    // and for what is not a number.
    static float levelToPosition (float level);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    const juce::OwnedArray<CtvrJCantorelStereoMixer>& pads;
    CtvrJMixerManager& mixerManager;
    CtvrJLoopableTransportSource& transport;

    JUCE_DECLARE_NON_COPYABLE (MixerMeterUpdateTimer)
};
