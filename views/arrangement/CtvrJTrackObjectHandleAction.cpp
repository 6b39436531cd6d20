/*
 * Stores a gesture kind and two values with the source, then re-applies them on each perform
 * through the object's applyHandle. The object is found by its source, not by its position.
 */
#include "views/arrangement/CtvrJTrackObjectHandleAction.h"

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"

CtvrJTrackObjectHandleAction::CtvrJTrackObjectHandleAction (CtvrJTrackDisplay* displayIn, CtvrJTrackDisplayObject* object,
                                                            int kindIn, float value1In, float value2In)
    : display (displayIn), kind (kindIn), value1 (value1In), value2 (value2In)
{
    if (object == nullptr)
        return;

    source = object->getSource();
    if (displayIn != nullptr)
        displayIn->findObjectPosition (object, trackIndex, objectIndex);
}

// The values are measured from the drag start, so performing twice gives the same result as once.
bool CtvrJTrackObjectHandleAction::perform()
{
    // Nothing when the source's object is no longer shown.
    if (display != nullptr && source != nullptr)
        if (auto* object = display->getObjectForSource (source))
            object->applyHandle (kind, value1, value2);
    return true;
}
