// The reader provider of a voice whose recording is a file: the reader comes from the basic
// formats, and a clone opens the same file again.
#pragma once

#include "engine/CtvrJAudioFormatReaderProviderBase.h"

class CtvrJAudioFormatReaderProvider : public CtvrJAudioFormatReaderProviderBase
{
public:
    // Opens the file; getReader is null when no basic format reads it.
    explicit CtvrJAudioFormatReaderProvider (const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }

    CtvrJAudioFormatReaderProviderBase* clone() override;

private:
    static juce::AudioFormatReader* openReader (const juce::File& file);

    const juce::File file;
};
