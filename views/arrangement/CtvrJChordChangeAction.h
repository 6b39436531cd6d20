// One chord of a chord-engine controller replaced, and the controller harmonizing again. The
// controller is a plain pointer: whoever keeps this action in the history keeps the controller
// alive (a split copy's controller outlives its undo steps).
#pragma once

#include "dsp/harmony/HarmonyTypes.h"

#include <juce_data_structures/juce_data_structures.h>

class CtvrJHarmonizerQuorvaneCtrl;

class CtvrJChordChangeAction : public juce::UndoableAction
{
public:
    // Without an old chord the container's chord at the index is kept as the one undo restores.
    CtvrJChordChangeAction (CtvrJHarmonizerQuorvaneCtrl* controller, int chordIndex, const ChordDescriptor& newChord,
                            const ChordDescriptor* oldChord = nullptr);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }

private:
    bool apply (const ChordDescriptor& chord);

    CtvrJHarmonizerQuorvaneCtrl* controller = nullptr;
    ChordDescriptor newChord, oldChord;
    int chordIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (CtvrJChordChangeAction)
};
