#include "engine/CtvrJAudioFormatReaderProvider.h"

CtvrJAudioFormatReaderProvider::CtvrJAudioFormatReaderProvider (const juce::File& fileToRead)
    : CtvrJAudioFormatReaderProviderBase (openReader (fileToRead)), file (fileToRead)
{
}

juce::AudioFormatReader* CtvrJAudioFormatReaderProvider::openReader (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.createReaderFor (f);
}

CtvrJAudioFormatReaderProviderBase* CtvrJAudioFormatReaderProvider::clone()
{
    return new CtvrJAudioFormatReaderProvider (file);
}
