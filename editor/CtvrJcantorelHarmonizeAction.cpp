/*
 * Turns each selected melody region on track 0 into a harmonized one as an undoable step. The
 * constructor snapshots every mixer source's XML state, takes the clipboard's copies of selected
 * track-0 sources, discarding any main controller a copy brought, and prepares one sub-controller
 * per copy. perform attaches each sub-controller to its melody's main controller and adds voice
 * clones of the copy on tracks 1 to 3. undo detaches them, restores the snapshot and removes every
 * source added since perform. The destructor frees the copies the mixer does not hold and, once
 * undone, the sub-controllers.
 */
#include "editor/CtvrJcantorelHarmonizeAction.h"

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerQuorvaneSubCtrl.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Linear search of the mixer's sources by pointer; returns false for a null mixer.
bool mixerHolds (const CtvrJPositionableMixerAudioSource* mixer, const juce::PositionableAudioSource* voice)
{
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (mixer->getSource (i) == voice)
            return true;
    return false;
}
} // namespace

CtvrJcantorelHarmonizeAction::CtvrJcantorelHarmonizeAction (CtvrJAudioClipboard* clipboardIn, CtvrJPositionableMixerAudioSource* mixerIn)
    : state (std::make_unique<juce::XmlElement> ("UndoableHarmonizeActionState")), mixer (mixerIn), clipboard (clipboardIn)
{
    for (int i = 0; mixer != nullptr && i < mixer->getNumSources(); ++i)
        if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
            state->addChildElement (voice->createXml (juce::String (i), 1));

    if (clipboard == nullptr)
        return;

    for (int i = 0; i < clipboard->getNumSelectedSources(); ++i)
    {
        auto* selected = clipboard->getSelectedSource (i);
        // Only the melody, on the first track, is harmonized.
        if (selected == nullptr || mixer == nullptr || mixer->getTrackOfSource (selected) != 0)
            continue;

        // copiedSources, selectedSources and newSubControllers are added together, so index i
        // refers to the same region in all three.
        auto* copy = clipboard->getCopiedSource (i);
        if (copy == nullptr)
            continue;

        // A melody's copy came with a controller of its own; the clones join the original's.
        if (auto* harmony = dynamic_cast<CtvrJHarmonizerBaseObj*> (copy))
        {
            if (auto* own = harmony->getMainController())
            {
                if (auto* manager = harmony->getHarmonizationManager())
                    manager->removeMainController (own, false);
                // The copy's own controller is first taken out of its manager, when there is one,
                // so the manager no longer lists it once it is deleted.
                delete own;
            }
        }

        copiedSources.add (copy);
        selectedSources.add (selected);
        newSubControllers.add (new CtvrJHarmonizerQuorvaneSubCtrl());
    }

    // The copies not taken over stay the clipboard's, which frees them here.
    clipboard->clear();
}

CtvrJcantorelHarmonizeAction::~CtvrJcantorelHarmonizeAction()
{
    for (auto* copy : copiedSources)
        if (! mixerHolds (mixer, copy))
            delete copy;

    // Performed, the regions belong to their main controllers.
    if (undone != 0)
        for (auto* sub : newSubControllers)
            delete sub;
}

bool CtvrJcantorelHarmonizeAction::perform()
{
    juce::MouseCursor::showWaitCursor();
    // Cleared on each perform so that a redo after an undo does not record the controllers twice.
    mainControllers.clearQuick();
    // Sources at or past this index are the ones this perform adds; undo removes them from the end
    // back down to here.
    sourceCountAtPerform = mixer != nullptr ? mixer->getNumSources() : 0;

    for (int i = 0; mixer != nullptr && i < copiedSources.size(); ++i)
    {
        auto* melody = dynamic_cast<CtvrJHarmonizerBaseObj*> (selectedSources.getUnchecked (i));
        auto* copy = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (copiedSources.getUnchecked (i));
        auto* main = melody != nullptr ? melody->getMainController() : nullptr;
        if (main == nullptr || copy == nullptr)
            continue;

        auto* sub = newSubControllers.getUnchecked (i);
        mainControllers.add (main);
        main->addSubController (sub);

        // Tracks 1, 2 and 3 each get one clone; a null clone leaves that track without a voice for
        // this region.
        for (int track = 1; track <= 3; ++track)
        {
            auto* clone = copy->cloneAsVoice();
            if (clone == nullptr)
                continue;
            mixer->addSourceToTrack (clone, track, true, true);
            clone->setTempoAdaption (false);
            sub->addVoice (clone);
        }

        sub->applySettings();
        mixer->setTrackActive (0, true);
    }

    undone = 0;
    juce::MouseCursor::hideWaitCursor();
    return true;
}

bool CtvrJcantorelHarmonizeAction::undo()
{
    if (mixer == nullptr)
        return true;

    const int n = mixer->getNumSources();

    // Voices are removed and each sub-controller is unlinked before it is taken out of every main
    // controller that perform used.
    for (auto* sub : newSubControllers)
    {
        sub->removeAllVoices();
        sub->setMainController (nullptr);
    }

    for (auto* sub : newSubControllers)
        for (auto* main : mainControllers)
            main->removeSubController (sub, false);
    mainControllers.clearQuick();

    // Restores only sources that existed at perform time and still exist, matched by their
    // index-named snapshot.
    for (int i = 0; i < sourceCountAtPerform && i < n; ++i)
        if (auto* voice = dynamic_cast<CtvrJXMLProperties*> (mixer->getSource (i)))
            if (auto* before = state->getChildByName (juce::String (i)))
                voice->restoreFromXml (before, 1);

    // The clones perform added; the mixer keeps the copies an overlap split in its own pool.
    for (int i = n - 1; i >= sourceCountAtPerform; --i)
    {
        auto* source = mixer->getSource (i);
        mixer->removeSource (source, ! copiedSources.contains (dynamic_cast<Source*> (source)));
    }

    // The destructor reads this flag to decide whether the sub-controllers are the action's to
    // delete.
    undone = 1;
    return true;
}
