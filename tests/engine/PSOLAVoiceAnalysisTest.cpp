// A voice bound to the real analysis of a recording: which path each cache state takes, the
// progress the steps report, failures and cancelling, and the notes made from the analysis.
#include "dsp/analysis/CMelodyAnalyzer.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "support/core/Signals.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

using testsupport::SynchronousAnalysisRunner;

namespace
{
// The rate of every recording written by these tests.
constexpr double rate = 44100.0;
// MIDI note numbers; the analysed notes must lie within 0.1 of them.
const std::vector<int> melody { 60, 62, 64, 65, 67 };

// 2.6 s by default; a longer signal gives a cache of another length, or a run long enough to
// interrupt.
std::vector<float> melodySignal (double sampleRate, double seconds = 2.6)
{
    return testsupport::noteSequence (testsupport::scaleNotes (melody, 0.4, 0.05, 0.1), sampleRate, seconds);
}

// Cache beside the audio: ".wav" minus its dot plus ".tva", so melody.wav gives melody.wav.tva.
juce::File cacheOf (const juce::File& audio) { return audio.withFileExtension (audio.getFileExtension().substring (1) + ".tva"); }

struct Import
{
    // A raw pointer to the runner after the voice takes ownership of it; valid only while voice
    // lives.
    SynchronousAnalysisRunner* runner = nullptr;
    std::unique_ptr<CtvrJPositionablePSOLASource> voice;
};

// An import through a runner that works in place.
Import importFile (const juce::File& file, std::function<void (SynchronousAnalysisRunner&)> setUp = {})
{
    // Made first, so setUp can configure it before the voice constructor runs the import through
    // it.
    auto runner = std::make_unique<SynchronousAnalysisRunner>();
    Import result;
    result.runner = runner.get();
    if (setUp)
        setUp (*runner);
    // The second flag is false for an import; restore passes true there and no runner.
    result.voice = std::make_unique<CtvrJPositionablePSOLASource> (new CtvrJAudioFormatReaderProvider (file), true, false, true,
                                                                   std::move (runner));
    return result;
}

std::unique_ptr<CtvrJPositionablePSOLASource> restore (const juce::File& file)
{
    // No runner is passed, yet the tests show a restore without a usable cache analyses in place.
    return std::make_unique<CtvrJPositionablePSOLASource> (new CtvrJAudioFormatReaderProvider (file), true, true, true);
}

struct PSOLAVoiceMelody : public ::testing::Test
{
    // Every fixture test starts with a fresh recording and no cache beside it.
    void SetUp() override { ASSERT_TRUE (testsupport::writeAudioFile (wav, melodySignal (rate), rate)); }

    testsupport::TemporaryFolder folder;
    // Declared after folder, which it is initialised from.
    juce::File wav = folder.file ("melody.wav");
};
} // namespace

