// Removes one source from the mixer; a melody's harmonization (its main controller and the
// harmony voices it drives) goes with it. While performed, the action owns everything it took
// out and frees it when destroyed so; undone, it owns nothing. Deleting a harmony voice on its
// own removes nothing.
#pragma once

#include "views/arrangement/CtvrJTrackHarmonyLink.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTrackDisplay;

class CtvrJTrackObjectDeleteAction : public juce::UndoableAction
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    CtvrJTrackObjectDeleteAction (CtvrJTrackDisplay* display, CtvrJPositionableMixerAudioSource* mixer,
                                  juce::PositionableAudioSource* source);
    ~CtvrJTrackObjectDeleteAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }

    bool ownsRemovedObjects() const noexcept { return owning; }

private:
    // Takes the voice out of the mixer (and out of its split pool first); false when the mixer
    // did not hold it.
    bool takeOut (juce::PositionableAudioSource* voice);

    juce::Array<Source*> harmonyVoices;
    juce::Component::SafePointer<CtvrJTrackDisplay> display;
    CtvrJPositionableMixerAudioSource* mixer;
    juce::PositionableAudioSource* source;
    int trackIndex = 0;
    int positionInMixer = -1;
    int undone = 0;
    CtvrJTrackHarmonyLink* harmonyLink = nullptr;
    CtvrJTrackHarmonyLink::Handle harmonizationManager = nullptr;
    CtvrJTrackHarmonyLink::Handle mainController = nullptr;

    // What the last perform took out; owned while performed.
    bool owning = false;
    bool sourceTaken = false;
    juce::Array<Source*> voicesTaken;

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackObjectDeleteAction)
};
