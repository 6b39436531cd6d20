// Audio files as the analysis opens them: through JUCE's readers behind the analysis' file
// wrapper (as the voices and tools/analyse read), analysed to the end, and through the file
// class's own open by path. The first byte picks the file name's extension, which decides the
// reader; the rest is the file.
#include "FuzzSupport.h"

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrAudioFile.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "dsp/analysis/SoundFileLayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace
{
constexpr int blockFrames = 1024;
constexpr int maxAnalysedFrames = 1 << 17;

void readThroughJuce (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (tvrsnd::createReader (formats, file));
    if (reader == nullptr)
        return;
    CtvrJAudioFileWrapper wrapped;
    if (wrapped.setReader (reader.get()) != 0)
        return;

    // A read from the middle makes the reader seek.
    std::vector<std::vector<float>> middle ((size_t) wrapped.getNumChannels(), std::vector<float> (blockFrames));
    std::vector<float*> arrays;
    for (auto& channel : middle)
        arrays.push_back (channel.data());
    wrapped.seek (wrapped.getLength() / 2);
    wrapped.readBlock (arrays.data(), blockFrames);

    // A compressed file can rightly claim hours of audio in a few bytes (the decoder gives
    // silence for what is missing); its analysis takes as long as that audio would, which is the
    // job, not a hang. Such files are read at both ends here, not analysed.
    if (wrapped.getLength() > maxAnalysedFrames)
    {
        wrapped.seek (wrapped.getLength() - blockFrames / 2);
        wrapped.readBlock (arrays.data(), blockFrames);
        return;
    }

    CMelodyAnalyzer analyzer;
    if (analyzer.setAudioFile (&wrapped) != 0)
        return;
    for (int guard = 0;; ++guard)
    {
        const int step = analyzer.processNextBlock();
        if (step != CMelodyAnalyzer::stepReading && step != CMelodyAnalyzer::stepStage)
            break;
        if (guard > 1000000)
            fuzzsupport::fail ("the analysis never finished");
    }
    MelodyNote* notes = nullptr;
    const int numNotes = analyzer.getNotes (&notes);
    for (int i = 0; i < numNotes; ++i)
        analyzer.getPitchOfFrameRange (notes[i].firstFrame, notes[i].endFrame);
    analyzer.estimateKey (0);
}

void readThroughOwnOpen (const juce::File& file)
{
    CtvrAudioFile own;
    if (own.openForReading (file.getFullPathName().toStdString(), blockFrames) != 0)
        return;
    std::vector<float> samples (blockFrames * (size_t) own.getNumChannels());
    std::vector<float*> arrays;
    for (int ch = 0; ch < own.getNumChannels(); ++ch)
        arrays.push_back (samples.data() + blockFrames * ch);
    for (int guard = 0; own.readBlock (arrays.data(), blockFrames) > 0; ++guard)
        if (guard > 1000000)
            fuzzsupport::fail ("reading never reached the end");
    own.close();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = { "input.wav", "input.aiff", "input.flac", "input.ogg" };
    const auto file = fuzzsupport::writeScratchFile (names[data[0] % 4], data + 1, size - 1);
    readThroughJuce (file);
    readThroughOwnOpen (file);
    return 0;
}
