// Runs the melody-analysis driver on an audio file through JUCE's readers, as the voices do.
#pragma once

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace analysistest
{

struct OpenRecording
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<CtvrJAudioFileWrapper> audio = std::make_unique<CtvrJAudioFileWrapper>();
    std::unique_ptr<CMelodyAnalyzer> analyzer = std::make_unique<CMelodyAnalyzer>();

    ~OpenRecording() { analyzer.reset(); }  // the driver goes before its file
};

// Opens the file and binds a fresh driver to it (the driver result of setAudioFile in bound).
inline bool open (OpenRecording& r, const juce::File& file, int* bound = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    r.reader.reset (formats.createReaderFor (file));
    if (r.reader == nullptr)
        return false;
    r.audio->setReader (r.reader.get());
    const int status = r.analyzer->setAudioFile (r.audio.get());
    if (bound != nullptr)
        *bound = status;
    return status == 0;
}

// Steps the driver to the end; the counts of each result.
struct StepCounts
{
    int reading = 0, stages = 0, finished = 0, other = 0;
};

inline StepCounts runToEnd (CMelodyAnalyzer& analyzer)
{
    StepCounts counts;
    for (int guard = 0; guard < 10000000; ++guard)
    {
        const int step = analyzer.processNextBlock();
        if (step == CMelodyAnalyzer::stepReading)
            ++counts.reading;
        else if (step == CMelodyAnalyzer::stepStage)
            ++counts.stages;
        else
        {
            (step == CMelodyAnalyzer::stepFinished ? counts.finished : counts.other) += 1;
            break;
        }
    }
    return counts;
}

inline std::vector<MelodyNote> notesOf (CMelodyAnalyzer& analyzer)
{
    MelodyNote* notes = nullptr;
    const int n = analyzer.getNotes (&notes);
    return std::vector<MelodyNote> (notes, notes + n);
}

} // namespace analysistest
