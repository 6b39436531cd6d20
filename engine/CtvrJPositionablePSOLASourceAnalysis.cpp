/*
 * Binds the voice to its own melody analyzer. It loads a usable cache, runs the analysis
 * synchronously when restoring, or hands it to a runner on import. The runner (or runAnalysisHere)
 * calls runAnalysisStep until it returns 100, then reports through finishAnalysis. finishAnalysis
 * accepts only one report per pending run and, on success, binds the analysis, builds the window
 * and creates notes. createNotesFromAnalysis turns the analysed notes into note objects, or into
 * empty ones for a stored element to fill.
 */
#include "engine/CtvrJPositionablePSOLASource.h"

#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "engine/CtvrJAnalysisThread.h"
#include "engine/CtvrJMelodyAnalysisSource.h"

// ---- analysis binding ----------------------------------------------------------------------

void CtvrJPositionablePSOLASource::bindAnalysis (bool restoring, bool checkCacheAge,
                                                 std::unique_ptr<CtvrJAnalysisRunner> importRunner)
{
    // The voice keeps the runner it was given, used or not.
    runner = std::move (importRunner);

    // Without a reader no analyzer is made and analysisState stays 0.
    if (reader == nullptr)
        return;

    audioFile = std::make_unique<CtvrJAudioFileWrapper>();
    audioFile->setReader (reader);
    analyzer = std::make_unique<CMelodyAnalyzer>();
    // Holds the analyzer by reference, so the analyzer must outlive it.
    analyzerSource = std::make_unique<CtvrJMelodyAnalysisSource> (*analyzer);
    restoringAnalysis = restoring;
    cacheAgeCheck = checkCacheAge;

    // A recording the analysis refuses (rate, channels, length) stays unbound: the run then
    // fails at its first block.
    const bool bound = analyzer->setAudioFile (audioFile.get()) == 0;

    if (bound && analyzer->openCacheFile (checkCacheAge) == CMelodyAnalyzer::cacheUsable && analyzer->loadCacheFile() == 1)
    {
        analysisState = 1;
        analysisOutcome = CtvrJAnalysisRunner::completed;
        completeBinding();
        // When restoring, the stored element supplies the notes instead.
        if (! restoring)
            createNotesFromAnalysis (0);
        return;
    }

    if (restoring)
    {
        // A stored project restores without a window: the analysis runs here.
        runAnalysisHere();
        return;
    }

    if (runner == nullptr)
        runner = std::make_unique<CtvrJAnalysisThread>();
    // Set before start so the runner's report passes the check in finishAnalysis.
    analysisPending = true;
    runner->start (*this);
}

void CtvrJPositionablePSOLASource::runAnalysisHere()
{
    float p = runAnalysisStep (true);
    while (p < 100.0f)
        p = runAnalysisStep (false);

    // finishAnalysis ignores a report unless a run is pending, so this synchronous run marks
    // itself pending first.
    analysisPending = true;
    finishAnalysis (hasAnalysisFailed() ? CtvrJAnalysisRunner::failed : CtvrJAnalysisRunner::completed);
}

float CtvrJPositionablePSOLASource::runAnalysisStep (bool first)
{
    if (analyzer == nullptr)
    {
        analysisFailed = true;
        return 100.0f;
    }

    if (first)
    {
        analysisProgress = analysisStage = 0;
        analysisFailed = false;
        // A cache that opens but does not load is analysed anew.
        if (analyzer->openCacheFile (cacheAgeCheck) == CMelodyAnalyzer::cacheUsable && analyzer->loadCacheFile() == 1)
            return 100.0f;
        return 0.0f;
    }

    const int r = analyzer->processNextBlock();

    if (r == CMelodyAnalyzer::stepReading)
    {
        // While reading, progress is steps·100/(blocks·4+1). With 10 blocks the denominator is 41,
        // so step 20 reports about 48.8.
        const float p = (float) analysisProgress * 100.0f / (float) (analyzer->getNumBlocks() * 4 + 1);
        ++analysisProgress;
        return p;
    }

    // A driver that stops for good is not an analysis: nothing is written, the voice gets none.
    if (r == CMelodyAnalyzer::stepFailed || r == CMelodyAnalyzer::stepNotSupported)
    {
        analysisFailed = true;
        return 100.0f;
    }

    if (analysisStage < numAnalysisStages)
    {
        // Each later step maps into 50–100: stage 0 gives 50 and stage 8 about 94.4. The step
        // after the last stage writes the cache and returns 100.
        const float p = (float) analysisStage * 50.0f / (float) numAnalysisStages + 50.0f;
        ++analysisStage;
        return p;
    }

    analyzer->writeCacheFile (true);
    return 100.0f;
}