TEST_F (PSOLAVoiceMelody, AnImportAnalysesReportsItsProgressAndWritesTheCache)
{
    auto import = importFile (wav);
    auto& voice = *import.voice;
    ASSERT_TRUE (import.runner->started);
    EXPECT_FALSE (voice.isAnalysisPending());
    EXPECT_EQ (voice.getAnalysisOutcome(), CtvrJAnalysisRunner::completed);
    // State 1 after analysing an import; a restore that analyses gives 2.
    EXPECT_EQ (voice.getAnalysisState(), 1);
    EXPECT_TRUE (cacheOf (wav).existsAsFile());

    // The first step finds no cache: 0. Then the driver's two passes over B blocks (B + 1 calls
    // each, the short last block included), then nine stages, then the cache and 100.
    const int blocks = voice.getAnalyzer()->getNumBlocks();
    std::vector<float> expected { 0.0f };
    for (int k = 0; k < 2 * (blocks + 1); ++k)
        expected.push_back ((float) k * 100.0f / (float) (4 * blocks + 1));
    for (int k = 0; k < 9; ++k)
        expected.push_back ((float) k * 50.0f / 9.0f + 50.0f);
    expected.push_back (100.0f);
    ASSERT_EQ (import.runner->progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (import.runner->progress[i], expected[i]) << i;
    // The driver's 2(B + 1) block calls take the block part to (2B + 1) / (4B + 1), a little
    // above the 50 % where the stages start.
    EXPECT_GT (import.runner->progress[(size_t) (2 * blocks + 2)], 50.0f);

    EXPECT_EQ ((int) voice.getFadeTable().size(), 32768);
    ASSERT_NE (voice.getRing(), nullptr);
}

TEST_F (PSOLAVoiceMelody, NotesFollowTheAnalysisWithALeadIn)
{
    auto import = importFile (wav);
    auto& voice = *import.voice;
    auto& analyzer = *voice.getAnalyzer();
    MelodyNote* analysed = nullptr;
    // Sets analysed to the analyser's note array and returns the count.
    const int n = analyzer.getNotes (&analysed);
    ASSERT_EQ (n, 5);
    // One note per analysed note plus the lead-in.
    ASSERT_EQ (voice.getNumNotes(), n + 1);
    auto* marks = analyzer.getPitchMarks();

    // The lead-in: [0, start of note 0) at note 0's pitch.
    auto* leadIn = voice.getPitchObject (0);
    EXPECT_EQ (leadIn->getOrigStartSample(), 0);
    EXPECT_EQ (leadIn->getOrigEndSample(), analysed[0].startPosition);
    EXPECT_FLOAT_EQ (leadIn->getOrigPitch(), analysed[0].pitch);
    EXPECT_EQ (leadIn->getStartIndex(), 0);

    for (int i = 0; i < n; ++i)
    {
        auto* note = voice.getPitchObject (i + 1);
        EXPECT_EQ (note->getOrigStartSample(), analysed[i].startPosition) << i;
        // Each note ends where the next analysed note starts, and the last one at the end of the
        // file.
        const int end = i + 1 < n ? analysed[i + 1].startPosition : (int) voice.getReader()->lengthInSamples;
        EXPECT_EQ (note->getOrigEndSample(), end) << i;
        EXPECT_FLOAT_EQ (note->getOrigPitch(), analysed[i].pitch) << i;
        EXPECT_NEAR (note->getOrigPitch(), melody[(size_t) i], 0.1) << i;
        // The start index is the mark nearest the note's start sample.
        EXPECT_EQ (note->getStartIndex(), marks->findNearest (0, analysed[i].startPosition)) << i;
        EXPECT_EQ (note->getPreviousNote(), voice.getPitchObject (i));
    }
    // The last note runs to the last mark.
    EXPECT_EQ (voice.getPitchObject (n)->getStopIndex(), marks->getNumMarks() - 1);
    EXPECT_EQ (voice.getNumOfPitches(), n + 1);
    EXPECT_EQ (voice.getKeyIndex(), analyzer.estimateKey (0));
    EXPECT_FLOAT_EQ (voice.getOriginalTuningFreq(), analyzer.getReferenceFrequency());
    EXPECT_FLOAT_EQ (voice.getTargetTuningFreq(), analyzer.getReferenceFrequency());
}

TEST (PSOLAVoiceAnalysis, ASilentRecordingPlaysAsOneNoteOfPitch60)
{
    // The analysis itself reports a silent recording as one note of pitch 60 over the whole file;
    // the voice puts its empty lead-in before it.
    testsupport::TemporaryFolder folder;
    const juce::File wav = folder.file ("silence.wav");
    // One second of zeros.
    ASSERT_TRUE (testsupport::writeAudioFile (wav, std::vector<float> ((size_t) rate, 0.0f), rate));
    auto import = importFile (wav);
    auto& voice = *import.voice;
    ASSERT_EQ (voice.getAnalysisState(), 1);
    ASSERT_EQ (voice.getNumNotes(), 2);
    // The lead-in ends at sample 0, because the single note starts there.
    EXPECT_EQ (voice.getPitchObject (0)->getOrigEndSample(), 0);
    auto* note = voice.getPitchObject (1);
    EXPECT_FLOAT_EQ (note->getOrigPitch(), 60.0f);
    EXPECT_EQ (note->getOrigStartSample(), 0);
    EXPECT_EQ (note->getOrigEndSample(), (int) rate);
}

TEST_F (PSOLAVoiceMelody, EachCacheStateTakesItsPath)
{
    // Import: analysed, cache written.
    auto first = importFile (wav);
    ASSERT_EQ (first.voice->getAnalysisState(), 1);
    const int numNotes = first.voice->getNumNotes();
    juce::MemoryBlock goodCache;
    ASSERT_TRUE (cacheOf (wav).loadFileAsData (goodCache));

    // Import with a usable cache: no run at all, the notes from the cache; a first step reports
    // 100 % at once.
    auto again = importFile (wav);
    // A usable cache means the runner never starts.
    EXPECT_FALSE (again.runner->started);
    EXPECT_EQ (again.voice->getAnalysisState(), 1);
    EXPECT_EQ (again.voice->getNumNotes(), numNotes);
    EXPECT_EQ (again.voice->runAnalysisStep (true), 100.0f);

    // Restoring with a usable cache: state 1 and no notes until the stored element is read.
    auto restored = restore (wav);
    EXPECT_EQ (restored->getAnalysisState(), 1);
    // Marks are loaded already, but notes wait for the stored element.
    EXPECT_EQ (restored->getNumNotes(), 0);
    EXPECT_NE (restored->getPitchMarks(), nullptr);

    // Restoring without one: analysed in place, state 2, notes made as for an import.
    ASSERT_TRUE (cacheOf (wav).deleteFile());
    auto analysed = restore (wav);
    // State 2 marks an analysis made during a restore.
    EXPECT_EQ (analysed->getAnalysisState(), 2);
    EXPECT_EQ (analysed->getNumNotes(), numNotes);
    EXPECT_TRUE (cacheOf (wav).existsAsFile());
}

TEST_F (PSOLAVoiceMelody, AStaleOrBrokenCacheIsAnalysedAnewAndRewritten)
{
    auto first = importFile (wav);
    juce::MemoryBlock goodCache;
    ASSERT_TRUE (cacheOf (wav).loadFileAsData (goodCache));

    // The cache of a longer recording.
    const juce::File other = folder.file ("other.wav");
    ASSERT_TRUE (testsupport::writeAudioFile (other, melodySignal (rate, 3.5), rate));
    // Only its cache is needed; the voice is discarded at once.
    importFile (other);
    juce::MemoryBlock otherCache;
    ASSERT_TRUE (cacheOf (other).loadFileAsData (otherCache));

    struct Case
    {
        const char* what;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases {
        { "truncated", [&] { cacheOf (wav).replaceWithData (goodCache.getData(), goodCache.getSize() / 2); } },
        { "of another length", [&] { cacheOf (wav).replaceWithData (otherCache.getData(), otherCache.getSize()); } },
        { "stale", [&] { wav.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)); } },
    };
    for (const auto& c : cases)
    {
        c.spoil();
        auto import = importFile (wav);
        EXPECT_TRUE (import.runner->started) << c.what;
        EXPECT_GT (import.runner->progress.size(), 10u) << c.what;
        EXPECT_EQ (import.voice->getAnalysisState(), 1) << c.what;
        // Five melody notes plus the lead-in.
        EXPECT_EQ (import.voice->getNumNotes(), 6) << c.what;
        juce::MemoryBlock rewritten;
        ASSERT_TRUE (cacheOf (wav).loadFileAsData (rewritten)) << c.what;
        // The same analysis; only the recorded file time may differ.
        EXPECT_EQ (rewritten.getSize(), goodCache.getSize()) << c.what;
        EXPECT_EQ (std::memcmp ((const char*) rewritten.getData() + 12, (const char*) goodCache.getData() + 12,
                                goodCache.getSize() - 12),
                   0)
            << c.what;
        // A usable cache again: the next import does not run.
        EXPECT_FALSE (importFile (wav).runner->started) << c.what;
    }
}

