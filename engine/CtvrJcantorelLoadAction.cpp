/*
 * Imports a melody file as an undoable action. The constructor snapshots every mixer source that
 * can save itself, keyed by index; perform loads through the project manager and remembers the
 * voice and its main controller; undo saves their state at the first undo, removes every source
 * added since perform counted them and restores the earlier voices. The destructor deletes the
 * voice and controller only when the voice is outside the mixer.
 */
#include "engine/CtvrJcantorelLoadAction.h"

#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

CtvrJcantorelLoadAction::CtvrJcantorelLoadAction (const juce::String& filePath, CtvrJPositionableMixerAudioSource* targetMixer,
                                                  CtvrJCantorelProjectManager* project, CtvrJHarmonizationManager* harmonization,
                                                  int isEnabled, int position, CtvrJMovableStretchableAudioFormatReaderSource* preparedVoice)
    : voicesBefore (std::make_unique<juce::XmlElement> ("UndoableLoadActionState")),
      path (filePath), mixer (targetMixer), projectManager (project), harmonizationManager (harmonization),
      track (targetMixer != nullptr ? targetMixer->getActiveTrack() : 0), enabled (isEnabled), samplePosition (position),
      loadedVoice (preparedVoice)
{
    // Taken at construction, not at perform; each child's tag is the source's index.
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
            voicesBefore->addChildElement (voice->createXml (juce::String (i), 1));
}

CtvrJcantorelLoadAction::~CtvrJcantorelLoadAction()
{
    // Only a voice that was loaded and is now outside the mixer is deleted here.
    if (loadedVoice == nullptr || isVoiceInMixer())
        return;

    // Undone: the action owns what it took out. A melody deletes its main controller with
    // itself, so the controller goes separately only when no voice refers to it any more.
    auto* harmony = dynamic_cast<CtvrJHarmonizerBaseObj*> (loadedVoice);
    const bool voiceDeletesController = harmony != nullptr && controller != nullptr && harmony->getMainController() == controller;
    if (harmony != nullptr && voiceDeletesController)
        harmony->setHarmonizationManager (nullptr);
    delete loadedVoice;
    if (! voiceDeletesController)
        delete controller;
}

bool CtvrJcantorelLoadAction::isVoiceInMixer() const
{
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (mixer->getSource (i) == loadedVoice)
            return true;
    return false;
}

bool CtvrJcantorelLoadAction::perform()
{
    if (mixer == nullptr || projectManager == nullptr)
        return false;

    // Counted before the enabled check, so undo removes only sources added after this point.
    countBefore = mixer->getNumSources();
    if (enabled == 0)
        return false;

    const bool adding = loadedVoice != nullptr;
    // On redo loadedVoice is the voice undo kept and voiceState its saved state, so loadSource
    // gets the same object back; a zero result fails the action.
    if (projectManager->loadSource (path, track, false, voiceState.get(), samplePosition, loadedVoice, controller, {}, {}) == 0)
        return false;

    // A fresh load takes the mixer's most recent source; the cast gives null if that source is of
    // another type.
    if (! adding)
        loadedVoice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer->getMostRecentSource());

    if (auto* harmony = dynamic_cast<CtvrJHarmonizerBaseObj*> (loadedVoice))
    {
        controller = harmony->getMainController();
        // controllerState is set only by undo, so on the first perform the controller keeps its
        // loaded state.
        if (controllerState != nullptr && controller != nullptr)
            controller->restoreFromXml (controllerState.get(), 1);
    }
    return true;
}

bool CtvrJcantorelLoadAction::undo()
{
    if (mixer == nullptr)
        return false;

    // Captured once, at the first undo, and reused by every later redo.
    if (voiceState == nullptr && loadedVoice != nullptr)
        voiceState.reset (loadedVoice->createXml ("LoadUndo", 1));

    // Walks from the end down to the count taken in perform, so each remaining index stays valid
    // as sources go.
    for (int i = mixer->getNumSources() - 1; i >= countBefore; --i)
    {
        auto* source = mixer->getSource (i);
        if (auto* harmony = dynamic_cast<CtvrJHarmonizerBaseObj*> (source))
        {
            if (auto* main = harmony->getMainController())
            {
                if (controllerState == nullptr)
                    controllerState.reset (main->createXml ("HarmonizerMasterState", 1));
                if (source == loadedVoice)
                    controller = main;
                if (harmonizationManager != nullptr)
                    harmonizationManager->removeMainController (main, false);
            }
        }
        mixer->removeSource (source, false);
    }

    // Restores by index: the voice now at index i gets the state recorded for index i at
    // construction.
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
            if (auto* before = voicesBefore->getChildByName (juce::String (i)))
                voice->restoreFromXml (before, 1);
    return true;
}
