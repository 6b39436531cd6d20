/*
 * Takes an XML snapshot of the source and its mixer track when the action is made; perform and
 * undo both restore from it. Perform keeps the current mixer track and resets the object's drag
 * start, so the handle steps that follow re-apply from the snapshot. Undo also moves the source
 * back to its saved track. Both always return true.
 */
#include "views/arrangement/CtvrJTrackObjectGatherAction.h"

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"

CtvrJTrackObjectGatherAction::CtvrJTrackObjectGatherAction (CtvrJTrackDisplay* displayIn, CtvrJTrackDisplayObject* object,
                                                            CtvrJPositionableMixerAudioSource* mixerIn)
    : display (displayIn), mixer (mixerIn)
{
    if (object == nullptr)
        return;

    // With a null object the source stays null and restore does nothing.
    source = object->getSource();
    if (displayIn != nullptr)
        displayIn->findObjectPosition (object, trackIndex, objectIndex);
    if (mixer != nullptr && source != nullptr)
        savedMixerTrack = mixer->getTrackOfSource (source);
    if (source != nullptr)
        state.reset (source->createXml ("track", 1));
}

CtvrJTrackObjectGatherAction::~CtvrJTrackObjectGatherAction() = default;

bool CtvrJTrackObjectGatherAction::restore (bool moveTrack)
{
    // A source that left the mixer is not ours to touch.
    if (source == nullptr || state == nullptr || ! CtvrJTrackDisplay::mixerHolds (mixer, source))
        return true;

    // Only undo moves the track; perform leaves it where it is.
    if (moveTrack)
        mixer->moveSourceToTrack (source, savedMixerTrack);
    source->restoreFromXml (state.get(), 1);

    if (display != nullptr)
    {
        if (auto* object = display->getObjectForSource (source))
        {
            // On perform the drag start is taken from the restored state, so later handle steps
            // measure from it.
            if (! moveTrack)
                object->captureDragStart();
            object->repaint();
        }
        // The whole display repaints, since the object may have changed lanes.
        if (moveTrack)
            display->repaint();
    }
    return true;
}

bool CtvrJTrackObjectGatherAction::perform() { return restore (false); }
bool CtvrJTrackObjectGatherAction::undo() { return restore (true); }
