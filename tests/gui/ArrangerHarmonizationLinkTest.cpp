// The arranger's harmony steps over the engine's harmony model: a synthesized melody analysed
// for real, harmony voices cloned from it under one region on tracks 1 to 3, and the arranger
// linked to the model through CtvrJTrackHarmonizationLink. Every voice and controller logs when
// it is freed, so that ownership shows in the plain build as well as under the sanitizer.
#include "ArrangerTestFixtures.h"

#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerControllerFactory.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "views/arrangement/CtvrJTrackHarmonizationLink.h"
#include "views/arrangement/CtvrJTrackObjectSplitAction.h"

#include "support/core/Signals.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/juce/AudioFiles.h"

#include <regex>

using namespace arrangertest;
using namespace testsupport;

namespace
{
constexpr double rate = 44100.0;
constexpr double recordingSeconds = 2.0;

struct LoggedHarmonyVoice : CtvrJHarmonizerPSOLASourceObj
{
    LoggedHarmonyVoice (CtvrJAudioFormatReaderProviderBase* provider, bool restoring,
                        std::unique_ptr<CtvrJAnalysisRunner> runner, FreeLog* logIn)
        : CtvrJHarmonizerPSOLASourceObj (provider, true, restoring, ! restoring, std::move (runner)), log (logIn)
    {
    }
    // Logged as the arranger sees it.
    ~LoggedHarmonyVoice() override { log->freed.push_back (static_cast<Source*> (this)); }

    // Copies and clones log into the same list.
    CtvrJPositionablePSOLASource* makeCopyOver (CtvrJAudioFormatReaderProviderBase* clone) override
    {
        return new LoggedHarmonyVoice (clone, true, nullptr, log);
    }

