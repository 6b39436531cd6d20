// Importing a melody file through the processor: the prompts are scripted, the analysis runs in
// place, and the import's later steps are waited for on the message loop.
#include "engine/CtvrJAlertWindowPrompts.h"
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

// Writes a file of scale notes, one per pitch, lasting 0.2 s plus 0.45 s per note, so the default
// four pitches give 2.0 s. The tests pass a fileRate of 48000 to bring up the sample-rate question
// against the processor's 44100.
bool writeMelody (const juce::File& file, double fileRate = rate, std::vector<int> pitches = { 60, 64, 67, 64 })
{
    const auto notes = testsupport::scaleNotes (pitches, 0.4, 0.05, 0.1);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, fileRate, 0.2 + 0.45 * (double) pitches.size()), fileRate);
}

// Runs the steps on a thread of its own and reports on the message thread afterwards, as the
// "Analyzing" window does.
class LaterRunner : public CtvrJAnalysisRunner
{
public:
    // Stops and joins the worker, so the thread never outlives the runner that owns it.
    ~LaterRunner() override { cancelAndWait(); }

    void start (CtvrJPositionablePSOLASource& voice) override
    {
        // The first step is called with true and the rest with false, until a step reports 100 or
        // stop is set. The outcome is cancelled if stop is set, otherwise it comes from
        // hasAnalysisFailed.
        worker = std::thread ([this, &voice] {
            float p = voice.runAnalysisStep (true);
            while (p < 100.0f && ! stop)
                p = voice.runAnalysisStep (false);
            const auto outcome = stop ? cancelled : (voice.hasAnalysisFailed() ? failed : completed);
            juce::WeakReference<LaterRunner> self (this);
            // finishAnalysis runs on the message thread, and only while this runner is still
            // alive, as checked through the weak reference.
            juce::MessageManager::callAsync ([self, &voice, outcome] {
                if (self != nullptr)
                    voice.finishAnalysis (outcome);
            });
        });
    }

    void cancelAndWait() override
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        // Clearing the weak references after the join makes any callback already posted find self
        // null and skip finishAnalysis; the test whose processor goes mid-analysis relies on this.
        masterReference.clear();
    }

private:
    std::atomic<bool> stop { false };
    std::thread worker;
    JUCE_DECLARE_WEAK_REFERENCEABLE (LaterRunner)
};

// Owns a processor whose project manager uses the scripted prompts, a fake editor and a runner
// factory, plus a temporary folder for the files.
struct ImportRig
{
    testsupport::TemporaryFolder folder;
    CtvrJCantorelAudioProcessor processor;
    testsupport::ScriptedPrompts prompts;
    testsupport::FakeEditorServices editor;
    // Handed to each synchronous runner the factory makes; the tests set 3 to cancel the analysis
    // and -1 to let it finish.
    int cancelAfterSteps = -1;
    // Chooses LaterRunner, whose analysis finishes only on a later turn of the message loop.
    bool onAThread = false;

    ImportRig()
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        auto& project = processor.getProjectManager();
        project.setUserPrompts (&prompts);
        project.setEditorServices (&editor);
        // The factory is asked for a runner on each import, so changes to cancelAfterSteps or
        // onAThread take effect on the next load.
        project.setImportRunnerFactory ([this]() -> std::unique_ptr<CtvrJAnalysisRunner> {
            if (onAThread)
                return std::make_unique<LaterRunner>();
            auto runner = std::make_unique<testsupport::SynchronousAnalysisRunner>();
            runner->cancelAfterSteps = cancelAfterSteps;
            return runner;
        });
    }

    ~ImportRig()
    {
        // prompts and editor are destroyed before processor, since members go in reverse order, so
        // the project manager is unhooked from them first.
        processor.getProjectManager().setUserPrompts (nullptr);
        processor.getProjectManager().setEditorServices (nullptr);
    }

    CtvrJPositionableMixerAudioSource& arrangement() { return *processor.getMixerManager().getMixer (0); }

    // loadFile's answer, after everything it started has finished.
    bool load (const juce::File& file, int samplePosition = -1)
    {
        const bool accepted = processor.loadFile (file.getFullPathName(), samplePosition);
        // Waits, with a limit of 60000, until no import is in progress. It then delivers whatever
        // the import posted, so the checks see its final state.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return processor.getNumImportsInProgress() == 0; }, 60000));
        testsupport::drainPostedMessages();
        return accepted;
    }
};
} // namespace

