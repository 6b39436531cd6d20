// Owns the mixers: mixer 0 is the arrangement, mixer i belongs to snapshot i. Knows the current
// mixer (the one the transport plays), hands the settings all mixers share to each of them and
// passes any mixer's change on as its own.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

class CtvrJPositionableMixerAudioSource;

class CtvrJMixerManager : public juce::ChangeBroadcaster,
                          public juce::ChangeListener
{
public:
    explicit CtvrJMixerManager (bool ownsMixers);
    ~CtvrJMixerManager() override;

    void addMixer (CtvrJPositionableMixerAudioSource* mixer);
    void insertMixer (int index, CtvrJPositionableMixerAudioSource* mixer);
    void removeMixer (int index, bool deleteMixer);

    // Any thread. An index at or beyond the count changes nothing; a negative one is stored.
    void setCurrentMixer (int index, bool notify);
    CtvrJPositionableMixerAudioSource* getCurrentMixer() const;
    int getCurrentMixerIndex() const noexcept { return current.load(); }

    // The current mixer for an index at or beyond the count; null for a negative one.
    CtvrJPositionableMixerAudioSource* getMixer (int index) const;
    int indexOfMixer (CtvrJPositionableMixerAudioSource* mixer) const;
    int getNumMixers() const;

    float getTargetTuningFreq() const;
    bool isTargetTuningFreqCompensationEnabled() const;
    bool isHostTempoSyncEnabled() const noexcept { return hostTempoSync; }
    float getHostTempo() const noexcept { return hostTempo; }

    void setTargetTuningFreq (float hz);
    void setTargetTuningFreqCompensationEnabled (bool enabled);
    void setHostTempo (float bpm); // also called on the audio thread
    void setHostTempoSyncEnabled (bool enabled);

    // Mixers stay prepared at the host's rate so that switching between them on the audio thread
    // prepares nothing: every mixer now but the one given (already prepared by its caller), and
    // each mixer added later. Message thread.
    void prepareMixers (int samplesPerBlock, double sampleRate, const juce::AudioSource* alreadyPrepared = nullptr);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void shareSettings();

    // The audio thread walks the list (host tempo, current mixer) while the message thread may
    // add or remove mixers; the lock keeps it from reading a list being reallocated.
    juce::CriticalSection listLock;
    juce::Array<CtvrJPositionableMixerAudioSource*> mixers;
    const bool ownsMixers;
    std::atomic<int> current { -1 };
    float targetTuningFreq = 440.0f;
    std::atomic<float> hostTempo { 120.0f };
    bool tuningCompensation = false;
    bool hostTempoSync = false;
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (CtvrJMixerManager)
};
