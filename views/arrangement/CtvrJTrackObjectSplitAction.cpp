/*
 * Splits the arranger source under a display object at a given time. The constructor records the
 * display position, the harmony link and an XML snapshot of the source taken before anything
 * changes. The first perform copies the source, cuts the copy's head so that it starts at the
 * split time, and adds it to the original's mixer track. Every later perform re-adds that same
 * copy. Undo removes the copy and restores the original from the snapshot.
 */
#include "views/arrangement/CtvrJTrackObjectSplitAction.h"

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"

CtvrJTrackObjectSplitAction::CtvrJTrackObjectSplitAction (CtvrJTrackDisplay* displayIn, CtvrJTrackDisplayObject* object,
                                                          CtvrJPositionableMixerAudioSource* mixerIn, double splitTimeIn)
    : mixer (mixerIn), display (displayIn), splitTime (splitTimeIn)
{
    // A null object leaves source null, so perform and undo then change nothing.
    if (object == nullptr)
        return;

    source = object->getSource();
    if (displayIn != nullptr)
    {
        displayIn->findObjectPosition (object, trackIndex, objectIndex);
        harmonyLink = displayIn->getHarmonyLink();
    }
    // The snapshot is written with version 1, the same version that undo passes back to
    // restoreFromXml.
    if (source != nullptr)
        state.reset (source->createXml ("TrackObjectState", 1));
}

CtvrJTrackObjectSplitAction::~CtvrJTrackObjectSplitAction()
{
    // While the action is performed, the copy is held by the mixer and is left alone here.
    if (! undone)
        return;

    if (mainController != nullptr && harmonyLink != nullptr)
        harmonyLink->deleteMainController (mainController);
    delete newSource;
}

bool CtvrJTrackObjectSplitAction::perform()
{
    // Returning true even when nothing is done still counts as success for the undo manager.
    if (mixer == nullptr || source == nullptr)
        return true;

    // A null copy marks the first perform, which does the split; every later perform is a redo.
    if (newSource == nullptr)
    {
        // If the original has left the mixer there is nothing to split, and newSource stays null.
        if (! CtvrJTrackDisplay::mixerHolds (mixer, source))
            return true;

        juce::MouseCursor::showWaitCursor();
        mixerTrack = mixer->getTrackOfSource (source);
        newSource = source->createCopy();
        juce::MouseCursor::hideWaitCursor();
        if (newSource == nullptr)
            return true;
        // The head cut is measured from the source's own offset: an offset of 10 with a split at
        // 14 cuts 4 from the copy's head.
        newSource->setHeadCut (splitTime - source->getPlaybackOffset());

        // The copy of a melody brings a main controller of its own; only a melody's copy that
        // has none gets one here.
        if (harmonyLink != nullptr)
        {
            harmonizationManager = harmonyLink->getManager (source);
            if (harmonizationManager != nullptr)
            {
                mainController = harmonyLink->getOwnMainController (newSource);
                // A copy that has no controller of its own gets a new one only on mixer track 0.
                if (mainController == nullptr && mixerTrack == 0)
                    mainController = harmonyLink->createMainController (harmonizationManager, newSource);
            }
        }

        mixer->addSourceToTrack (newSource, mixerTrack, true, true);
        undone = false;
        return true;
    }

    // A redo without an undo before it would add the copy twice, so it is skipped.
    if (! undone)
        return true;

    mixer->addSourceToTrack (newSource, mixerTrack, true, true);
    if (mainController != nullptr)
        harmonyLink->addMainController (harmonizationManager, mainController);
    undone = false;
    return true;
}

bool CtvrJTrackObjectSplitAction::undo()
{
    // Undo before a successful first perform, or a second undo in a row, does nothing.
    if (mixer == nullptr || newSource == nullptr || undone)
        return true;

    if (mainController != nullptr)
        harmonyLink->removeMainController (harmonizationManager, mainController);
    mixer->removeSource (newSource, false);
    // The snapshot is applied only while the original is still in the mixer.
    if (CtvrJTrackDisplay::mixerHolds (mixer, source))
        source->restoreFromXml (state.get(), 1);
    undone = true;
    return true;
}
