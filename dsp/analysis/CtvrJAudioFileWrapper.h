// Feeds the analysis from a JUCE reader that the caller opened (so every format JUCE reads
// works). The reader is not owned and must outlive the wrapper's use of it.
#pragma once

#include "dsp/analysis/CtvrAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

class CtvrJAudioFileWrapper : public CtvrAudioFile
{
public:
    CtvrJAudioFileWrapper() = default;
    ~CtvrJAudioFileWrapper() override;

    // Binds the reader; 1 (nothing bound) for null or a channel count the reader cannot have
    // read right; 0. The length is what the file really holds, however much its header claims.
    int setReader (juce::AudioFormatReader* reader);

    int close() override;
    std::int64_t seek (int frame) override;
    int getPosition() override;
    int getLength() override;
    // n frames from the position; the part beyond the recording is zeroed and not counted.
    int readBlock (float* const* arrays, int n) override;
    // Nothing is written through a reader: -1.
    int write (const float* const* arrays, int n) override;
    int getNumChannels() override;
    float getSampleRate() override;
    // The reader's file, or empty when it does not read a file (then there is no place
    // for anything kept next to the recording).
    std::string getPath() override;
    bool isOpen() override;

private:
    juce::AudioSampleBuffer buffer;
    juce::AudioFormatReader* reader = nullptr;
    juce::int64 heldLength = 0;
};
