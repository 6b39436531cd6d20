// Restored voices whose files moved: kept as read until the user locates the files (scripted
// here), dialogs once per file, answers remembered for the instance; and collecting the files of
// a project into one folder.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "controllablelib/toolbox/StateBlock.h"
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/ScriptedPrompts.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// Both the processors and the fake play head run at this rate, in blocks of this many samples.
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// Writes a note sequence lasting 0.2 + 0.45 s per pitch, so the default three pitches give 1.55 s
// and a single pitch gives 0.65 s, which is a file of another length with the same name.
bool writeMelody (const juce::File& file, std::vector<int> pitches = { 60, 64, 67 })
{
    const auto notes = testsupport::scaleNotes (pitches, 0.4, 0.05, 0.1);
    return testsupport::writeAudioFile (file, testsupport::noteSequence (notes, rate, 0.2 + 0.45 * (double) pitches.size()), rate);
}

// The processor's saved state as bytes, exactly as a host would store it.
juce::MemoryBlock stateOf (CtvrJCantorelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::String textOf (const juce::MemoryBlock& block)
{
    // Parses the saved block back into XML; a block that cannot be read yields an empty string, so
    // two unreadable blocks compare equal.
    const auto xml = tvrControllableToolbox::StateBlock::read (block.getData(), block.getSize());
    return xml != nullptr ? tvrControllableToolbox::StateBlock::toText (*xml) : juce::String();
}

// The rate and buffer size are set before prepareToPlay, as a host would do.
void prepare (CtvrJCantorelAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

// Peak of each track's own output pair over the first seconds of playing.
std::vector<float> playTracks (CtvrJCantorelAudioProcessor& p, double seconds)
{
    // The play head is a local variable, so it is detached again at the end, before the processor
    // could use it after it is gone.
    testsupport::FakePlayHead head { rate };
    head.playing = true;
    p.setPlayHead (&head);
    std::vector<float> peaks (4, 0.0f);
    // Ten channels in each block: track t writes to channels 2 + 2t and 3 + 2t, so tracks 0 to 3
    // fill channels 2 to 9.
    juce::AudioBuffer<float> buffer (10, blockSize);
    juce::MidiBuffer midi;
    // One second at 44100 Hz with 512-sample blocks makes 86 blocks, each starting the play head
    // at n * 512 / 44100 s.
    for (int n = 0; n < (int) (seconds * rate / blockSize); ++n)
    {
        head.seconds = n * blockSize / rate;
        midi.clear();
        p.processBlock (buffer, midi);
        for (int t = 0; t < 4; ++t)
            peaks[(size_t) t] = juce::jmax (peaks[(size_t) t], buffer.getMagnitude (2 + 2 * t, 0, blockSize));
        // Messages posted during a block are handled before the next block, so any work the
        // processor queues for the message thread keeps pace with playback.
        testsupport::drainPostedMessages (100);
    }
    p.setPlayHead (nullptr);
    return peaks;
}

// A melody on track 0 with its controller and one region whose three harmony voices are
// restored voices of harmonyFile (clones of the melody when it is the melody's file) on
// tracks 1 to 3.
struct Arrangement
{
    // Declared before the processor, so the processor is destroyed first and the temporary files
    // are removed after it.
    testsupport::TemporaryFolder folder;
    CtvrJCantorelAudioProcessor processor;

    Arrangement() { prepare (processor); }

    CtvrJPositionableMixerAudioSource& mixer() { return *processor.getMixerManager().getMixer (0); }

    void build (const juce::File& melodyFile, const juce::File& harmonyFile, int numHarmonyVoices = 3)
    {
        auto& project = processor.getProjectManager();
        // The melody goes to track 0; loadSource is expected to return 1 on success.
        ASSERT_EQ (project.loadSource (melodyFile.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {}), 1);
        auto& manager = processor.getHarmonizationManager();
        auto* controller = manager.getMainController (0);
        auto* sub = new CtvrJHarmonizerQuorvaneSubCtrl();
        controller->addSubController (sub);
        for (int track = 1; track <= numHarmonyVoices; ++track)
        {
            // Each harmony voice reads harmonyFile and is analysed synchronously, so its analysis
            // state can be asserted straight away.
            auto* voice = new CtvrJHarmonizerPSOLASourceObj (new CtvrJAudioFormatReaderProvider (harmonyFile), true, false, true,
                                                             std::make_unique<testsupport::SynchronousAnalysisRunner>());
            ASSERT_GT (voice->getAnalysisState(), 0);
            // With tempo adaption off, each voice plays its file at the file's own speed.
            voice->setTempoAdaption (false);
            mixer().addSourceToTrack (voice, track, false, true);
            voice->setHarmonizationManager (&manager);
            sub->addVoice (voice);
        }
        sub->setInt (9, 3); // parallel: every part sings
        sub->harmonize();
    }
};

struct Restored
{
    CtvrJCantorelAudioProcessor processor;
    testsupport::ScriptedPrompts prompts;
    testsupport::FakeEditorServices editor;

    // The editor starts out hidden, so a restore in these tests has no showing content to queue
    // dialogs for unless a test sets showing itself.
    Restored()
    {
        prepare (processor);
        processor.getProjectManager().setUserPrompts (&prompts);
        processor.getProjectManager().setEditorServices (&editor);
        editor.showing = false;
    }
    // The prompts and the editor are members destroyed before the processor, so the manager's
    // pointers to them are cleared first.
    ~Restored()
    {
        processor.getProjectManager().setUserPrompts (nullptr);
        processor.getProjectManager().setEditorServices (nullptr);
    }

    void restore (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    CtvrJCantorelProjectManager& project() { return processor.getProjectManager(); }
    CtvrJPositionableMixerAudioSource& mixer() { return *processor.getMixerManager().getMixer (0); }

    // Shows the editor content and waits until every dialog was answered.
    void relocate()
    {
        // Relocation dialogs need the editor content to be showing.
        editor.showing = true;
        project().runRelocation();
        // Runs the message loop for up to 60 s until every scripted dialog is answered and
        // relocation has finished.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! project().isRelocating(); }, 60000));
        testsupport::drainPostedMessages();
    }
};

// Moves the audio file and its ".tva" side-car into another folder, so the saved path no longer
// finds either; the side-car move is not asserted.
void moveAway (const juce::File& file, const juce::File& to)
{
    ASSERT_TRUE (to.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.moveFileTo (to));
    // The side-car is named after the audio file with ".tva" appended.
    juce::File (file.getFullPathName() + ".tva").moveFileTo (juce::File (to.getFullPathName() + ".tva"));
}
} // namespace

TEST (KeptEntries, ARestoreWithMissingFilesAsksNothingAndSavesBackWhatItRead)
{
    struct Case
    {
        const char* what;
        bool melodyMissing;
    };
    // In the first case three harmony voices read harmony.wav, which is still there, and only the
    // melody is missing; in the second case one harmony voice is missing and the melody loads.
    for (const Case c : { Case { "the melody is missing, its harmony voices loaded", true },
                          Case { "a harmony voice alone in its region is missing", false } })
    {
        SCOPED_TRACE (c.what);
        Arrangement source;
        const auto melody = source.folder.file ("melody.wav");
        const auto harmony = source.folder.file ("harmony.wav");
        ASSERT_TRUE (writeMelody (melody));
        ASSERT_TRUE (writeMelody (harmony, { 64, 67, 72 }));
        source.build (melody, harmony, c.melodyMissing ? 3 : 1);
        // A block as a restore writes it (the notes' play state settles once read back).
        juce::MemoryBlock saved;
        {
            // Saving, restoring into a second processor and saving again produces the block that a
            // restore itself writes, which the saved-back state is later compared with.
            CtvrJCantorelAudioProcessor settled;
            prepare (settled);
            const auto first = stateOf (source.processor);
            settled.setStateInformation (first.getData(), (int) first.getSize());
            saved = stateOf (settled);
        }

        moveAway (c.melodyMissing ? melody : harmony, source.folder.file ("moved").getChildFile (c.melodyMissing ? "melody.wav" : "harmony.wav"));

        Restored target;
        target.editor.showing = true; // showing, and still no dialog during the restore itself
        target.restore (saved);
        // Even with the editor showing, the restore shows no prompt and no file dialog.
        EXPECT_TRUE (target.prompts.shown.empty());
        EXPECT_TRUE (target.prompts.fileDialogTitles.isEmpty());
        EXPECT_EQ (target.project().getNumKeptEntries(), 1);
        // The voices whose file is still there are loaded: three harmony voices, or the melody
        // alone.
        EXPECT_EQ (target.mixer().getNumSources(), c.melodyMissing ? 3 : 1);

        const auto again = stateOf (target.processor);
        // The entries that could not be loaded are written back as they were read, so the project
        // text is unchanged.
        EXPECT_EQ (textOf (again), textOf (saved));
        // With the content showing, the restore queued the dialog for after it: cancelled here.
        target.prompts.files.clear();
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return target.prompts.fileDialogTitles.size() == 1 && ! target.project().isRelocating(); }, 20000));
        testsupport::drainPostedMessages();
        EXPECT_EQ (target.prompts.fileDialogTitles.size(), 1);
        EXPECT_EQ (target.project().getNumKeptEntries(), 0) << "given up";
    }
}

