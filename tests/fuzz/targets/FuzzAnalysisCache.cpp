// A side-car cache planted next to a small valid recording: the analysis either takes it whole
// (its marks and notes are then exactly the cache's records) or refuses it (the analysis is
// then exactly that of the recording without a cache). Never a mix of the two.
#include "FuzzSupport.h"
#include "FuzzRecording.h"

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Both results of an analysis: the pitch marks and the melody notes.
struct Analysis
{
    std::vector<PitchMark> marks;
    std::vector<MelodyNote> notes;

    bool operator== (const Analysis& other) const
    {
        // The records are compared byte for byte, so two analyses match only if every stored byte
        // agrees. That includes NaN fields, which a field-by-field == would never find equal.
        return marks.size() == other.marks.size() && notes.size() == other.notes.size()
               && std::memcmp (marks.data(), other.marks.data(), marks.size() * sizeof (PitchMark)) == 0
               && std::memcmp (notes.data(), other.notes.data(), notes.size() * sizeof (MelodyNote)) == 0;
    }
};

Analysis analysisOf (CMelodyAnalyzer& analyzer)
{
    Analysis a;
    PitchMark* marks = nullptr;
    // An analyzer with no pitch-marks object counts as having zero marks.
    const int numMarks = analyzer.getPitchMarks() != nullptr ? analyzer.getPitchMarks()->getMarks (&marks) : 0;
    a.marks.assign (marks, marks + numMarks);
    MelodyNote* notes = nullptr;
    const int numNotes = analyzer.getNotes (&notes);
    a.notes.assign (notes, notes + numNotes);
    return a;
}

std::uint32_t wordAt (const std::uint8_t* p)
{
    // Reads four bytes as one big-endian word; for example, bytes 00 00 01 02 give 258.
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// The records a cache file holds, read word by word (big-endian) as the cache defines them.
template <typename Record>
std::vector<Record> recordsOf (const std::uint8_t* p, std::uint32_t count)
{
    std::vector<Record> records (count);
    for (auto& record : records)
    {
        // Each record is read as sizeof(Record) / 4 words, each turned from big-endian into host
        // order before the bytes are copied in.
        std::uint32_t words[sizeof (Record) / 4];
        for (auto& w : words)
        {
            w = wordAt (p);
            p += 4;
        }
        std::memcpy (&record, words, sizeof record);
    }
    return records;
}

// Members are destroyed in reverse order of declaration: the analyzer first, then the audio
// wrapper, then the reader.
struct Recording
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    CtvrJAudioFileWrapper audio;
    CMelodyAnalyzer analyzer;  // declared after the file it reads, so it goes first
};

std::unique_ptr<Recording> openRecording (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto r = std::make_unique<Recording>();
    r->reader.reset (formats.createReaderFor (file));
    // The wrapper and analyzer return 0 on success. Any other result, or no reader for the file,
    // ends the run.
    if (r->reader == nullptr || r->audio.setReader (r->reader.get()) != 0 || r->analyzer.setAudioFile (&r->audio) != 0)
        fuzzsupport::fail ("the recording does not open");
    return r;
}

void runToEnd (CMelodyAnalyzer& analyzer)
{
    // The step cap turns an analysis that never reports finished into a failure instead of a hang.
    for (int guard = 0; guard < 1000000; ++guard)
    {
        const int step = analyzer.processNextBlock();
        if (step == CMelodyAnalyzer::stepFinished)
            return;
        if (step != CMelodyAnalyzer::stepReading && step != CMelodyAnalyzer::stepStage)
            fuzzsupport::fail ("the analysis of the recording stopped");
    }
    fuzzsupport::fail ("the analysis of the recording never finished");
}

// The recording is written once and its cache-free analysis kept, so every input is compared
// against the same baseline.
juce::File recordingFile;
Analysis withoutCache;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    recordingFile = fuzzsupport::scratchFolder().getChildFile ("take.wav");
    if (! fuzzrecording::write (recordingFile))
        fuzzsupport::fail ("cannot write the recording");
    auto r = openRecording (recordingFile);
    runToEnd (r->analyzer);
    withoutCache = analysisOf (r->analyzer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each input gets a fresh recording and analyzer, so no state from an earlier input carries
    // over.
    auto r = openRecording (recordingFile);
    if (! juce::File (r->analyzer.getCachePath()).replaceWithData (data, size))
        fuzzsupport::fail ("cannot plant the cache");

    // The planted bytes decide the branch. A cache judged usable must load and match its records,
    // and anything else must leave the analysis untouched.
    const int opened = r->analyzer.openCacheFile (false);
    if (opened == CMelodyAnalyzer::cacheUsable)
    {
        if (r->analyzer.loadCacheFile() != 1)
            fuzzsupport::fail ("a usable cache did not load");
        Analysis stored;
        // The mark and note counts are read from bytes 12 and 16 of the header, and the records
        // start at byte 20.
        const std::uint32_t numMarks = wordAt (data + 12), numNotes = wordAt (data + 16);
        stored.marks = recordsOf<PitchMark> (data + 20, numMarks);
        // The notes follow the marks, which take 24 bytes each, so 3 marks put the first note at
        // byte 92. The size_t cast keeps 24 times a large count from wrapping in 32 bits.
        stored.notes = recordsOf<MelodyNote> (data + 20 + 24 * std::size_t (numMarks), numNotes);
        if (! (analysisOf (r->analyzer) == stored))
            fuzzsupport::fail ("a loaded cache differs from its records");
        // Everything the voices ask of a restored analysis.
        AnalysisFrame* frames = nullptr;
        r->analyzer.getFrames (&frames);
        r->analyzer.estimateKey (0);
        // Each note's frame range is taken straight from the cache bytes.
        for (const auto& note : stored.notes)
            r->analyzer.getPitchOfFrameRange (note.firstFrame, note.endFrame);
    }
    else
    {
        if (r->analyzer.loadCacheFile() != 0)
            fuzzsupport::fail ("a refused cache loaded");
        // A refused cache leaves the full analysis to run, and its result must equal the baseline.
        runToEnd (r->analyzer);
        if (! (analysisOf (r->analyzer) == withoutCache))
            fuzzsupport::fail ("a refused cache changed the analysis");
    }
    return 0;
}
