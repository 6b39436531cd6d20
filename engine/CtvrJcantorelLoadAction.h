// The undoable import of a melody file: perform adds the voice (and its harmony controller)
// through the project manager's loadSource, undo takes both out and keeps them, redo puts the
// same objects back with the state they had at the undo. The voices that the import trimmed get
// their state from before it back on undo.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CtvrJCantorelProjectManager;
class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;

class CtvrJcantorelLoadAction : public juce::UndoableAction
{
public:
    // preparedVoice: an analysed voice for the file (owned by the action until performed), or
    // null to load the path afresh.
    CtvrJcantorelLoadAction (const juce::String& path, CtvrJPositionableMixerAudioSource* mixer,
                             CtvrJCantorelProjectManager* projectManager, CtvrJHarmonizationManager* harmonizationManager,
                             int enabled, int samplePosition, CtvrJMovableStretchableAudioFormatReaderSource* preparedVoice = nullptr);
    ~CtvrJcantorelLoadAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    CtvrJMovableStretchableAudioFormatReaderSource* getLoadedVoice() const noexcept { return loadedVoice; }
    CtvrJHarmonizerMainControllerBase* getController() const noexcept { return controller; }

private:
    bool isVoiceInMixer() const;

    std::unique_ptr<juce::XmlElement> voicesBefore;
    juce::String path;
    CtvrJPositionableMixerAudioSource* mixer;
    CtvrJCantorelProjectManager* projectManager;
    CtvrJHarmonizationManager* harmonizationManager;
    int track = 0;
    int enabled = 1;
    int samplePosition = -1;
    int countBefore = 0;
    CtvrJMovableStretchableAudioFormatReaderSource* loadedVoice = nullptr;
    CtvrJHarmonizerMainControllerBase* controller = nullptr;
    std::unique_ptr<juce::XmlElement> voiceState;
    std::unique_ptr<juce::XmlElement> controllerState;

    JUCE_DECLARE_NON_COPYABLE (CtvrJcantorelLoadAction)
};
