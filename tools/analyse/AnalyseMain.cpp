// analyse FILE: runs the melody analysis on an audio file as the plug-in's voices do (the
// side-car cache is read when current and written otherwise) and prints one JSON object,
// with the processor level the toolkit installed.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "dsp/analysis/SoundFileLayer.h"
#include "dsp/analysis/TvrfLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Prints "analyse: what: path" to the error stream and returns 1, so main can return it directly.
// The checker looks for the "analyse:" prefix and the "no such file" text.
int fail (const char* what, const juce::String& path)
{
    std::fprintf (stderr, "analyse: %s: %s\n", what, path.toRawUTF8());
    return 1;
}

// Writes six decimal places. NaN or infinity become null, since JSON has no literal for them.
juce::String number (double value)
{
    return std::isfinite (value) ? juce::String (value, 6) : juce::String ("null");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: analyse FILE\n");
        return 2;
    }
    // A relative path is resolved against the working directory.
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! file.existsAsFile())
        return fail ("no such file", file.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (tvrsnd::createReader (formats, file));
    if (reader == nullptr)
        return fail ("not an audio file this build can read", file.getFullPathName());

    CtvrJAudioFileWrapper audio;
    // A wrapper that refuses the reader gives the same message as the analyzer's kNotSupported
    // below, so both cases read alike.
    if (audio.setReader (reader.get()) != 0)
        return fail ("sample rate, channel count or length not supported", file.getFullPathName());
    CMelodyAnalyzer analyzer;
    const int bound = analyzer.setAudioFile (&audio);
    if (bound == CMelodyAnalyzer::kNotSupported)
        return fail ("sample rate, channel count or length not supported", file.getFullPathName());
    // Any other non-zero result from binding is reported as a failure to open.
    if (bound != 0)
        return fail ("cannot open", file.getFullPathName());

    // The cached analysis is used only when the cache file opens as usable and loads with result
    // 1. Otherwise the full analysis runs.
    if (analyzer.openCacheFile (true) == CMelodyAnalyzer::cacheUsable && analyzer.loadCacheFile() == 1)
    {
        analyzer.writeCacheFile (false);
    }
    else
    {
        int step = CMelodyAnalyzer::stepReading;
        // Each call to processNextBlock advances the analysis while it returns a positive step.
        // Only stepFinished counts as success; any other non-positive value ends with a failure
        // message and no cache write.
        while (step > 0)
            step = analyzer.processNextBlock();
        if (step != CMelodyAnalyzer::stepFinished)
            return fail ("the analysis could not run", file.getFullPathName());
        analyzer.writeCacheFile (true);
    }

    MelodyNote* notes = nullptr;
    const int numNotes = analyzer.getNotes (&notes);
    // The mark count is 0 when the analyzer holds no pitch-marks object.
    const int numMarks = analyzer.getPitchMarks() != nullptr ? analyzer.getPitchMarks()->getNumMarks() : 0;

    juce::String out;
    // The JSON is built by hand, with finite doubles going through number so nothing unparsable is
    // printed.
    out << "{\"sampleRate\": " << number (analyzer.getSampleRate())
        << ", \"key\": " << analyzer.estimateKey (0)
        << ", \"referenceHz\": " << number (analyzer.getReferenceFrequency())
        << ", \"tuningOffset\": " << number (analyzer.getTuningOffset())
        << ", \"marks\": " << numMarks
        << ", \"processorLevel\": " << tvrfGetInstalledLevel()
        << ", \"notes\": [";
    // Each note gives its pitch, its start and end in samples, and its mean level, separated by
    // commas.
    for (int i = 0; i < numNotes; ++i)
        out << (i > 0 ? ", " : "") << "{\"pitch\": " << number (notes[i].pitch)
            << ", \"start\": " << notes[i].startPosition << ", \"end\": " << notes[i].endPosition
            << ", \"level\": " << number (notes[i].meanLevel) << "}";
    out << "]}\n";
    std::fputs (out.toRawUTF8(), stdout);
    return 0;
}
