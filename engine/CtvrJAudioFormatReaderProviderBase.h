// Hands a voice its audio-format reader. The provider owns the reader; a clone opens a new
// reader on the same file, so that copies of a voice never share one stream.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class CtvrJAudioFormatReaderProviderBase
{
public:
    explicit CtvrJAudioFormatReaderProviderBase (juce::AudioFormatReader* readerToOwn = nullptr)
        : reader (readerToOwn)
    {
    }

    virtual ~CtvrJAudioFormatReaderProviderBase() = default;

    virtual juce::AudioFormatReader* getReader() { return reader.get(); }

    // A new provider holding a new reader on the same file; the caller owns it.
    virtual CtvrJAudioFormatReaderProviderBase* clone() = 0;

protected:
    std::unique_ptr<juce::AudioFormatReader> reader;

private:
    JUCE_DECLARE_NON_COPYABLE (CtvrJAudioFormatReaderProviderBase)
};
