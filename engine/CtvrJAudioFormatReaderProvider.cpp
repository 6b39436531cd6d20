#include "engine/CtvrJAudioFormatReaderProvider.h"

#include "dsp/analysis/SoundFileLayer.h"

CtvrJAudioFormatReaderProvider::CtvrJAudioFormatReaderProvider (const juce::File& fileToRead)
    : CtvrJAudioFormatReaderProviderBase (openReader (fileToRead)), file (fileToRead)
{
}

juce::AudioFormatReader* CtvrJAudioFormatReaderProvider::openReader (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return tvrsnd::createReader (formats, f);
}

CtvrJAudioFormatReaderProviderBase* CtvrJAudioFormatReaderProvider::clone()
{
    return new CtvrJAudioFormatReaderProvider (file);
}