TEST_F (PSOLAVoiceMelody, FailuresAndCancellingLeaveNoAnalysisAndNoCache)
{
    struct Case
    {
        const char* what;
        std::function<void (SynchronousAnalysisRunner&)> setUp;
        CtvrJAnalysisRunner::Outcome outcome;
    };
    const std::vector<Case> cases {
        { "cancelled", [] (SynchronousAnalysisRunner& r) { r.cancelAfterSteps = 5; }, CtvrJAnalysisRunner::cancelled },
        { "the driver fails", [] (SynchronousAnalysisRunner& r)
          {
              r.afterStep = [] (CtvrJPositionablePSOLASource& v, int steps)
              {
                  // Closing the audio after step 4 makes the driver's later reads fail.
                  if (steps == 4)
                      v.getAudioFile()->close();
              };
          },
          CtvrJAnalysisRunner::failed },
    };
    for (const auto& c : cases)
    {
        auto import = importFile (wav, c.setUp);
        auto& voice = *import.voice;
        EXPECT_EQ (voice.getAnalysisOutcome(), c.outcome) << c.what;
        // A failed or cancelled run leaves state 0, no notes, no marks and no cache.
        EXPECT_EQ (voice.getAnalysisState(), 0) << c.what;
        EXPECT_EQ (voice.getNumNotes(), 0) << c.what;
        EXPECT_EQ (voice.getPitchMarks(), nullptr) << c.what;
        EXPECT_FALSE (cacheOf (wav).existsAsFile()) << c.what;
        EXPECT_LT (import.runner->progress.size(), 10u) << c.what;
    }

    // A rate the analysis refuses: the run fails at once.
    const juce::File slow = folder.file ("slow.wav");
    // 7000 Hz is a rate the analysis refuses, on import and on restore alike.
    ASSERT_TRUE (testsupport::writeAudioFile (slow, melodySignal (7000.0), 7000.0));
    for (const bool restoring : { false, true })
    {
        std::unique_ptr<CtvrJPositionablePSOLASource> voice;
        if (restoring)
            voice = restore (slow);
        else
            voice = importFile (slow).voice;
        EXPECT_EQ (voice->getAnalysisOutcome(), CtvrJAnalysisRunner::failed) << restoring;
        EXPECT_EQ (voice->getAnalysisState(), 0) << restoring;
        EXPECT_EQ (voice->getNumNotes(), 0) << restoring;
        EXPECT_FALSE (cacheOf (slow).existsAsFile()) << restoring;
    }
}

