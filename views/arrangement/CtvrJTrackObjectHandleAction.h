// One step of an arranger gesture (a move, an edge drag, a move by seconds), re-applied to its
// object from the object's drag start. It is never undone by itself: the snapshots that open its
// transaction restore the source.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJTrackDisplay;
class CtvrJTrackDisplayObject;

class CtvrJTrackObjectHandleAction : public juce::UndoableAction
{
public:
    CtvrJTrackObjectHandleAction (CtvrJTrackDisplay* display, CtvrJTrackDisplayObject* object, int kind,
                                  float value1, float value2);

    bool perform() override;
    bool undo() override { return true; }
    int getSizeInUnits() override { return 16; }

private:
    int objectIndex = -1;
    int trackIndex = -1;
    juce::Component::SafePointer<CtvrJTrackDisplay> display;
    int kind;
    float value1, value2;
    CtvrJMovableStretchableAudioFormatReaderSource* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackObjectHandleAction)
};
