// The transport of one processor: plays the current mixer with start and stop, a position in
// seconds, a loop region crossfaded at its end, scrubbing that slews towards a target, a short
// fade-out after a stop, and an optional read-ahead and resampling stage in front of the source.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class CtvrJLoopableTransportSource : public juce::PositionableAudioSource,
                                     public juce::ChangeBroadcaster
{
public:
    CtvrJLoopableTransportSource();
    ~CtvrJLoopableTransportSource() override;

    // Builds the chain outside the lock and swaps it in under the lock; never playing after.
    void setSource (juce::PositionableAudioSource* newSource, int readAheadSize, double sourceSampleRate);
    juce::PositionableAudioSource* getSource() const noexcept { return source.load(); }
    // Swaps in a source that its owner keeps prepared at this transport's rate and block size:
    // nothing is prepared, released, built or deleted, so the audio thread may switch this way.
    // Refused (false) while the chain has a read-ahead or resampling stage. Never playing after.
    bool switchToPreparedSource (juce::PositionableAudioSource* newSource);

    void start (bool sendChange = true);
    void stop (bool sendChange = true);
    bool isPlaying() const noexcept { return playing; }
    bool hasStreamFinished() const noexcept { return endReached; }
    // True when the position lies past the end of a source that does not loop: a start now
    // would stop again within its first block.
    bool isPastEnd() const;

    void setPosition (double seconds, bool sendChange = false);
    double getCurrentPosition() const;

    void setScrubbing (bool shouldScrub) noexcept { scrubbing = shouldScrub ? 1 : 0; }
    bool isScrubbing() const noexcept { return scrubbing.load() != 0; }

    void setLoopStart (double seconds) noexcept { loopStart = seconds; }
    double getLoopStart() const noexcept { return loopStart; }
    void setLoopEnd (double seconds);
    double getLoopEnd() const;
    void setLoopEnabled (bool enabled) noexcept { loopEnabled = enabled; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const noexcept { return prepared; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    // The loop crossing renders into a buffer of this many channels without growing it.
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate, int numOutputChannels);
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return loopEnabled.load(); }
    void setLooping (bool) override {} // looping is set with setLoopEnabled

private:
    // The source ran out: its position lies past its length and it does not loop. Needs a stage.
    bool stagePastEnd() const;

    // The source and the stages of its chain are switched by a MIDI trigger on the audio thread
    // while a save or the message thread reads them.
    std::atomic<juce::PositionableAudioSource*> source { nullptr };
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    std::unique_ptr<juce::BufferingAudioSource> readAhead;
    std::atomic<juce::PositionableAudioSource*> positionable { nullptr };
    juce::TimeSliceThread readAheadThread { "BufferingAudioThread" };
    std::atomic<juce::AudioSource*> master { nullptr };
    juce::AudioSampleBuffer workBuffer { 2, 0 };
    juce::CriticalSection lock;
    std::atomic<bool> playing { false };
    std::atomic<bool> stopped { true };
    double sampleRate = 44100.0;
    double sourceSampleRate = 0.0;
    int blockSize = 128;
    int readAheadSize = 0;
    int outputChannels = 2;
    std::atomic<bool> prepared { false };
    std::atomic<bool> endReached { false };
    std::atomic<bool> loopEnabled { false };
    std::atomic<int> scrubbing { 0 };
    std::atomic<double> loopStart { 0.0 };
    double loopEnd = 0.0;
    std::atomic<double> currentPosition { 0.0 };
    std::atomic<double> scrubTarget { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (CtvrJLoopableTransportSource)
};