TEST_F (PSOLAVoiceMelody, DestroyingAVoiceWithAPendingImportStopsTheRun)
{
    // A long recording, so that the run is still going when the voice goes.
    const juce::File longWav = folder.file ("long.wav");
    // 60 s, so the threaded run is still going when the voice is destroyed.
    ASSERT_TRUE (testsupport::writeAudioFile (longWav, melodySignal (rate, 60.0), rate));
    std::atomic<int> steps { 0 };
    auto voice = std::make_unique<CtvrJPositionablePSOLASource> (new CtvrJAudioFormatReaderProvider (longWav), true, false, true,
                                                                 std::make_unique<testsupport::ThreadedAnalysisRunner> (steps));
    EXPECT_TRUE (voice->isAnalysisPending());
    EXPECT_EQ (voice->getAnalysisState(), 0);
    EXPECT_EQ (voice->getNumNotes(), 0);
    voice.reset();
    const int after = steps.load();
    // A count that grew between these two loads would mean the run outlived the voice.
    EXPECT_EQ (steps.load(), after);
    EXPECT_FALSE (cacheOf (longWav).existsAsFile());
}

TEST (PSOLAVoiceAnalysis, AVoiceWithoutAReaderHasNoAnalysisAndRendersNothing)
{
    testsupport::TemporaryFolder folder;
    const juce::File text = folder.file ("notes.wav");
    // Text under a .wav name, so no reader can be made.
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    CtvrJPositionablePSOLASource voice (new CtvrJAudioFormatReaderProvider (text), true, false, true,
                                        std::make_unique<SynchronousAnalysisRunner>());
    EXPECT_EQ (voice.getReader(), nullptr);
    EXPECT_EQ (voice.getAnalyzer(), nullptr);
    EXPECT_EQ (voice.getRing(), nullptr);
    EXPECT_TRUE (voice.getFadeTable().empty());
    EXPECT_EQ (voice.getAnalysisState(), 0);
    EXPECT_FALSE (voice.isAnalysisPending());

    voice.prepareToPlay (512, rate);
    voice.setNextReadPosition (0);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, 512);
    voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 512));
    EXPECT_EQ (buffer.getSample (0, 0), 7.0f);
    // The read position does not advance without a reader.
    EXPECT_EQ (voice.getNextReadPosition(), 0);
}
