/*
 * Opens a voice's recording as an audio reader through the basic formats. A clone reopens the
 * stored file, so each copy reads through its own reader.
 */
#include "engine/CtvrJAudioFormatReaderProvider.h"

#include "dsp/analysis/SoundFileLayer.h"
#include "engine/CtvrJRegularFile.h"

CtvrJAudioFormatReaderProvider::CtvrJAudioFormatReaderProvider (const juce::File& fileToRead)
    : CtvrJAudioFormatReaderProviderBase (openReader (fileToRead)), file (fileToRead)
{
}

juce::AudioFormatReader* CtvrJAudioFormatReaderProvider::openReader (const juce::File& f)
{
    // Anything isRegularFile rejects leaves the provider with a null reader.
    if (! isRegularFile (f))
        return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return tvrsnd::createReader (formats, f);
}

CtvrJAudioFormatReaderProviderBase* CtvrJAudioFormatReaderProvider::clone()
{
    return new CtvrJAudioFormatReaderProvider (file);
}