void CtvrJPositionablePSOLASource::finishAnalysis (CtvrJAnalysisRunner::Outcome outcome)
{
    // Only the first report of a pending run counts; later or unexpected calls return here.
    if (! analysisPending.exchange (false))
        return;

    // A run that claims completion while the analyzer is not done is treated as failed.
    if (outcome == CtvrJAnalysisRunner::completed && (analyzer == nullptr || ! analyzer->isDone()))
        outcome = CtvrJAnalysisRunner::failed;

    analysisOutcome = outcome;

    if (outcome == CtvrJAnalysisRunner::completed)
    {
        // State 2 marks an analysis computed while restoring.
        analysisState = restoringAnalysis ? 2 : 1;
        completeBinding();
        // Computed now, the stored notes would not match: build them as an import does.
        createNotesFromAnalysis (0);
    }
    else
    {
        analysisState = 0;
    }

    // The runner may be the caller: it stays until the voice goes.
    if (onAnalysisFinished)
        onAnalysisFinished (*this);
}

void CtvrJPositionablePSOLASource::completeBinding()
{
    setAnalysis (analyzerSource.get());
    buildFadeTable();
}

void CtvrJPositionablePSOLASource::createNotesFromAnalysis (int count)
{
    // Empty notes for a stored element need only the marks, whoever analysed them.
    if (count > 0)
    {
        // The lock is held across all appends, so rendering never sees a partly built list.
        const juce::ScopedLock sl (lock);
        for (int i = 0; i < count; ++i)
            appendNote (makeEmptyNote());
        return;
    }

    if (analyzer == nullptr || ! analyzer->isDone())
        return;

    auto* pitchMarks = analyzer->getPitchMarks();
    AnalysisFrame* frames = nullptr;
    analyzer->getFrames (&frames);
    MelodyNote* analysed = nullptr;
    const int n = analyzer->getNotes (&analysed);

    const int numMarks = pitchMarks != nullptr ? pitchMarks->getNumMarks() : 0;
    auto add = [&] (float pitch, float level, int start, int end, int first, int stop, int validEnd)
    {
        const MelodyNote record { pitch, level, end - start, start, end, first, stop };
        appendNote (new CtvrJPitchControllerObject (this, &record, validEnd, pitchMarks, frames, sampleRate));
    };

    if (n >= 1)
    {
        const auto& first = analysed[0];
        // Lead-in note from sample 0 to the first note's start, silent, at the first note's pitch.
        const int firstFrame0 = pitchMarks->findNearest (0, first.startPosition);
        add (first.pitch, 0.0f, 0, first.startPosition, 0, firstFrame0, 0);

        for (int i = 0; i < n; ++i)
        {
            const auto& note = analysed[i];
            const int firstFrame = pitchMarks->findNearest (0, note.startPosition);
            const bool last = i == n - 1;
            // Each note runs to the next one's start, and the last to the file's end and last
            // mark. Notes starting at 1000 and 5000 in a 9000-sample file give 0–1000, 1000–5000
            // and 5000–9000.
            const int end = last ? originalFileLength : analysed[i + 1].startPosition;
            const int stop = last ? numMarks - 1 : pitchMarks->findNearest (0, analysed[i + 1].startPosition);
            add (note.pitch, note.meanLevel, note.startPosition, end, firstFrame, stop, note.endPosition);
        }
    }
    else
    {
        // With no analysed notes, one note at pitch 60 covers the whole file.
        add (60.0f, 1.0f, 0, originalFileLength, 0, numMarks - 1, 0);
    }

    relinkNeighbours();
    numOfPitches = notes.size();
    keyIdx = analyzer->estimateKey (0);
    // Both frequencies take the reference, so the tuning offset becomes 0. With compensation on
    // and a reference of 432 Hz, the display offset becomes about 0.318 semitones.
    originalTuningFreq = targetTuningFreq = analyzer->getReferenceFrequency();
    updateTuningOffsets();
}

CPitchMarksIf* CtvrJPositionablePSOLASource::getPitchMarks() const
{
    // Null until an analysis is bound, either through completeBinding or setAnalysis.
    return analysis != nullptr ? analysis->getPitchMarks() : nullptr;
}

const AnalysisFrame* CtvrJPositionablePSOLASource::getFrames() const
{
    return analysis != nullptr ? analysis->getFrames() : nullptr;
}
