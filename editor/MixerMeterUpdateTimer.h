// Polls the current mixer's track levels every 50 ms while the transport plays and hands them to
// the Mixer tab's pads on the fader scale; while stopped it hands them zeros, so the meters fall.
#pragma once

#include "editor/CtvrJCantorelStereoMixer.h"
#include "engine/CtvrJCantorelVolumeSettings.h"

class CtvrJMixerManager;
class CtvrJLoopableTransportSource;

class MixerMeterUpdateTimer : public juce::Timer
{
public:
    MixerMeterUpdateTimer (const juce::OwnedArray<CtvrJCantorelStereoMixer>& pads, CtvrJMixerManager& mixerManager,
                           CtvrJLoopableTransportSource& transport);
    ~MixerMeterUpdateTimer() override;

    void timerCallback() override;

    // A linear level on the fader scale: -40 .. +2 dB mapped to 0 .. 1 (power 4); 0 for silence
    // and for what is not a number.
    static float levelToPosition (float level);

private:
    const juce::OwnedArray<CtvrJCantorelStereoMixer>& pads;
    CtvrJMixerManager& mixerManager;
    CtvrJLoopableTransportSource& transport;

    JUCE_DECLARE_NON_COPYABLE (MixerMeterUpdateTimer)
};
