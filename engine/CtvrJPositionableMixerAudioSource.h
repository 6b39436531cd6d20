// One mixer: voices placed on numbered tracks, per-track volume, pan, mute, solo, visibility,
// activation, colour and name, and level meters, rendered as one positionable source. Besides the
// stereo mix each track's signal, before volume and pan, can go to its own output channel pair.
#pragma once

#include "engine/CtvrJRelaxedAtomic.h"
#include "engine/CtvrJXMLProperties.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

class CtvrJMidiListener;
class CtvrJMovableStretchableAudioFormatReaderSource;

class CtvrJPositionableMixerAudioSource : public juce::PositionableAudioSource,
                                          public juce::ChangeBroadcaster,
                                          public juce::ChangeListener,
                                          public CtvrJXMLProperties
{
public:
    // The most tracks a "Mixer" element can make.
    static constexpr int maxTracks = 256;

    explicit CtvrJPositionableMixerAudioSource (juce::Colour defaultTrackColour);
    ~CtvrJPositionableMixerAudioSource() override;

    // Audio source
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    // The arrangement has no end of its own: this many samples, as far as a double counts
    // samples exactly (centuries at any rate), so a session hours long still plays.
    static constexpr juce::int64 endlessLength = (juce::int64) 1 << 53;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping (bool) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Voices
    void addSourceToTrack (juce::PositionableAudioSource* voice, int track, bool trim, bool owned);
    void addSource (juce::PositionableAudioSource* voice, bool owned);
    void insertSource (juce::PositionableAudioSource* voice, int listPosition, int track, bool owned);
    void removeSource (juce::PositionableAudioSource* voice, bool deleteVoice);
    void removeAllSources();
    void moveSourceToTrack (juce::PositionableAudioSource* voice, int track);
    int getTrackOfSource (juce::PositionableAudioSource* voice) const;
    CtvrJMovableStretchableAudioFormatReaderSource* getSourceAtTime (double seconds, int track) const;
    juce::int64 getTrackLength (int track) const;
    int getNumSources() const;
    juce::PositionableAudioSource* getSource (int index) const;
    juce::PositionableAudioSource* getMostRecentSource() const noexcept { return mostRecentSource; }

    // Copies made to continue a voice that an overlapping add cut in two belong to the mixer's
    // split pool: removeSource never deletes them, the mixer frees them with itself and may reuse
    // an idle one for the next such cut. Releasing one makes it an ordinary voice, owned by the mixer
    // while the mixer holds it and by the caller once removed; false when the voice is not pooled.
    bool isInSplitPool (juce::PositionableAudioSource* voice) const;
    bool releaseFromSplitPool (juce::PositionableAudioSource* voice);

    // Tracks
    void addTrack();
    void ensureTrack (int index);
    void removeTrack (int track);
    void swapTracks (int a, int b);
    int getNumTracks() const;
    int getActiveTrack() const noexcept { return activeTrack; }

    void setTrackActive (int track, bool active);
    void setTrackSoloed (int track, bool soloed);
    void setTrackMuted (int track, bool muted);
    void setTrackVisible (int track, bool visible);
    void setTrackVolume (int track, float volume);
    void setTrackPan (int track, float pan);
    void setTrackColour (int track, juce::Colour colour);
    void setTrackName (int track, const juce::String& name);

    bool isTrackActive (int track) const;
    bool isTrackVisible (int track) const;
    bool isTrackMuted (int track) const;
    bool isTrackSoloed (int track) const;
    float getTrackVolume (int track) const;
    float getTrackPan (int track) const;
    int getTrackState (int track) const;
    juce::Colour getTrackColour (int track) const;
    juce::String getTrackName (int track) const;
    bool isAnyTrackSoloed() const noexcept { return anySolo.load() != 0; }

    // Channel 0 or 1 of the last block; -1 gives the larger of the two.
    float getTrackLevel (int track, int channel) const;

    void setMultiTrackOutputEnabled (bool enabled) { multiTrackOutput = enabled ? 1 : 0; }
    bool isMultiTrackOutputEnabled() const noexcept { return multiTrackOutput != 0; }
    void setShowOnlyActive (bool shouldShowOnlyActive) { showOnlyActive = shouldShowOnlyActive; }
    bool getShowOnlyActive() const noexcept { return showOnlyActive; }
    void setSoloFollowsActivation (bool follows) { soloFollowsActivation = follows; }
    bool getSoloFollowsActivation() const noexcept { return soloFollowsActivation; }
    void setTimeEditable (bool editable) { timeEditable = editable ? 1 : 0; }
    bool isTimeEditable() const noexcept { return timeEditable != 0; }

    // Not owned; handed to every voice that broadcasts MIDI when it is added.
    void setMidiListener (CtvrJMidiListener* listener) noexcept { midiListener = listener; }
    CtvrJMidiListener* getMidiListener() const noexcept { return midiListener; }

    juce::Colour getDefaultColour() const noexcept { return defaultColour; }

    // Settings the voices share
    void setTargetTuningFreq (float hz);
    float getTargetTuningFreq() const noexcept { return targetTuningFreq; }
    void setTargetTuningFreqCompensationEnabled (bool enabled);
    bool isTargetTuningFreqCompensationEnabled() const noexcept { return tuningCompensation; }
    void setHostTempo (float bpm);
    float getHostTempo() const noexcept { return hostTempo; }
    void setHostTempoSyncEnabled (bool enabled);
    bool isHostTempoSyncEnabled() const noexcept { return tempoSync; }
    void pushSettingsToSources();

    double getSampleRate() const noexcept { return sampleRate.load(); }
    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    void attachVoice (juce::PositionableAudioSource* voice, int track);
    // Prepares a voice that is not listed yet at the rate in force; returns the count of
    // preparations that rate came from, which the listing compares under the lock.
    int prepareVoice (juce::PositionableAudioSource* voice);
    void appendTrack (const juce::String& name, int active);
    void resolveOverlaps (CtvrJMovableStretchableAudioFormatReaderSource* newVoice, int track);
    CtvrJMovableStretchableAudioFormatReaderSource* takeSplitCopy (CtvrJMovableStretchableAudioFormatReaderSource* original);
    void detachVoice (juce::PositionableAudioSource* voice);

    // Stores at an index inside the list, appends under the lock at or past its end.
    template <class ListType, class ValueType>
    void storeTrackValue (ListType& list, int track, const ValueType& value);

    juce::Array<juce::PositionableAudioSource*> sources;
    juce::Array<int> sourceTracks;
    juce::Array<bool> sourceOwned;

    // The controls and meters the render reads or writes while the message thread writes or
    // reads them; the lists themselves change only under the lock.
    juce::Array<CtvrJRelaxedAtomic<float>> volumes;
    juce::Array<CtvrJRelaxedAtomic<float>> pans;
    juce::Array<int> states;
    juce::Array<CtvrJRelaxedAtomic<float>> levels0;
    juce::Array<CtvrJRelaxedAtomic<float>> levels1;
    juce::Array<CtvrJRelaxedAtomic<int>> mutes;
    juce::Array<CtvrJRelaxedAtomic<int>> solos;
    juce::Array<int> visibles;
    juce::Array<int> actives;
    juce::StringArray names;
    juce::Array<juce::Colour> colours;

    juce::CriticalSection lock;
    juce::AudioSampleBuffer tempBuffer { 2, 0 };
    std::atomic<double> sampleRate { 0.0 };
    int blockSize = 0;
    // Preparations and releases so far (under the lock): a voice prepared outside the lock is
    // listed only if none came in between.
    int preparations = 0;
    // 64-bit: at 44.1 kHz, 2^31 samples are only 13.5 hours. Read by the message thread to
    // stamp live input while the render advances it.
    std::atomic<juce::int64> readPosition { 0 };
    int activeTrack = -1;
    CtvrJRelaxedAtomic<int> anySolo { 0 };
    bool showOnlyActive = false;
    bool soloFollowsActivation = false;
    int multiTrackOutput = 0;
    CtvrJMidiListener* midiListener = nullptr;
    juce::OwnedArray<CtvrJMovableStretchableAudioFormatReaderSource> splitPool;
    juce::Colour defaultColour;
    juce::PositionableAudioSource* mostRecentSource = nullptr;
    int timeEditable = 1;
    float targetTuningFreq = 440.0f;
    float hostTempo = 120.0f;
    bool tuningCompensation = false;
    bool tempoSync = false;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPositionableMixerAudioSource)
};
