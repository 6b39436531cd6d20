// A host's play head for processor tests: the test sets where the host is, whether it plays, its
// tempo and time signature (either may be left out, as hosts do, and the play head may answer
// nothing at all); the processor reads them back as a host would hand them over.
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
    bool hasBpm = true;
    juce::Optional<TimeSignature> timeSignature;
    bool playing = false;
    bool answers = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answers)
            return {};
        PositionInfo info;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((juce::int64) (seconds * sampleRate));
        if (hasBpm)
            info.setBpm (bpm);
        info.setTimeSignature (timeSignature);
        info.setIsPlaying (playing);
        return info;
    }
};

} // namespace testsupport
