// A host's play head for processor tests: the test sets where the host is, whether it plays and
// its tempo; the processor reads them back as a host would hand them over.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{

struct FakePlayHead : public juce::AudioPlayHead
{
    explicit FakePlayHead (double rate) : sampleRate (rate) {}

    double sampleRate;
    double seconds = 0.0;
    double bpm = 120.0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((juce::int64) (seconds * sampleRate));
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }
};

} // namespace testsupport