TEST (KeptEntries, ALocatedFileLoadsItsVoicesOnceAndTheyPlayBound)
{
    Arrangement source;
    const auto melody = source.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (melody));
    // The melody and its three harmony voices all read the one moved file.
    source.build (melody, melody); // the harmony voices play the melody's own file
    const auto saved = stateOf (source.processor);
    const auto moved = source.folder.file ("moved").getChildFile ("melody.wav");
    moveAway (melody, moved);

    Restored target;
    target.restore (saved);
    // All four voices wait for the same missing file, and none reaches the mixer before
    // relocation.
    EXPECT_EQ (target.project().getNumKeptEntriesWaitingForFiles(), 4);
    EXPECT_EQ (target.mixer().getNumSources(), 0);

    target.prompts.files = { moved };
    target.relocate();
    // A single dialog covers all four voices, because they share the file name.
    EXPECT_EQ (target.prompts.fileDialogTitles, juce::StringArray ({ "Please locate: melody.wav" })) << "one dialog for four voices";
    EXPECT_EQ (target.project().getNumKeptEntries(), 0);
    ASSERT_EQ (target.mixer().getNumSources(), 4);

    auto& manager = target.processor.getHarmonizationManager();
    ASSERT_EQ (manager.getNumMainControllers(), 1);
    auto* controller = manager.getMainController (0);
    EXPECT_NE (controller->getMelodySource(), nullptr);
    ASSERT_EQ (controller->getNumSubControllers(), 1);
    EXPECT_EQ (controller->getSubController (0)->getNumVoices(), 3);
    // The manager remembers the new location of the moved file.
    EXPECT_TRUE (target.project().isLocated (moved.getFullPathName()));

    // Every track, the melody and each bound harmony voice, must produce sound within the first
    // second.
    const auto peaks = playTracks (target.processor, 1.0);
    for (int t = 0; t < 4; ++t)
        EXPECT_GT (peaks[(size_t) t], 0.01f) << "track " << t;
}

