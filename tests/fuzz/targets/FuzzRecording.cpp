/*
 * Writes the small recording and its analysis cache that the fuzz targets and the seed writer
 * share. write renders three notes at 8 kHz into a file. writeCache reads that file back through
 * JUCE's readers, analyses it to the end and has the analyser write its cache next to it.
 */
#include "FuzzRecording.h"

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace fuzzrecording
{
bool write (const juce::File& file)
{
    constexpr double rate = 8000.0;
    const auto notes = testsupport::scaleNotes ({ 64, 67, 65 }, 0.3, 0.05, 0.05, 0.5);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, rate, 1.2), rate);
}

juce::File writeCache (const juce::File& recording)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording));
    CtvrJAudioFileWrapper audio;
    CMelodyAnalyzer analyzer;
    if (reader == nullptr || audio.setReader (reader.get()) != 0 || analyzer.setAudioFile (&audio) != 0)
        return {};
    // processNextBlock is called until it returns zero or less; the analysis needs no other work
    // inside the loop.
    while (analyzer.processNextBlock() > 0)
    {
    }
    // Only a return of 1 counts as a written cache; anything else gives the empty file.
    if (analyzer.writeCacheFile (true) != 1)
        return {};
    return juce::File (analyzer.getCachePath());
}
} // namespace fuzzrecording
