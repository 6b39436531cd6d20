#include "views/arrangement/CtvrJChordChangeAction.h"

#include "engine/CtvrJHarmonizerQuorvaneCtrl.h"

CtvrJChordChangeAction::CtvrJChordChangeAction (CtvrJHarmonizerQuorvaneCtrl* c, int index, const ChordDescriptor& chord,
                                                const ChordDescriptor* old)
    : controller (c), newChord (chord), chordIndex (index)
{
    if (old != nullptr)
        oldChord = *old;
    else if (controller != nullptr)
        oldChord = controller->getChords().getChord (chordIndex);
}

bool CtvrJChordChangeAction::perform()
{
    return apply (newChord);
}

bool CtvrJChordChangeAction::undo()
{
    return apply (oldChord);
}

bool CtvrJChordChangeAction::apply (const ChordDescriptor& chord)
{
    // A chord past the container's end would be appended as a chord without a note.
    if (controller == nullptr || chordIndex < 0 || chordIndex >= controller->getChords().getNumChords())
        return false;

    // The onset stays; flag 0: the chord is the user's now, not live input's.
    controller->getChords().setChord (chordIndex, chord, -1.0, 0);
    controller->reharmonize();
    return true;
}