TEST (MelodyImport, AFileBecomesAMelodyWithItsControllerAtTheProjectTempo)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));
    // The imported voice takes this tempo as its own and, with position -1, starts at the
    // transport's 1.5 s.
    rig.processor.getProjectManager().setTempo (100.0);
    rig.processor.getTransport().setPosition (1.5, false);

    ASSERT_TRUE (rig.load (wav));

    ASSERT_EQ (rig.arrangement().getNumSources(), 1);
    // The one source must be the harmonizer PSOLA voice on track 0, and the project's single main
    // controller must be built around it.
    auto* voice = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (rig.arrangement().getSource (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (rig.arrangement().getTrackOfSource (voice), 0);
    EXPECT_FLOAT_EQ (voice->getOwnTempo(), 100.0f);
    EXPECT_NEAR (voice->getPlaybackOffset(), 1.5, 1.0 / rate) << "position -1 is the transport position";
    EXPECT_GT (voice->getNumNotes(), 0);

    auto& manager = rig.processor.getHarmonizationManager();
    ASSERT_EQ (manager.getNumMainControllers(), 1);
    EXPECT_EQ (manager.getMainController (0)->getMelodySource(), voice);
    EXPECT_EQ (voice->getHarmonizationManager(), &manager);

    EXPECT_TRUE (rig.processor.getUndoManager().canUndo());
    EXPECT_EQ (rig.processor.getUndoManager().getUndoDescription(), "add new audio file");
    EXPECT_EQ (rig.editor.tab, 1);
    EXPECT_DOUBLE_EQ (rig.editor.rangeSeconds, 20.0);
    EXPECT_DOUBLE_EQ (rig.editor.arrangementLength, 120.0);
    EXPECT_TRUE (rig.prompts.shown.empty());
    // Either naming of the side-car file counts.
    EXPECT_TRUE (wav.withFileExtension ("wav.tva").existsAsFile() || juce::File (wav.getFullPathName() + ".tva").existsAsFile())
        << "the analysis wrote its side-car cache";
}

TEST (MelodyImport, AnImportAtASamplePositionShowsTheOverlayThereAndTheTransportKeepsItsPlace)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));
    rig.processor.getTransport().setPosition (0.75, false);
    rig.editor.cursor = 9.0;

    // 2.0 * 44100 = 88200 samples, so the voice starts at 2.0 s while the transport stays at 0.75
    // s.
    ASSERT_TRUE (rig.load (wav, (int) (2.0 * rate)));
    auto* voice = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (rig.arrangement().getSource (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_NEAR (voice->getPlaybackOffset(), 2.0, 1.0 / rate);
    EXPECT_NEAR (rig.editor.overlayAt, 2.0, 1e-9);
    EXPECT_NEAR (rig.processor.getTransport().getCurrentPosition(), 0.75, 1.0 / rate);

    ASSERT_TRUE (rig.load (wav, 0));
    EXPECT_DOUBLE_EQ (rig.editor.overlayAt, 9.0) << "without a position the overlay is at the cursor";
}

TEST (MelodyImport, UnreadableFilesAndOtherMixersAddNothing)
{
    ImportRig rig;
    const auto junk = rig.folder.file ("notes.wav");
    ASSERT_TRUE (junk.replaceWithText ("this is not audio"));

    // A file that exists but holds text and a path with no file behind it each get the same single
    // error box and add nothing.
    for (const auto& path : { junk.getFullPathName(), rig.folder.file ("missing.wav").getFullPathName() })
    {
        SCOPED_TRACE (path);
        rig.prompts.shown.clear();
        EXPECT_FALSE (rig.processor.loadFile (path, -1));
        ASSERT_EQ (rig.prompts.shown.size(), 1u);
        EXPECT_EQ (rig.prompts.shown[0].title, "Unsupported audio format");
        EXPECT_EQ (rig.prompts.shown[0].text, "The file you selected does not seem to be a supported audio or MIDI file.");
        EXPECT_EQ (rig.prompts.shown[0].icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (rig.arrangement().getNumSources(), 0);
        EXPECT_FALSE (rig.processor.getUndoManager().canUndo());
        EXPECT_EQ (rig.processor.getNumImportsInProgress(), 0);
    }

    // A snapshot's mixer is shown: the import does not go there.
    auto* other = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
    rig.processor.getMixerManager().addMixer (other);
    rig.processor.getMixerManager().setCurrentMixer (1, false);
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));
    EXPECT_FALSE (rig.processor.loadFile (wav.getFullPathName(), -1));
    EXPECT_EQ (other->getNumSources(), 0);
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
}