TEST (Relocation, WrongAnswersAskAgainAndIgnoringAFileSilencesItsNameForGood)
{
    Arrangement source;
    const auto melody = source.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (melody));
    source.build (melody, melody, 1);
    const auto saved = stateOf (source.processor);
    const auto moved = source.folder.file ("moved").getChildFile ("melody.wav");
    moveAway (melody, moved);
    const auto otherName = source.folder.file ("other.wav");
    ASSERT_TRUE (writeMelody (otherName));
    const auto otherLength = source.folder.file ("shorter").getChildFile ("melody.wav");
    ASSERT_TRUE (otherLength.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeMelody (otherLength, { 60 }));

    // Another name, retry; another length, retry; then the right file.
    {
        Restored target;
        target.restore (saved);
        // The first file has the wrong name, the second has the right name but a length of 0.65 s
        // instead of 1.55 s, and the third is the moved original.
        target.prompts.files = { otherName, otherLength, moved };
        // Both mismatch prompts are answered with 0, which is the first button, "Retry".
        target.prompts.answers = { 0, 0 };
        target.relocate();
        ASSERT_EQ (target.prompts.shown.size(), 2u);
        EXPECT_EQ (target.prompts.shown[0].title, "File mismatch");
        EXPECT_TRUE (target.prompts.shown[0].text.contains ("different name"));
        EXPECT_EQ (target.prompts.shown[0].buttons, juce::StringArray ({ "Retry", "Ignore this file" }));
        EXPECT_TRUE (target.prompts.shown[1].text.contains ("different length"));
        EXPECT_EQ (target.prompts.fileDialogTitles.size(), 3);
        // The melody and its single harmony voice are loaded once the right file is given.
        EXPECT_EQ (target.mixer().getNumSources(), 2);

        // A remembered location is used only for a file of its length.
        auto edited = textOf (saved);
        ASSERT_TRUE (edited.contains ("FileLengthInSamples=\""));
        const auto length = edited.fromFirstOccurrenceOf ("FileLengthInSamples=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        // The saved length value is replaced with 12345 wherever that attribute text occurs, so
        // the remembered location no longer matches the recorded file length.
        auto xml = juce::parseXML (edited.replace ("FileLengthInSamples=\"" + length + "\"", "FileLengthInSamples=\"12345\""));
        ASSERT_NE (xml, nullptr);
        target.project().restoreFromXml (xml.get(), 1);
        // Both voices wait again, because the edited length does not match the file at the
        // remembered location.
        EXPECT_EQ (target.project().getNumKeptEntriesWaitingForFiles(), 2);
        target.prompts.fileDialogTitles.clear();
        target.relocate(); // cancelled
        EXPECT_EQ (target.prompts.fileDialogTitles.size(), 1);

        // The original length is found through the remembered location without a dialog.
        target.prompts.fileDialogTitles.clear();
        target.restore (saved);
        EXPECT_EQ (target.mixer().getNumSources(), 0) << "that name was given up for its other length";
    }

    // "Ignore this file": no dialog for that name again, in later restores neither.
    {
        Restored target;
        target.restore (saved);
        target.prompts.files = { otherName };
        // Answer 1 picks the second button, "Ignore this file", at the mismatch prompt for the
        // wrongly named file.
        target.prompts.answers = { 1 };
        target.relocate();
        EXPECT_EQ (target.prompts.fileDialogTitles.size(), 1);
        EXPECT_EQ (target.project().getNumKeptEntries(), 0);
        // Giving up is recorded against the saved path of the melody, not against the file that
        // was offered.
        EXPECT_TRUE (target.project().isGivenUp (melody.getFullPathName()));

        target.restore (saved);
        EXPECT_EQ (target.project().getNumKeptEntries(), 0) << "a given-up file is simply not restored";
        target.relocate();
        // Relocating after the second restore shows no further dialog, so the count stays at the
        // one dialog from before.
        EXPECT_EQ (target.prompts.fileDialogTitles.size(), 1);
        EXPECT_EQ (target.mixer().getNumSources(), 0);
    }
}

