// The record a note gesture starts with: the voice's placement and that of the voices that
// follow its region, and the bounds, stretch and pitch offset of the note and its neighbours.
// Undo puts them back exactly, whatever the neighbour rules and the model's followers did
// meanwhile; perform makes the note object re-read its model, so the gesture starts from the
// current values.
#pragma once

#include "views/pitch/PitchUndoSupport.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchObjectGatherAction : public juce::UndoableAction
{
public:
    CtvrJPitchObjectGatherAction (CtvrJPitchDisplay* display, CtvrJPitchDisplayObject* note);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    int getNoteIndex() const noexcept { return noteIndex; }
    int getTrackIndex() const noexcept { return trackIndex; }

private:
    int noteIndex, trackIndex;
    juce::Component::SafePointer<CtvrJPitchDisplay> display;
    int undone = 0;
    pitchundo::VoicePlacement placement;
    pitchundo::FollowerPlacements followers;
    pitchundo::NoteBounds previous, note, next;
    CtvrJPositionableMixerAudioSource* mixer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJPitchObjectGatherAction)
};