TEST (MelodyImport, TheSampleRateQuestionComesOncePerFileNameAndACancelShowsNothing)
{
    ImportRig rig;
    const auto first = rig.folder.file ("take.wav");
    // take.wav at 48000 Hz, then a different melody with the same file name in another folder,
    // then another name, all unlike the processor's 44100 Hz.
    ASSERT_TRUE (writeMelody (first, 48000.0));
    ASSERT_TRUE (rig.folder.file ("elsewhere").createDirectory());
    const auto sameName = rig.folder.file ("elsewhere").getChildFile ("take.wav");
    ASSERT_TRUE (writeMelody (sameName, 48000.0, { 62, 65 }));
    const auto otherName = rig.folder.file ("other.wav");
    ASSERT_TRUE (writeMelody (otherName, 48000.0));

    // The scripted answer 1 is the question's Cancel; load still returns true, because loadFile
    // accepted the file.
    rig.prompts.answers = { 1 }; // Cancel
    EXPECT_TRUE (rig.load (first));
    ASSERT_EQ (rig.prompts.shown.size(), 1u) << "a cancelled question is not followed by an error box";
    EXPECT_EQ (rig.prompts.shown[0].title, "Samplerate mismatch");
    EXPECT_EQ (rig.prompts.shown[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo());

    // Same name in another folder: there is no second question, and this time the file is added.
    EXPECT_TRUE (rig.load (sameName));
    EXPECT_EQ (rig.prompts.count ("Samplerate mismatch"), 1) << "asked about that name already";
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);

    // A new file name brings the question again, and the import goes ahead.
    EXPECT_TRUE (rig.load (otherName));
    EXPECT_EQ (rig.prompts.count ("Samplerate mismatch"), 2);
    EXPECT_EQ (rig.arrangement().getNumSources(), 2);
}

TEST (MelodyImport, ACancelledAnalysisShowsNothingAndAFailedOneSaysSo)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));

    // Three analysis steps and then a cancel: loadFile still accepts the file, but nothing reaches
    // the arrangement.
    rig.cancelAfterSteps = 3;
    EXPECT_TRUE (rig.load (wav));
    EXPECT_TRUE (rig.prompts.shown.empty());
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_FALSE (rig.processor.getUndoManager().canUndo());

    // Too short for the analysis: it fails.
    rig.cancelAfterSteps = -1;
    const auto blip = rig.folder.file ("blip.wav");
    // Only 64 samples of a constant 0.25.
    ASSERT_TRUE (testsupport::writeAudioFile (blip, std::vector<float> (64, 0.25f), rate));
    EXPECT_TRUE (rig.load (blip));
    EXPECT_EQ (rig.prompts.count ("Unsupported audio format"), 1);
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
}

TEST (MelodyImport, UndoKeepsTheVoiceAndControllerAndRedoBringsThemBackAsTheyWere)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));
    ASSERT_TRUE (rig.load (wav, 0));

    auto& manager = rig.processor.getHarmonizationManager();
    auto* voice = rig.arrangement().getSource (0);
    auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (voice);
    ASSERT_NE (melody, nullptr);
    auto* controller = manager.getMainController (0);
    // Moved after the import, so the check can confirm that redo brings back the offset as it
    // stood at the undo rather than the import's 0.
    melody->setPlaybackOffset (3.0);
    const auto controllerId = controller->getUuidString();

    ASSERT_TRUE (rig.processor.getUndoManager().undo());
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_EQ (manager.getNumMainControllers(), 0);

    ASSERT_TRUE (rig.processor.getUndoManager().redo());
    ASSERT_EQ (rig.arrangement().getNumSources(), 1);
    EXPECT_EQ (rig.arrangement().getSource (0), voice) << "the same voice comes back";
    EXPECT_NEAR (melody->getPlaybackOffset(), 3.0, 1.0 / rate) << "with its state at the undo";
    ASSERT_EQ (manager.getNumMainControllers(), 1);
    EXPECT_EQ (manager.getMainController (0), controller);
    EXPECT_EQ (controller->getUuidString(), controllerId);
    EXPECT_EQ (controller->getMelodySource(), melody);

    // Undone and then forgotten: the action frees the voice, which frees its controller once.
    ASSERT_TRUE (rig.processor.getUndoManager().undo());
    rig.processor.getUndoManager().clearUndoHistory();
    EXPECT_EQ (rig.arrangement().getNumSources(), 0);
    EXPECT_EQ (manager.getNumMainControllers(), 0);
}

