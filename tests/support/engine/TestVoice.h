// A voice for engine tests and benchmarks: built on the reader-source base over a synthetic
// reader, it renders a known signal on the timeline so that mixers and transports can be measured.
#pragma once

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"

#include <memory>

namespace testsupport
{

// A stereo reader whose sample at file position p is (p + 1) / 1e6 on the left and its negative on
// the right, so that a read can be traced back to the positions it came from.
class SignalReader : public juce::AudioFormatReader
{
public:
    SignalReader (double rate, juce::int64 length) : juce::AudioFormatReader (nullptr, "Signal")
    {
        sampleRate = rate;
        lengthInSamples = length;
        numChannels = 2;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    static float valueAt (juce::int64 position, int channel)
    {
        const float v = (float) (position + 1) * 1.0e-6f;
        return channel == 0 ? v : -v;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;

            auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;

            for (int i = 0; i < numSamples; ++i)
            {
                const juce::int64 p = startSampleInFile + i;
                dest[i] = (p >= 0 && p < lengthInSamples) ? valueAt (p, ch) : 0.0f;
            }
        }

        return true;
    }
};

class SignalProvider : public CtvrJAudioFormatReaderProviderBase
{
public:
    SignalProvider (double rate, juce::int64 length)
        : CtvrJAudioFormatReaderProviderBase (new SignalReader (rate, length)), sampleRate (rate), numSamples (length)
    {
    }

    CtvrJAudioFormatReaderProviderBase* clone() override { return new SignalProvider (sampleRate, numSamples); }

private:
    const double sampleRate;
    const juce::int64 numSamples;
};

// Renders left = level + slope × position and right = rightScale × left, where position is the
// timeline sample being rendered. With gate on, it is silent outside its audible range
// (playback offset + head cut up to its end).
class TestVoice : public CtvrJMovableStretchableAudioFormatReaderSource
{
public:
    explicit TestVoice (double fileSeconds = 30.0, double rate = 44100.0)
        : CtvrJMovableStretchableAudioFormatReaderSource (
            new SignalProvider (rate, (juce::int64) std::llround (fileSeconds * rate)), true)
    {
    }

    explicit TestVoice (CtvrJAudioFormatReaderProviderBase* provider)
        : CtvrJMovableStretchableAudioFormatReaderSource (provider, true)
    {
    }

    float level = 0.5f;
    float rightScale = 1.0f;
    double slope = 0.0;
    bool gate = false;
    int prepareCount = 0;
    int lastPreparedBlock = 0;
    juce::int64 position = 0;

    float valueAt (juce::int64 timelinePosition) const
    {
        if (gate)
        {
            const auto audibleStart = (juce::int64) (((double) playbackOffset + headCut) * stretchFactor);

            if (timelinePosition < audibleStart || timelinePosition >= getTotalLength())
                return 0.0f;
        }

        return (float) (level + slope * (double) timelinePosition);
    }

    void prepareToPlay (int block, double) override
    {
        ++prepareCount;
        lastPreparedBlock = block;
    }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        const int channels = juce::jmin (2, info.buffer->getNumChannels());

        for (int i = 0; i < info.numSamples; ++i)
        {
            const float v = valueAt (position + i);

            for (int ch = 0; ch < channels; ++ch)
                info.buffer->setSample (ch, info.startSample + i, ch == 0 ? v : v * rightScale);
        }

        position += info.numSamples;
    }

    void setNextReadPosition (juce::int64 p) override { position = p; }
    juce::int64 getNextReadPosition() const override { return position; }

    // Same file through a new reader, same placement and signal.
    CtvrJMovableStretchableAudioFormatReaderSource* createCopy() override
    {
        auto* copy = new TestVoice (getProvider()->clone());
        std::unique_ptr<juce::XmlElement> xml (createXml ("Copy", 1));
        copy->restoreFromXml (xml.get(), 1);
        copy->level = level;
        copy->rightScale = rightScale;
        copy->slope = slope;
        copy->gate = gate;
        ++copiesMade;
        return copy;
    }

    CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>&) override
    {
        return createCopy();
    }

    int copiesMade = 0;
};

} // namespace testsupport