TEST (KeptEntries, AVoiceWhoseAnalysisFailsOnRestoreIsKeptTheSameWay)
{
    Arrangement source;
    const auto melody = source.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (melody));
    source.build (melody, melody, 1);
    const auto saved = stateOf (source.processor);

    // The file is there, but now too short to analyse, and its cache is gone.
    juce::File (melody.getFullPathName() + ".tva").deleteFile();
    ASSERT_TRUE (testsupport::writeAudioFile (melody, std::vector<float> (64, 0.2f), rate));

    Restored target;
    target.editor.showing = true;
    target.restore (saved);
    testsupport::drainPostedMessages();
    EXPECT_TRUE (target.prompts.shown.empty());
    // Nothing is asked, because the file is present at its saved path.
    EXPECT_TRUE (target.prompts.fileDialogTitles.isEmpty()) << "nothing to locate: the file is there";
    // The melody and its one harmony voice are kept as entries rather than loaded.
    EXPECT_EQ (target.project().getNumKeptEntries(), 2);
    EXPECT_EQ (target.mixer().getNumSources(), 0);
    // The state saved after this restore is byte for byte the block that was restored.
    EXPECT_TRUE (stateOf (target.processor) == saved);
}

TEST (Collect, FilesAndSideCarsAreCopiedAndTheVoicesReadTheCopies)
{
    Arrangement a;
    const auto melody = a.folder.file ("melody.wav");
    ASSERT_TRUE (writeMelody (melody));
    a.build (melody, melody, 1);
    const juce::File sideCar (melody.getFullPathName() + ".tva");
    ASSERT_TRUE (sideCar.existsAsFile());

    const auto target = a.folder.file ("project");
    ASSERT_TRUE (target.createDirectory());
    // An empty result means every file was collected; the audio file and its side-car are both
    // copied.
    EXPECT_TRUE (a.processor.getProjectManager().collectAudioFiles (target.getFullPathName()).isEmpty());
    EXPECT_TRUE (target.getChildFile ("melody.wav").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("melody.wav.tva").existsAsFile());
    // No file with a ".part" suffix is left in the target folder once the copy is done.
    EXPECT_FALSE (target.getChildFile ("melody.wav.part").exists());
    // Every voice in the mixer now reads the copy in the target folder.
    for (int s = 0; s < a.mixer().getNumSources(); ++s)
        EXPECT_EQ (dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (a.mixer().getSource (s))->getSourceFile(),
                   target.getChildFile ("melody.wav"));
    // Playback from the copies is audible on the melody track and on the harmony track.
    const auto peaks = playTracks (a.processor, 1.0);
    EXPECT_GT (peaks[0], 0.01f);
    EXPECT_GT (peaks[1], 0.01f);
}