TEST (MelodyImport, LoadSourceSaysWhetherTheVoiceAnalysedWhileRestoring)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));
    auto& project = rig.processor.getProjectManager();
    const auto path = wav.getFullPathName();

    // loadSource answers 2 when the voice was analysed now, 1 when it was read from the cache the
    // first call wrote, and 0 when the file is missing. The second argument is the track, as the
    // check for track 2 shows.
    EXPECT_EQ (project.loadSource (path, 1, true, nullptr, -1, nullptr, nullptr, {}, {}), 2) << "no cache yet: analysed now";
    EXPECT_EQ (project.loadSource (path, 2, true, nullptr, -1, nullptr, nullptr, {}, {}), 1) << "read from the cache";
    EXPECT_EQ (project.loadSource (rig.folder.file ("gone.wav").getFullPathName(), 1, false, nullptr, -1, nullptr, nullptr, {}, {}), 0);
    EXPECT_EQ (rig.arrangement().getNumSources(), 2);
    EXPECT_EQ (rig.arrangement().getTrackOfSource (rig.arrangement().getSource (1)), 2);
    EXPECT_EQ (rig.processor.getHarmonizationManager().getNumMainControllers(), 0) << "restored voices get no new controller";
}

TEST (MelodyImport, ARestoreTakesAnotherSampleRateWithoutAskingAndALaterImportStillAsks)
{
    ImportRig rig;
    const auto wav = rig.folder.file ("take.wav");
    ASSERT_TRUE (writeMelody (wav, 48000.0));

    // A separate processor with no prompts set loads the 48000 Hz file directly through
    // loadSource, so its save contains a source at another rate.
    CtvrJCantorelAudioProcessor source;
    source.setRateAndBufferSizeDetails (rate, 512);
    source.prepareToPlay (rate, 512);
    ASSERT_GT (source.getProjectManager().loadSource (wav.getFullPathName(), 0, true, nullptr, 0, nullptr, nullptr, {}, {}), 0);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    rig.processor.setStateInformation (block.getData(), (int) block.getSize());
    // Runs what the restore posted before the checks.
    testsupport::drainPostedMessages();
    EXPECT_EQ (rig.arrangement().getNumSources(), 1);
    EXPECT_TRUE (rig.prompts.shown.empty());
    // The restore records no warning for the path, so the import below is still asked.
    EXPECT_FALSE (rig.processor.getProjectManager().wasWarned (wav.getFullPathName()));

    EXPECT_TRUE (rig.load (wav));
    EXPECT_EQ (rig.prompts.count ("Samplerate mismatch"), 1);
    EXPECT_EQ (rig.arrangement().getNumSources(), 2);
}

TEST (MelodyImport, AnAnalysisThatFinishesLaterOnTheMessageThreadCompletesTheImport)
{
    ImportRig rig;
    rig.onAThread = true;
    const auto wav = rig.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (wav));

    // With LaterRunner, loadFile returns while the analysis runs, so one import is still counted.
    ASSERT_TRUE (rig.processor.loadFile (wav.getFullPathName(), -1));
    EXPECT_EQ (rig.processor.getNumImportsInProgress(), 1);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return rig.processor.getNumImportsInProgress() == 0; }, 60000));
    ASSERT_EQ (rig.arrangement().getNumSources(), 1);
    EXPECT_EQ (rig.processor.getHarmonizationManager().getNumMainControllers(), 1);
    EXPECT_TRUE (rig.processor.getUndoManager().canUndo());

    // A processor that goes while its import still analyses takes the voice with it.
    {
        // This rig, with its processor and runner, is destroyed while the worker analyses.
        // Draining afterwards delivers any finishAnalysis the worker posted, which the cleared
        // weak reference turns into nothing.
        ImportRig gone;
        gone.onAThread = true;
        ASSERT_TRUE (gone.processor.loadFile (wav.getFullPathName(), -1));
    }
    testsupport::drainPostedMessages();
}

TEST (AlertWindowPrompts, TheFrameworksResultsBecomeButtonIndices)
{
    struct Case
    {
        int result, numButtons, index;
    };
    // One button answers 0; with more, 1, 2, ... name the first ones and 0 (escape) the last.
    for (const auto c : { Case { 0, 1, 0 }, Case { 1, 2, 0 }, Case { 0, 2, 1 }, Case { 1, 3, 0 }, Case { 2, 3, 1 }, Case { 0, 3, 2 } })
        EXPECT_EQ (CtvrJAlertWindowPrompts::buttonIndexOf (c.result, c.numButtons), c.index) << c.result << " of " << c.numButtons;
}