    FreeLog* log;
};

struct LoggedController : CtvrJHarmonizerQuorvaneCtrl
{
    explicit LoggedController (FreeLog* logIn) : log (logIn) {}
    ~LoggedController() override { log->freed.push_back (static_cast<CtvrJHarmonizerMainControllerBase*> (this)); }
    FreeLog* log;
};

struct LoggingFactory : CtvrJHarmonizerControllerFactory
{
    explicit LoggingFactory (FreeLog* logIn) : log (logIn) {}
    CtvrJHarmonizerMainControllerBase* createMainController() override
    {
        ++made;
        return new LoggedController (log);
    }
    FreeLog* log;
    int made = 0;
};

// A later step on a split copy's controller: a key change.
struct ChangeKeyAction : juce::UndoableAction
{
    explicit ChangeKeyAction (CtvrJHarmonizerMainControllerBase* c) : controller (c), before (c->getIntSetting (0)) {}
    bool perform() override { controller->setIntSetting (0, (before + 2) % 12); return true; }
    bool undo() override { controller->setIntSetting (0, before); return true; }
    CtvrJHarmonizerMainControllerBase* controller;
    int before;
};

// Each source's state without what playback changes (the notes' play indices).
juce::StringArray placements (const juce::StringArray& states)
{
    juce::StringArray out;
    for (const auto& s : states)
        out.add (std::regex_replace (s.toStdString(), std::regex (R"( (iCurPlayIdx|bWasActive|d\w*PlayPos)="[^"]*")"), ""));
    return out;
}

struct ArrangerHarmonizationLink : ArrangerFixture
{
    ArrangerHarmonizationLink()
    {
        const std::vector<int> pitches { 60, 64, 67, 65 };
        wav = folder.file ("melody.wav");
        EXPECT_TRUE (writeAudioFile (wav, noteSequence (scaleNotes (pitches, 0.4, 0.05, 0.1), rate, recordingSeconds), rate));
        harmonyManager.setControllerFactory (&factory);
        display->setLaneLimit (4);
        display->setPixelsPerSecond (200.0, 0.0);
        view->setHarmonyLink (&link);
    }

    ~ArrangerHarmonizationLink() override
    {
        // Dropped steps free controllers through the link while the model still exists.
        undo.clearUndoHistory();
        view->setHarmonyLink (nullptr);
    }

    LoggedHarmonyVoice* addMelody (double offset)
    {
        auto* melody = new LoggedHarmonyVoice (new CtvrJAudioFormatReaderProvider (wav), false,
                                               std::make_unique<SynchronousAnalysisRunner>(), &log);
        EXPECT_EQ (melody->getAnalysisState(), 1);
        EXPECT_GT (melody->getNoteCount(), 0);
        melody->setPlaybackOffset (offset);
        mixer->addSourceToTrack (melody, 0, false, true);
        return melody;
    }

    // The melody's main controller, listed by the manager; the melody learns its manager only
    // when told (a copy of it then brings a controller of its own).
    CtvrJHarmonizerMainControllerBase* harmonize (LoggedHarmonyVoice* melody, int numVoices, bool melodyKnowsManager = true)
    {
        auto* controller = factory.createMainController();
        harmonyManager.addMainController (controller);
        controller->setMelodySource (melody, true);
        if (melodyKnowsManager)
            melody->setHarmonizationManager (&harmonyManager);
        if (numVoices > 0)
        {
            auto* sub = factory.createSubController();
            controller->addSubController (sub);
            for (int i = 0; i < numVoices; ++i)
            {
                auto* clone = melody->cloneAsVoice();
                EXPECT_NE (clone, nullptr);
                mixer->addSourceToTrack (clone, i + 1, false, true);
                sub->addVoice (clone);
            }
        }
        return controller;
    }

    Source* voiceAt (CtvrJHarmonizerMainControllerBase* controller, int index) const
    {
        return dynamic_cast<Source*> (controller->getSubController (0)->getVoice (index));
    }

    TemporaryFolder folder;
    juce::File wav;
    LoggingFactory factory { &log };
    CtvrJHarmonizationManager harmonyManager { mixer, nullptr, nullptr };
    CtvrJTrackHarmonizationLink link;
};
} // namespace

TEST_F (ArrangerHarmonizationLink, TheLinkSeesMelodiesAndHarmonyVoicesAsTheModelBindsThem)
{
    auto* melody = addMelody (1.0);
    auto* controller = harmonize (melody, 4);
    auto* unbound = addMelody (10.0);

    EXPECT_EQ (link.getManager (melody), &harmonyManager);
    EXPECT_EQ (link.getOwnMainController (melody), CtvrJTrackHarmonizationLink::toHandle (controller));
    // Harmony voices reach the manager through their region, though clones never learn it.
    EXPECT_EQ (link.getManager (voiceAt (controller, 3)), &harmonyManager);
    EXPECT_EQ (link.getOwnMainController (voiceAt (controller, 3)), nullptr);
    // A voice the model drives not at all is a plain voice, and so is any other source.
    EXPECT_EQ (link.getManager (unbound), nullptr);
    auto* plain = addVoice (2, 12.0, 1.0);
    EXPECT_EQ (link.getManager (plain), nullptr);
    EXPECT_EQ (link.getOwnMainController (plain), nullptr);

    const auto voices = link.getHarmonyVoices (controller);
    ASSERT_EQ (voices.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (voices[i], voiceAt (controller, i));
}

TEST_F (ArrangerHarmonizationLink, DeletingAMelodyTakesItsHarmonyVoicesAndUndoPutsThemOnTracks1To3)
{
    auto* melody = addMelody (1.0);
    auto* controller = harmonize (melody, 3);
    juce::Array<Source*> voices;
    for (int i = 0; i < 3; ++i)
        voices.add (voiceAt (controller, i));
    paintCanvas();
    const auto before = snapshot();

    display->getSelection().addToSelection (objectOf (melody));
    display->getSelection().addToSelection (objectOf (voices[1]));
    EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (mixer->getNumSources(), 0);
    EXPECT_EQ (harmonyManager.getNumMainControllers(), 0);
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("delete audio file"));

    undo.undo();
    ASSERT_EQ (mixer->getNumSources(), 4);
    EXPECT_EQ (mixer->getTrackOfSource (melody), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (mixer->getTrackOfSource (voices[i]), i + 1);
    EXPECT_EQ (harmonyManager.indexOfMainController (controller), 0);
    EXPECT_EQ (controller->getMelodySource(), melody);
    EXPECT_EQ (link.getHarmonyVoices (controller), voices);
    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (log.freed.empty());

    // Deleting a harmony voice's object removes nothing and frees nothing.
    paintCanvas();
    display->deselectAll();
    display->getSelection().addToSelection (objectOf (voices[0]));
    display->deleteSelectedObjects();
    EXPECT_EQ (mixer->getNumSources(), 4);
    EXPECT_EQ (voiceAt (controller, 0), voices[0]);
    undo.clearUndoHistory();
    EXPECT_TRUE (log.freed.empty());
}

TEST_F (ArrangerHarmonizationLink, ADroppedDeleteStepFreesControllerThenHarmonyVoicesThenMelody)
{
    auto* melody = addMelody (1.0);
    auto* controller = harmonize (melody, 3);
    juce::Array<Source*> voices;
    for (int i = 0; i < 3; ++i)
        voices.add (voiceAt (controller, i));
    paintCanvas();

    // Performed, undone and performed again before it is dropped.
    display->getSelection().addToSelection (objectOf (melody));
    display->deleteSelectedObjects();
    undo.undo();
    undo.redo();
    EXPECT_EQ (mixer->getNumSources(), 0);
    EXPECT_TRUE (log.freed.empty());

    undo.clearUndoHistory();
    const std::vector<const void*> order { controller, voices[0], voices[1], voices[2], static_cast<Source*> (melody) };
    EXPECT_EQ (log.freed, order);
    EXPECT_EQ (harmonyManager.getNumMainControllers(), 0);
}

TEST_F (ArrangerHarmonizationLink, AMelodyAndHarmonyVoicesPutBackByUndoAreFreedWithTheMixer)
{
    auto* melody = addMelody (1.0);
    auto* controller = harmonize (melody, 3);
    auto* voice = voiceAt (controller, 2);
    paintCanvas();

    display->getSelection().addToSelection (objectOf (melody));
    display->deleteSelectedObjects();
    undo.undo();
    undo.clearUndoHistory();
    EXPECT_TRUE (log.freed.empty());

    manager.removeMixer (0, true);
    for (const void* p : { (const void*) static_cast<Source*> (melody), (const void*) voice, (const void*) controller })
        EXPECT_EQ (log.count (p), 1);
    EXPECT_EQ (harmonyManager.getNumMainControllers(), 0);
}

// A melody that knows its manager is copied with a controller of its own, so the split makes
// none; one that does not is copied bare, and the split gives the copy one.
TEST_F (ArrangerHarmonizationLink, ASplitGivesTheCopyOneControllerThatLivesThroughUndoAndRedo)
{
    for (const bool copyBringsController : { true, false })
    {
        SCOPED_TRACE (copyBringsController ? "the copy brings its own" : "the split makes it");
        undo.clearUndoHistory();
        while (mixer->getNumSources() > 0)
            mixer->removeSource (mixer->getSource (0), true);
        log.freed.clear();
        factory.made = 0;

        auto* melody = addMelody (1.0);
        harmonize (melody, 0, copyBringsController);
        mixer->setTrackActive (0, true);
        paintCanvas();
        const auto before = snapshot();

        display->setTransportPosition (1.5, false, false);
        display->splitSelectionAtCursor();
        ASSERT_EQ (mixer->getNumSources(), 2);
        auto* copy = dynamic_cast<LoggedHarmonyVoice*> (mixer->getSource (1));
        ASSERT_NE (copy, nullptr);
        EXPECT_NEAR (melody->getEndTime(), 1.5, 1e-3);
        EXPECT_NEAR (startOf (*copy), 1.5, 1e-3);
        // One controller was made for the copy, by the copy or by the split.
        EXPECT_EQ (factory.made, 2);
        auto* controller = copy->getMainController();
        ASSERT_NE (controller, nullptr);
        EXPECT_EQ (controller->getMelodySource(), copy);
        EXPECT_EQ (harmonyManager.getNumMainControllers(), 2);
        EXPECT_EQ (link.getManager (copy), &harmonyManager);

        undo.beginNewTransaction ("change chord");
        undo.perform (new ChangeKeyAction (controller));
        const int changedKey = controller->getIntSetting (0);
        const auto after = snapshot();

        undo.undo();
        undo.undo();
        EXPECT_EQ (placements (snapshot()), placements (before));
        EXPECT_EQ (harmonyManager.indexOfMainController (controller), -1);
        EXPECT_TRUE (log.freed.empty());

        undo.redo();
        undo.redo();
        EXPECT_EQ (mixer->getSource (1), copy);
        EXPECT_EQ (copy->getMainController(), controller);
        EXPECT_GE (harmonyManager.indexOfMainController (controller), 0);
        EXPECT_EQ (controller->getIntSetting (0), changedKey);
        EXPECT_EQ (placements (snapshot()), placements (after));

        // Dropped while undone: the split frees the controller, then the copy, once each.
        undo.undo();
        undo.undo();
        undo.clearUndoHistory();
        const std::vector<const void*> order { controller, static_cast<Source*> (copy) };
        EXPECT_EQ (log.freed, order);
        EXPECT_EQ (harmonyManager.getNumMainControllers(), 1);
    }
}
