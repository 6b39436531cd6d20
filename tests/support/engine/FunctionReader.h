// A stereo reader whose samples come from a function of the file position (the same on both
// channels), and a provider over it, for voices that must render a known recording.
#pragma once

#include "engine/CtvrJAudioFormatReaderProviderBase.h"

#include <functional>

namespace testsupport
{

class FunctionReader : public juce::AudioFormatReader
{
public:
    using Function = std::function<float (juce::int64)>;

    // Fills in the base reader's format fields itself: two channels of 32-bit floating-point data,
    // so callers pass float buffers cast to int pointers.
    FunctionReader (double rate, juce::int64 length, Function f)
        : juce::AudioFormatReader (nullptr, "Function"), function (std::move (f))
    {
        sampleRate = rate;
        lengthInSamples = length;
        numChannels = 2;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            // A null destination channel is skipped, and the other channels are still filled.
            if (destChannels[ch] == nullptr)
                continue;
            // The buffers hold floats because usesFloatingPointData is set, so the int pointers
            // are reinterpreted before writing.
            auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                const juce::int64 p = startSampleInFile + i;
                // Positions outside [0, length) read as silence: with length 100, start 98 and 4
                // samples, samples 98 and 99 come from the function and the last two are 0.
                dest[i] = (p >= 0 && p < lengthInSamples) ? function (p) : 0.0f;
            }
        }
        return true;
    }

private:
    const Function function;
};

class FunctionProvider : public CtvrJAudioFormatReaderProviderBase
{
public:
    // The base is handed a fresh reader, while the rate, length and function are kept so that
    // clone can build a separate provider with its own reader.
    FunctionProvider (double rate, juce::int64 length, FunctionReader::Function f)
        : CtvrJAudioFormatReaderProviderBase (new FunctionReader (rate, length, f)),
          sampleRate (rate), numSamples (length), function (f)
    {
    }

    CtvrJAudioFormatReaderProviderBase* clone() override { return new FunctionProvider (sampleRate, numSamples, function); }

private:
    const double sampleRate;
    const juce::int64 numSamples;
    const FunctionReader::Function function;
};

} // namespace testsupport
