/*
 * Drives the pads' meters from a timer: each tick reads both channels of every track from the
 * current mixer, maps them through levelToPosition, pushes them to the pad of the same index, then
 * picks the next interval. Construction only registers for transport changes; polling begins with
 * start().
 */
#include "editor/MixerMeterUpdateTimer.h"

#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <cmath>

MixerMeterUpdateTimer::MixerMeterUpdateTimer (const juce::OwnedArray<CtvrJCantorelStereoMixer>& padsToFeed,
                                              CtvrJMixerManager& manager, CtvrJLoopableTransportSource& transportToWatch)
    : pads (padsToFeed), mixerManager (manager), transport (transportToWatch)
{
    // The pads array and the transport are held by reference and must outlive this timer, which
    // unregisters in its destructor.
    transport.addChangeListener (this);
}

MixerMeterUpdateTimer::~MixerMeterUpdateTimer()
{
    transport.removeChangeListener (this);
    stopTimer();
}

void MixerMeterUpdateTimer::start()
{
    startTimer (activeIntervalMs);
}

void MixerMeterUpdateTimer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only a running timer on the resting interval is sped up; a timer that is not running is left
    // alone.
    if (isTimerRunning() && getTimerInterval() != activeIntervalMs && transport.isPlaying())
        start();
}

float MixerMeterUpdateTimer::levelToPosition (float level)
{
    double dB = level > 0.0f ? 20.0 * std::log10 ((double) level) : -40.0;
    if (std::isnan (dB))
        dB = -40.0;
    // A level of 0.1 gives -20 dB; anything below 0.01 (-40 dB) is clamped to -40, and anything
    // above +2 dB is clamped to +2.
    dB = juce::jlimit (-40.0, 2.0, dB);
    static const CtvrJCantorelVolumeSettings::GainMixerNormalizer normalizer;
    return normalizer.toNormalized (dB, -40.0, 2.0);
}

void MixerMeterUpdateTimer::timerCallback()
{
    auto* mixer = mixerManager.getCurrentMixer();
    const bool playing = transport.isPlaying();
    for (int i = 0; i < pads.size(); ++i)
    {
        float left = 0.0f, right = 0.0f;
        if (playing && mixer != nullptr)
        {
            // Pad i takes track i's channels 0 and 1 as its left and right levels.
            left = levelToPosition (mixer->getTrackLevel (i, 0));
            right = levelToPosition (mixer->getTrackLevel (i, 1));
        }
        pads.getUnchecked (i)->setLevels (left, right);
    }

    // Stopped, with every meter down to what a pad no longer redraws: nothing moves until
    // playback starts.
    bool resting = ! playing;
    for (auto* pad : pads)
        resting = resting && pad->getLeftLevel() <= 0.01f && pad->getRightLevel() <= 0.01f;
    const int interval = resting ? restingIntervalMs : activeIntervalMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
}
