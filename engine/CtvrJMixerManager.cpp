/*
 * Keeps the mixer list under a lock shared with the audio thread, while preparing, unregistering
 * and deleting mixers happen outside it. Shared settings are stored here before they are handed
 * out, so insertMixer can give them to mixers added later through shareSettings. The current index
 * is an atomic read that needs no lock, and each mixer's change is rebroadcast synchronously as
 * this object's own.
 */
#include "engine/CtvrJMixerManager.h"

#include "engine/CtvrJPositionableMixerAudioSource.h"

CtvrJMixerManager::CtvrJMixerManager (bool shouldOwnMixers) : ownsMixers (shouldOwnMixers) {}

CtvrJMixerManager::~CtvrJMixerManager()
{
    // The list is swapped out under the lock and emptied outside it, so no mixer is deleted while
    // the lock is held.
    juce::Array<CtvrJPositionableMixerAudioSource*> old;

    {
        const juce::ScopedLock sl (listLock);
        old.swapWith (mixers);
    }

    for (auto* mixer : old)
    {
        mixer->removeChangeListener (this);

        if (ownsMixers)
            delete mixer;
    }
}

void CtvrJMixerManager::addMixer (CtvrJPositionableMixerAudioSource* mixer)
{
    // -1 appends, as juce::Array::insert puts any out-of-range index at the end.
    insertMixer (-1, mixer);
}

void CtvrJMixerManager::insertMixer (int index, CtvrJPositionableMixerAudioSource* mixer)
{
    if (mixer == nullptr)
        return;

    // Before it can be played: never on the audio thread's switch.
    if (preparedSampleRate > 0.0)
        mixer->prepareToPlay (preparedBlockSize, preparedSampleRate);

    {
        const juce::ScopedLock sl (listLock);
        mixers.insert (index, mixer);
    }

    // Every mixer, the new one included, receives the stored tuning and tempo settings again.
    shareSettings();
    mixer->addChangeListener (this);
}

void CtvrJMixerManager::removeMixer (int index, bool deleteMixer)
{
    CtvrJPositionableMixerAudioSource* removed = nullptr;
    int count;

    {
        const juce::ScopedLock sl (listLock);

        if (index >= 0 && index < mixers.size())
            removed = mixers.removeAndReturn (index);

        count = mixers.size();
    }

    if (removed != nullptr)
    {
        removed->removeChangeListener (this);

        if (deleteMixer)
            delete removed;
    }

    // A current index past the new end moves to the last mixer, or to -1 once none are left.
    // Example: three mixers, current 2, removing index 0 leaves count 2 and current 1.
    if (current.load() >= count)
    {
        current = count - 1;
        sendChangeMessage();
    }
}

void CtvrJMixerManager::setCurrentMixer (int index, bool notify)
{
    if (index >= getNumMixers())
        return;

    current = index;

    if (notify)
        sendChangeMessage();
}

CtvrJPositionableMixerAudioSource* CtvrJMixerManager::getCurrentMixer() const
{
    const juce::ScopedLock sl (listLock);
    // An index of -1 (nothing chosen yet) or one left out of range yields null through
    // juce::Array's checked operator[].
    return mixers[current.load()];
}

CtvrJPositionableMixerAudioSource* CtvrJMixerManager::getMixer (int index) const
{
    const juce::ScopedLock sl (listLock);

    if (index < 0)
        return nullptr;

    if (index >= mixers.size())
        return mixers[current.load()];

    return mixers.getUnchecked (index);
}

int CtvrJMixerManager::indexOfMixer (CtvrJPositionableMixerAudioSource* mixer) const
{
    const juce::ScopedLock sl (listLock);
    return mixers.indexOf (mixer);
}

int CtvrJMixerManager::getNumMixers() const
{
    const juce::ScopedLock sl (listLock);
    return mixers.size();
}

float CtvrJMixerManager::getTargetTuningFreq() const
{
    const juce::ScopedLock sl (listLock);
    // With no mixers the stored value is returned, otherwise mixer 0's own.
    return mixers.isEmpty() ? targetTuningFreq : mixers.getUnchecked (0)->getTargetTuningFreq();
}

bool CtvrJMixerManager::isTargetTuningFreqCompensationEnabled() const
{
    const juce::ScopedLock sl (listLock);
    return mixers.isEmpty() ? tuningCompensation : mixers.getUnchecked (0)->isTargetTuningFreqCompensationEnabled();
}

void CtvrJMixerManager::shareSettings()
{
    const juce::ScopedLock sl (listLock);

    for (auto* mixer : mixers)
    {
        mixer->setTargetTuningFreq (targetTuningFreq);
        mixer->setTargetTuningFreqCompensationEnabled (tuningCompensation);
        mixer->setHostTempo (hostTempo.load());
        mixer->setHostTempoSyncEnabled (hostTempoSync);
    }
}

void CtvrJMixerManager::setTargetTuningFreq (float hz)
{
    // Stored first so that shareSettings can hand the value to mixers added later.
    targetTuningFreq = hz;
    const juce::ScopedLock sl (listLock);

    for (auto* mixer : mixers)
        mixer->setTargetTuningFreq (hz);
}

void CtvrJMixerManager::setTargetTuningFreqCompensationEnabled (bool enabled)
{
    tuningCompensation = enabled;
    const juce::ScopedLock sl (listLock);

    for (auto* mixer : mixers)
        mixer->setTargetTuningFreqCompensationEnabled (enabled);
}

void CtvrJMixerManager::setHostTempo (float bpm)
{
    hostTempo = bpm;
    const juce::ScopedLock sl (listLock);

    for (auto* mixer : mixers)
        mixer->setHostTempo (bpm);
}

void CtvrJMixerManager::setHostTempoSyncEnabled (bool enabled)
{
    hostTempoSync = enabled;
    const juce::ScopedLock sl (listLock);

    for (auto* mixer : mixers)
        mixer->setHostTempoSyncEnabled (enabled);
}

void CtvrJMixerManager::prepareMixers (int samplesPerBlock, double sampleRate, const juce::AudioSource* alreadyPrepared)
{
    // Remembered so insertMixer can prepare mixers added after this call at the same rate.
    preparedBlockSize = samplesPerBlock;
    preparedSampleRate = sampleRate;

    juce::Array<CtvrJPositionableMixerAudioSource*> toPrepare;

    {
        const juce::ScopedLock sl (listLock);
        // A copy lets prepareToPlay run outside the lock.
        toPrepare = mixers;
    }

    for (auto* mixer : toPrepare)
        if (mixer != alreadyPrepared)
            mixer->prepareToPlay (samplesPerBlock, sampleRate);
}

void CtvrJMixerManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Synchronous, so this object's listeners hear the change within the same callback.
    sendSynchronousChangeMessage();
}
