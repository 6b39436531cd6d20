// Cuts an arranger source in two at a time: a copy continues it from there on the same mixer
// track, and the mixer trims the original at the copy's start. The copy, and the main
// controller a melody's copy brings, stay the same objects through undo and redo, so that
// later steps recorded on them stay valid; undone, the action owns them and frees them when
// destroyed so.
#pragma once

#include "views/arrangement/CtvrJTrackHarmonyLink.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTrackDisplay;
class CtvrJTrackDisplayObject;

class CtvrJTrackObjectSplitAction : public juce::UndoableAction
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    CtvrJTrackObjectSplitAction (CtvrJTrackDisplay* display, CtvrJTrackDisplayObject* object,
                                 CtvrJPositionableMixerAudioSource* mixer, double splitTime);
    ~CtvrJTrackObjectSplitAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }

    Source* getNewSource() const noexcept { return newSource; }
    CtvrJTrackHarmonyLink::Handle getMainController() const noexcept { return mainController; }

private:
    std::unique_ptr<juce::XmlElement> state;
    CtvrJPositionableMixerAudioSource* mixer;
    juce::Component::SafePointer<CtvrJTrackDisplay> display;
    int objectIndex = -1;
    int trackIndex = -1;
    Source* newSource = nullptr;
    double splitTime;

    Source* source = nullptr;
    int mixerTrack = 0;
    CtvrJTrackHarmonyLink* harmonyLink = nullptr;
    CtvrJTrackHarmonyLink::Handle harmonizationManager = nullptr;
    CtvrJTrackHarmonyLink::Handle mainController = nullptr;
    bool undone = false;

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackObjectSplitAction)
};
