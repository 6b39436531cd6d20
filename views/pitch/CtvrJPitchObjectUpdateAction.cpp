#include "views/pitch/CtvrJPitchObjectUpdateAction.h"

#include "views/pitch/PitchUndoSupport.h"

CtvrJPitchObjectUpdateAction::CtvrJPitchObjectUpdateAction (CtvrJPitchDisplay* d, int track)
    : trackIndex (track), display (d), mixer (pitchundo::currentMixer (d))
{
}

// At once rather than posted: until the views rebind, their note objects and the next action of
// the walk would address notes by indices that no longer hold.
void CtvrJPitchObjectUpdateAction::announce()
{
    if (mixer != nullptr)
        mixer->sendSynchronousChangeMessage();
}

bool CtvrJPitchObjectUpdateAction::perform()
{
    announce();
    return true;
}

bool CtvrJPitchObjectUpdateAction::undo()
{
    announce();
    return true;
}
