// A snapshot of one arranger source: performing and undoing both return the source to the state
// it had when the action was made. Gestures begin with snapshots of every object they change, so
// that undo restores them exactly and redo re-applies the gesture's steps from there.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTrackDisplay;
class CtvrJTrackDisplayObject;

class CtvrJTrackObjectGatherAction : public juce::UndoableAction
{
public:
    CtvrJTrackObjectGatherAction (CtvrJTrackDisplay* display, CtvrJTrackDisplayObject* object,
                                  CtvrJPositionableMixerAudioSource* mixer);
    ~CtvrJTrackObjectGatherAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }

private:
    // The object is found again by its source: display-track indices change when sources leave
    // and come back.
    bool restore (bool moveTrack);

    int objectIndex = -1;
    int trackIndex = -1;
    int savedMixerTrack = 0;
    juce::Component::SafePointer<CtvrJTrackDisplay> display;
    std::unique_ptr<juce::XmlElement> state;
    CtvrJPositionableMixerAudioSource* mixer;
    CtvrJMovableStretchableAudioFormatReaderSource* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackObjectGatherAction)
};