TEST (Collect, AFolderHoldingThatNameIsUsedOnlyForTheSameRecordingAndFailuresKeepEveryVoice)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& folder, const juce::File& melody)> setUp;
        bool repointed, sideCarCopied;
    };
    // Three cases: an identical copy already in the folder, a same-named file of another length,
    // and a folder that cannot be written to.
    const Case cases[] = {
        { "same name, same length: re-pointed without copying the side-car",
          [] (const juce::File& folder, const juce::File& melody) { melody.copyFileTo (folder.getChildFile ("melody.wav")); }, true, false },
        { "same name, another length: kept on its file",
          [] (const juce::File& folder, const juce::File&) { writeMelody (folder.getChildFile ("melody.wav"), { 60 }); }, false, false },
        { "a folder nothing can be written to: kept on its file",
          [] (const juce::File&, const juce::File&) {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Arrangement a;
        const auto melody = a.folder.file ("melody.wav");
        ASSERT_TRUE (writeMelody (melody));
        a.build (melody, melody, 1);
        // Even root cannot make files in /proc.
        const bool writable = c.repointed || juce::String (c.what).contains ("another length");
        const auto folder = writable ? a.folder.file ("project") : juce::File ("/proc");
        if (writable)
        {
            ASSERT_TRUE (folder.createDirectory());
        }
        c.setUp (folder, melody);

        // The returned list holds what could not be collected; it is empty only when the voices
        // were moved to the folder.
        const auto stayed = a.processor.getProjectManager().collectAudioFiles (folder.getFullPathName());
        EXPECT_EQ (stayed.isEmpty(), c.repointed);
        // The side-car is never copied here: a re-pointed voice uses the file that is already in
        // the folder, and a failed collect copies nothing.
        EXPECT_EQ (folder.getChildFile ("melody.wav.tva").existsAsFile(), c.sideCarCopied);
        // A voice is re-pointed only to a same-named file of the same length; otherwise it keeps
        // reading the original melody.
        const auto expected = c.repointed ? folder.getChildFile ("melody.wav") : melody;
        for (int s = 0; s < a.mixer().getNumSources(); ++s)
        {
            EXPECT_EQ (dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (a.mixer().getSource (s))->getSourceFile(), expected);
        }
        // In every case both tracks still play, so a failed collect leaves the voices working.
        const auto peaks = playTracks (a.processor, 1.0);
        EXPECT_GT (peaks[0], 0.01f);
        EXPECT_GT (peaks[1], 0.01f);
    }
}
