// A mono float recording held in memory, with no file behind it (so no side-car cache).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace testsupport
{
// Serves a vector of samples through JUCE's reader interface as mono 32-bit float.
class MemoryAudioReader : public juce::AudioFormatReader
{
public:
    MemoryAudioReader (std::vector<float> samples_, double rate)
        : juce::AudioFormatReader (nullptr, "memory"), samples (std::move (samples_))
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = 1;
        lengthInSamples = static_cast<juce::int64> (samples.size());
    }

    // Every non-null destination gets the same mono data. Positions outside [0, length) read as 0:
    // with start -2 and n 4 the result is 0, 0, s0, s1.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                // The int buffers are written as floats because usesFloatingPointData is set.
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                {
                    const juce::int64 at = start + i;
                    out[i] = at >= 0 && at < lengthInSamples ? samples[static_cast<std::size_t> (at)] : 0.0f;
                }
            }
        return true;
    }

private:
    std::vector<float> samples;
};
} // namespace testsupport
