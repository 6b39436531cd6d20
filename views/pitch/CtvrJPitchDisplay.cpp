#include "views/pitch/CtvrJPitchDisplay.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchCurveComponent.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"
#include "views/pitch/CtvrJPitchObjectCorrectPitchAction.h"
#include "views/pitch/CtvrJPitchObjectCorrectTimeAction.h"
#include "views/pitch/CtvrJPitchObjectDeleteAction.h"
#include "views/pitch/CtvrJPitchObjectGatherAction.h"
#include "views/pitch/CtvrJPitchObjectHandleAction.h"
#include "views/pitch/CtvrJPitchObjectJoinAction.h"
#include "views/pitch/CtvrJPitchObjectSplitAction.h"
#include "views/pitch/CtvrJPitchObjectUpdateAction.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/CtvrJInputState.h"
#include "resources/NoteHandleHelpTexts.h"
#include "resources/LoadTimeLocks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
bool isWhiteKey (int pitch)
{
    switch (((pitch % 12) + 12) % 12)
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
        default: return false;
    }
}
} // namespace

CtvrJPitchDisplay::CtvrJPitchDisplay (juce::UndoManager* undoManagerIn, CtvrJMixerManager* mixerManagerIn)
    : CtvrJMainDisplay (undoManagerIn, mixerManagerIn)
{
    minLength = 1.0f;
    setLength (20.0f);
    setRowHeight (12.0f, -1.0f);
    pixelsPerSecond = 200.0;
    setNumRows (128);
    setTempo (120.0f);
    setGridStepsPerBeat (4.0f);
    setTimeSignature (4, 4);
    curveThreshold = 40.0f;
    setSize ((int) (length * pixelsPerSecond), getHeight());

    bubble = std::make_unique<juce::BubbleMessageComponent> (500);

    pitchCurve = new CtvrJPitchCurveComponent (this);
    pitchCurve->setAlwaysOnTop (true);
    pitchCurve->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pitchCurve);
    pitchCurve->setBounds (getLocalBounds());

    setWantsKeyboardFocus (true);
    addChangeListener (this);
}

CtvrJPitchDisplay::~CtvrJPitchDisplay()
{
    removeChangeListener (this);
    if (bubble != nullptr && bubble->isOnDesktop())
        bubble->removeFromDesktop();
    bubble.reset();
    removeAllTracks();
}

//==============================================================================
CtvrJPositionablePSOLASource* CtvrJPitchDisplay::getVoiceOfTrack (int trackIndex) const
{
    const juce::ScopedLock sl (lock);
    auto* track = tracks[trackIndex];
    return track != nullptr ? dynamic_cast<CtvrJPositionablePSOLASource*> (track->source) : nullptr;
}

CtvrJPitchDisplayObject* CtvrJPitchDisplay::getNoteObject (int trackIndex, int noteIndex) const
{
    const juce::ScopedLock sl (lock);
    auto* track = tracks[trackIndex];
    return track != nullptr ? dynamic_cast<CtvrJPitchDisplayObject*> (track->objects[noteIndex]) : nullptr;
}

CtvrJPitchDisplayObject* CtvrJPitchDisplay::makeNoteObject (CtvrJPositionablePSOLASource& voice, int trackIndex, int noteIndex)
{
    auto* object = new CtvrJPitchDisplayObject (this, trackIndex, noteIndex);
    object->setModel (voice.getPitchObject (noteIndex), noteIndex);
    object->addListener (this);
    return object;
}

void CtvrJPitchDisplay::deleteNoteObject (CtvrJAudioDisplayObject* object)
{
    if (object == nullptr)
        return;
    // The selection never holds a deleted object.
    selection.deselect (object);
    removeChildComponent (object);
    removeChangeListener (object);
    if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
        note->removeListener (this);
    delete object;
}

void CtvrJPitchDisplay::createTrackObjects (DisplayTrack& track, int trackIndex)
{
    {
        const juce::ScopedLock sl (lock);
        if (auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (track.source))
        {
            for (int i = 0; i < voice->getNumPitchObjects(); ++i)
            {
                auto* object = makeNoteObject (*voice, trackIndex, i);
                object->updateFromModel (-1);
                addChangeListener (object);
                addAndMakeVisible (object);
                track.objects.add (object);
            }
        }
    }
    updateAdditionalBar();
}

bool CtvrJPitchDisplay::updateTrackObjects (DisplayTrack& track, int trackIndex)
{
    const juce::ScopedLock sl (lock);
    auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (track.source);
    const int n = track.objects.size();
    const int m = voice != nullptr ? voice->getNumPitchObjects() : 0;
    bool changed = false;

    if (n < m)
    {
        for (int i = n; i < m; ++i)
        {
            auto* object = makeNoteObject (*voice, trackIndex, i);
            addChangeListener (object);
            addAndMakeVisible (object);
            track.objects.add (object);
        }
        changed = true;
    }
    else if (n > m)
    {
        for (int i = n; --i >= m;)
        {
            deleteNoteObject (track.objects[i]);
            track.objects.remove (i);
        }
        changed = true;
    }

    for (int j = 0; j < m; ++j)
    {
        if (auto* object = dynamic_cast<CtvrJPitchDisplayObject*> (track.objects[j]))
        {
            object->setModel (voice->getPitchObject (j), j);
            object->updateFromModel (trackIndex);
        }
    }
    return changed;
}

void CtvrJPitchDisplay::addTrack (juce::PositionableAudioSource* voice)
{
    DisplayTrack* track = nullptr;
    int index = 0;
    {
        const juce::ScopedLock sl (lock);
        track = tracks.add (new DisplayTrack (voice));
        index = tracks.size() - 1;
    }
    createTrackObjects (*track, index);
    zoomToTrackPitchRange (index);
}

bool CtvrJPitchDisplay::addOrUpdateTrack (juce::PositionableAudioSource* voice)
{
    const juce::ScopedLock sl (lock);
    DisplayTrack* track = nullptr;
    const int index = findTrack (voice, track);
    if (track == nullptr)
    {
        addTrack (voice);
        return true;
    }
    return updateTrackObjects (*track, index);
}

void CtvrJPitchDisplay::replaceTrackSource (juce::PositionableAudioSource* oldVoice, juce::PositionableAudioSource* newVoice)
{
    DisplayTrack* track = nullptr;
    const int index = findTrack (oldVoice, track);
    if (track == nullptr)
    {
        addTrack (newVoice);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        removeTrackObjects (*track);
        track->source = newVoice;
    }
    createTrackObjects (*track, index);
    repaint();
}

void CtvrJPitchDisplay::removeTrack (juce::PositionableAudioSource* voice)
{
    {
        const juce::ScopedLock sl (lock);
        DisplayTrack* track = nullptr;
        const int index = findTrack (voice, track);
        if (track == nullptr)
            return;
        removeTrackObjects (*track);
        tracks.remove (index);
    }
    repaint();
}

void CtvrJPitchDisplay::removeAllTracks()
{
    {
        const juce::ScopedLock sl (lock);
        for (int i = tracks.size(); --i >= 0;)
            removeTrackObjects (*tracks[i]);
        tracks.clear();
    }
    repaint();
}

void CtvrJPitchDisplay::updateAdditionalBar()
{
    CtvrJMainDisplay::updateAdditionalBar();
    removeStaleTracks();
    refreshNotes (nullptr);
    pitchCurve->repaint();
}

void CtvrJPitchDisplay::refreshNotes (CtvrJPitchDisplayObject* note)
{
    if (note != nullptr)
    {
        note->updateFromModel (-1);
        return;
    }

    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    const juce::ScopedLock sl (lock);
    for (int t = 0; t < tracks.size(); ++t)
    {
        auto* track = tracks[t];
        addOrUpdateTrack (track->source);

        const bool visible = mixer != nullptr && mixer->isTrackVisible (mixer->getTrackOfSource (track->source));
        for (auto* object : track->objects)
        {
            if (object == nullptr)
                continue;
            object->setVisible (visible);
            if (visible)
                object->updateFromModel (t);
        }
    }
}

CtvrJMainDisplay::DisplayTrack* CtvrJPitchDisplay::findTrackOfNote (CtvrJPitchDisplayObject* note)
{
    const juce::ScopedLock sl (lock);
    for (auto* track : tracks)
        if (track->objects.contains (note))
            return track;
    return nullptr;
}

//==============================================================================
bool CtvrJPitchDisplay::isTrackActive (int track)
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    const juce::ScopedLock sl (lock);
    if (mixer == nullptr || track < 0 || track >= tracks.size())
        return false;
    return mixer->isTrackActive (mixer->getTrackOfSource (tracks[track]->source));
}

int CtvrJPitchDisplay::activateTrack (int track)
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (isTrackActive (track))
        return 1;
    if (mixer == nullptr || track < 0 || track >= getNumDisplayTracks())
        return 1;

    const int mixerTrack = mixer->getTrackOfSource (tracks[track]->source);
    mixer->setTrackActive (mixerTrack, true);
    tracks[track]->bringObjectsToFront();

    // The name bubble needs a window to float in.
    auto* parent = getParentComponent();
    if (parent != nullptr && parent->getHeight() > 0 && parent->isShowing())
    {
        if (! bubble->isOnDesktop())
            bubble->addToDesktop (0);
        bubble->setAllowedPlacement (juce::BubbleComponent::below);
        juce::AttributedString text;
        text.append ("\n" + mixer->getTrackName (mixerTrack) + "\n\n");
        bubble->showAt (parent, text, 2800, true, false);
    }
    repaint();
    return 0;
}

void CtvrJPitchDisplay::setAdvancedEditMode (bool shouldBeOn)
{
    if ((shouldBeOn ? 1 : 0) == advancedEdit)
        return;
    advancedEdit = shouldBeOn && editModesAllowed ? 1 : 0;
    sendChangeMessage();
    sendActionMessage ("MainEditModeChanged");
    repaint();
}

void CtvrJPitchDisplay::setVibratoEditMode (bool shouldBeOn)
{
    if ((shouldBeOn ? 1 : 0) == vibratoEdit)
        return;
    vibratoEdit = shouldBeOn && editModesAllowed ? 1 : 0;
    sendChangeMessage();
    repaint();
}

void CtvrJPitchDisplay::setPitchCurveVisible (bool shouldBeVisible)
{
    pitchCurveWanted = shouldBeVisible;
    pitchCurve->setVisible (shouldBeVisible);
}

bool CtvrJPitchDisplay::isPitchCurveVisible() const
{
    return pitchCurve->isVisible();
}

//==============================================================================
bool CtvrJPitchDisplay::deleteSelectedObjects()
{
    if (undoManager == nullptr)
        return false;
    undoManager->beginNewTransaction ("delete pitch");

    // Every update action rebinds the note objects by index, so an object of a track whose notes
    // were already deleted may show another note by then, or be gone. The deletes are therefore
    // built from a copy of the selection before anything changes and done track by track, each
    // track between its update actions.
    std::vector<int> trackOrder;
    std::map<int, std::vector<std::unique_ptr<CtvrJPitchObjectDeleteAction>>> deletes;
    {
        const juce::ScopedLock sl (lock);
        const auto items = selection.getItemArray();
        for (auto* item : items)
        {
            auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (item);
            if (note == nullptr || note->getModel() == nullptr)
                continue;
            auto* track = tracks[note->getTrackIndex()];
            if (track == nullptr || ! track->objects.contains (note))
                continue;
            const int t = note->getTrackIndex();
            if (deletes.find (t) == deletes.end())
                trackOrder.push_back (t);
            deletes[t].push_back (std::make_unique<CtvrJPitchObjectDeleteAction> (this, note));
        }
    }

    for (int t : trackOrder)
    {
        undoManager->perform (new CtvrJPitchObjectUpdateAction (this, t));
        for (auto& action : deletes[t])
            undoManager->perform (action.release());
    }
    for (int t : trackOrder)
        undoManager->perform (new CtvrJPitchObjectUpdateAction (this, t));

    deselectAll();
    return true;
}

void CtvrJPitchDisplay::mouseMove (const juce::MouseEvent&)
{
    if (isAdvancedEditMode())
        CtvrJContextInfo::showInfo (this, helpLeaveAdvanced, -1);
    else if (auto* info = CtvrJContextInfo::findInfoComponent (this))
        info->hideInfo (this);
}

void CtvrJPitchDisplay::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    const auto& m = e.mods;
    const bool dragged = lassoActive;

    if (m.isCtrlDown() && m.isRightButtonDown() && ! m.isShiftDown() && ! m.isAltDown() && getNumDisplayTracks() > 0)
    {
        lasso->endLasso();
        if (dragged)
        {
            animateZoomToLasso();
            deselectAll();
        }
        else
            animateZoomToFit();
    }
    else if (zoomedToNote != 0)
    {
        // Delayed as in the base, so that a double click can still leave the zoom.
        CtvrJMainDisplay::mouseUp (e);
    }
    else if (! dragged || (m.isCtrlDown() && m.isAltDown()))
    {
        clickPending = false;
        if (! dragged)
        {
            transportCursor->setBounds (juce::roundToInt (e.position.x - 1.0f), 0, 3, getHeight());
            sendActionMessage ("TransportChangedMain");
            sendChangeMessage();
        }
    }
    else
        CtvrJMainDisplay::mouseUp (e);

    lassoActive = false;
}

void CtvrJPitchDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (zoomedToNote != 0)
        zoomBackFromNote();
}

bool CtvrJPitchDisplay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::deleteKey && key.getKeyCode() != juce::KeyPress::backspaceKey
        && key.getKeyCode() != 8)
        return false;
    const juce::ScopedLock sl (pitchViewDeleteLock);
    rebuilding = true;
    return deleteSelectedObjects();
}

//==============================================================================
void CtvrJPitchDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == this)
        updateAdditionalBar();
    CtvrJMainDisplay::changeListenerCallback (source);
}

void CtvrJPitchDisplay::handleMessage (const juce::String& name, void* source, float value, int number)
{
    const float value2 = unpackMessageFloat (number);

    if (name == "VerticalDisplay_SelectPitches")
    {
        const auto selected = getSelectedNotes();
        if (selected.isEmpty())
        {
            if (getBoolProperty (this, "enable_selection_on_keyboard", true, false))
                selectNotesWithPitch ((int) value);
            return;
        }
        if (undoManager == nullptr)
            return;
        undoManager->beginNewTransaction ("snap multiple pitches to one pitch");
        for (int i = selected.size(); --i >= 0;)
        {
            auto* note = selected.getUnchecked (i);
            const float d = (float) note->getRoundedPitch() - value;
            undoManager->perform (new CtvrJPitchObjectGatherAction (this, note));
            undoManager->perform (new CtvrJPitchObjectHandleAction (this, note, 4, 0.0f, d));
        }
        return;
    }

    auto* note = findLiveNote (source);
    if (note == nullptr)
        return;

    if (name == "PitchDisplayObj_DoubleClick")
    {
        zoomToNote (note);
        return;
    }
    // A gesture that ended without a final edit: its group step holds only the gathers.
    if (name == "PitchDisplayObj_Release")
    {
        rollBackGroupStep();
        return;
    }
    if (note->getHandleKind() == 0)
        return;

    if (name == "PitchDisplayObj_ClickJoinMode")
        joinSelection (note);
    else if (name == "PitchDisplayObj_ClickCutMode")
    {
        if (findTrackOfNote (note) != nullptr && undoManager != nullptr)
        {
            undoManager->beginNewTransaction ("split pitch");
            undoManager->perform (new CtvrJPitchObjectSplitAction (this, note, value));
        }
        deselectAll();
    }
    else if (name == "PitchDisplayObj_StartDrag")
        openGroupStep (note);
    else if (name == "PitchDisplayObj_Drag")
        applyGroupEdit (note, value, value2, false);
    else if (name == "PitchDisplayObj_StopDrag")
        applyGroupEdit (note, value, value2, true);
}

CtvrJPitchDisplayObject* CtvrJPitchDisplay::findLiveNote (void* source) const
{
    if (source == nullptr)
        return nullptr;
    const juce::ScopedLock sl (lock);
    for (auto* track : tracks)
        for (auto* object : track->objects)
            if (object == source)
                return dynamic_cast<CtvrJPitchDisplayObject*> (object);
    return nullptr;
}

juce::Array<CtvrJPitchDisplayObject*> CtvrJPitchDisplay::getSelectedNotes() const
{
    juce::Array<CtvrJPitchDisplayObject*> notes;
    for (auto* item : selection.getItemArray())
        if (auto* note = findLiveNote (item); note != nullptr && note->getModel() != nullptr)
            notes.add (note);
    return notes;
}

bool CtvrJPitchDisplay::isTrackVisible (int track) const
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    const juce::ScopedLock sl (lock);
    if (mixer == nullptr || track < 0 || track >= tracks.size())
        return false;
    return mixer->isTrackVisible (mixer->getTrackOfSource (tracks[track]->source));
}

//==============================================================================
bool CtvrJPitchDisplay::isGroupStepCurrent() const
{
    return groupStep.isCurrent (undoManager, true);
}

void CtvrJPitchDisplay::openGroupStep (CtvrJPitchDisplayObject*)
{
    auto notes = getSelectedNotes();
    if (notes.size() < 2 || undoManager == nullptr)
        return;
    // A step of an earlier gesture that never got its end goes first.
    rollBackGroupStep();

    undoManager->beginNewTransaction ("edit multiple pitches");
    std::stable_sort (notes.begin(), notes.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    juce::Array<CtvrJAudioDisplayObject*> order;
    for (auto* n : notes)
        order.add (n);
    selection.replaceWith (order);
    for (auto* n : notes)
        undoManager->perform (new CtvrJPitchObjectGatherAction (this, n));
    groupStep.capture (*undoManager);
}

void CtvrJPitchDisplay::rollBackGroupStep()
{
    groupStep.rollBack (undoManager);
}

void CtvrJPitchDisplay::applyGroupEdit (CtvrJPitchDisplayObject* source, float a, float b, bool stop)
{
    const int kind = source->getHandleKind();
    const auto notes = getSelectedNotes();

    if (stop && (kind == 6 || kind == 7))
    {
        if (undoManager == nullptr)
            return;
        const juce::String stepName = kind == 6 ? "pitch correct multiple pitches" : "time correct multiple pitches";
        const bool inGroup = isGroupStepCurrent();
        if (inGroup)
            undoManager->setCurrentTransactionName (stepName);
        else
            undoManager->beginNewTransaction (stepName);
        for (auto* n : notes)
        {
            if (kind == 6)
                undoManager->perform (new CtvrJPitchObjectCorrectPitchAction (this, n));
            else
            {
                // The correction reads the start the gather cached; the undo needs it too.
                if (! inGroup)
                    undoManager->perform (new CtvrJPitchObjectGatherAction (this, n));
                undoManager->perform (new CtvrJPitchObjectCorrectTimeAction (this, n));
            }
        }
        groupStep.clear();
        return;
    }

    if (stop && undoManager != nullptr && ! isGroupStepCurrent())
    {
        // An end without a start of its own (a typed value): the gathers first, as a drag has them.
        undoManager->beginNewTransaction ("edit multiple pitches");
        for (auto* n : notes)
            undoManager->perform (new CtvrJPitchObjectGatherAction (this, n));
    }

    auto apply = [&] (CtvrJPitchDisplayObject* n, float a2, float b2)
    {
        if (stop && undoManager != nullptr)
            undoManager->perform (new CtvrJPitchObjectHandleAction (this, n, kind, a2, b2));
        else
            n->applyHandleDrag (kind, a2, b2);
    };

    // Mirrored edits scale by each note's place around the mean; a dragged note at the mean
    // gives no scale, and then every note moves by b alike.
    float mean = 0.0f, spread = 0.0f;
    const bool mirrored = kind == 2 || kind == 3;
    if (mirrored && ! notes.isEmpty())
    {
        for (auto* n : notes)
            mean += n->getCachedPitch();
        mean /= (float) notes.size();
        spread = source->getCachedPitch() - mean;
    }
    auto bFor = [&] (CtvrJPitchDisplayObject* n)
    {
        return mirrored && spread != 0.0f ? (n->getCachedPitch() - mean) / spread * b : b;
    };

    if (kind == 132 || kind == 133)
    {
        const int track = source->getTrackIndex();
        float total = 0.0f;
        for (auto* n : notes)
            if (n->getTrackIndex() == track)
                total += n->getCachedDuration();
        float a2 = a;
        auto step = [&] (CtvrJPitchDisplayObject* n)
        {
            if (n->getTrackIndex() != track)
                return;
            apply (n, a2, bFor (n));
            if (total > 0.0f)
                a2 -= n->getCachedDuration() * a / total;
        };
        if (kind == 133)
            for (int i = notes.size(); --i >= 0;)
                step (notes.getUnchecked (i));
        else
            for (auto* n : notes)
                step (n);
    }
    else
    {
        for (auto* n : notes)
            apply (n, a, bFor (n));
    }

    if (stop)
        groupStep.clear();
    pitchCurve->repaint();
}

void CtvrJPitchDisplay::joinSelection (CtvrJPitchDisplayObject* source)
{
    const int track = source->getTrackIndex();
    auto* displayTrack = getDisplayTrack (track);
    if (displayTrack == nullptr || undoManager == nullptr)
        return;

    // Ascending, so that each join leaves the lower indices of the remaining pairs in place.
    std::vector<int> indices;
    for (auto* n : getSelectedNotes())
        if (n->getTrackIndex() == track)
            indices.push_back (n->getNoteIndex());
    std::sort (indices.begin(), indices.end());

    undoManager->beginNewTransaction ("join pitches");
    for (int j = (int) indices.size(); --j >= 1;)
    {
        auto* t = getDisplayTrack (track);
        if (t == nullptr)
            break;
        auto* a = dynamic_cast<CtvrJPitchDisplayObject*> (t->objects[indices[(size_t) j]]);
        auto* b = dynamic_cast<CtvrJPitchDisplayObject*> (t->objects[indices[(size_t) j - 1]]);
        if (a == nullptr || b == nullptr || a == b || std::abs (a->getNoteIndex() - b->getNoteIndex()) != 1)
            continue;
        undoManager->perform (new CtvrJPitchObjectJoinAction (this, a, b));
    }
}

//==============================================================================
void CtvrJPitchDisplay::setCurrentKey (int key)
{
    if (key == currentKey)
        return;
    currentKey = key;
    sendActionMessage ("CurrentKeyChangedMain");
    repaint();
}

CtvrJPitchDisplayObject* CtvrJPitchDisplay::findNoteAtCursor()
{
    const juce::ScopedLock sl (lock);
    for (int t = 0; t < tracks.size(); ++t)
    {
        if (! isTrackVisible (t))
            continue;
        for (auto* object : tracks[t]->objects)
            if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
                if (note->getModel() != nullptr && note->isTransportInside (true))
                    return note;
    }
    return nullptr;
}

void CtvrJPitchDisplay::selectNotesWithPitch (int pitch)
{
    const juce::ScopedLock sl (lock);
    for (int t = 0; t < tracks.size(); ++t)
    {
        if (! isTrackVisible (t))
            continue;
        for (auto* object : tracks[t]->objects)
            if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
                if (note->getModel() != nullptr && note->getRoundedPitch() == pitch && ! selection.isSelected (note))
                    selection.addToSelection (note);
    }
}

bool CtvrJPitchDisplay::timeCorrectSelection()
{
    if (undoManager == nullptr)
        return false;
    undoManager->beginNewTransaction ("time correct multiple pitches");
    for (auto* n : getSelectedNotes())
    {
        undoManager->perform (new CtvrJPitchObjectGatherAction (this, n));
        undoManager->perform (new CtvrJPitchObjectCorrectTimeAction (this, n));
    }
    deselectAll();
    return true;
}

void CtvrJPitchDisplay::splitSelectionAtCursor()
{
    const auto cursor = transportCursor->getBounds();
    CtvrJPitchDisplayObject* target = nullptr;
    {
        const juce::ScopedLock sl (lock);
        for (int t = 0; t < tracks.size() && target == nullptr; ++t)
        {
            if (! isTrackVisible (t))
                continue;
            for (auto* object : tracks[t]->objects)
                if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
                    if (note->getModel() != nullptr && note->getBounds().intersects (cursor))
                    {
                        target = note;
                        break;
                    }
        }
    }
    if (target == nullptr || undoManager == nullptr)
        return;
    deselectAll();
    undoManager->beginNewTransaction ("split pitch");
    undoManager->perform (new CtvrJPitchObjectSplitAction (this, target, (float) ((cursor.getX() - target->getX()) / pixelsPerSecond)));
}

void CtvrJPitchDisplay::getSelectionTimeRange (double& start, double& end)
{
    start = 1e31;
    end = 0.0;
    for (auto* n : getSelectedNotes())
        if (auto* model = n->getModel())
        {
            start = juce::jmin (start, model->getClippedStartTime());
            end = juce::jmax (end, model->getClippedEndTime());
        }
}

void CtvrJPitchDisplay::selectObjectsInSelectionRange()
{
    double start = 0.0, end = 0.0;
    getSelectionTimeRange (start, end);
    selection.deselectAll();
    const juce::ScopedLock sl (lock);
    for (int t = 0; t < tracks.size(); ++t)
    {
        if (! isTrackVisible (t))
            continue;
        for (auto* object : tracks[t]->objects)
            if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (object))
                if (auto* model = note->getModel())
                {
                    const double middle = model->getClippedStartTime() + model->getClippedDuration() / 2.0;
                    if (middle >= start && middle <= end)
                        selection.addToSelection (note);
                }
    }
}

void CtvrJPitchDisplay::findLassoItemsInArea (juce::Array<CtvrJAudioDisplayObject*>& results, const juce::Rectangle<int>& area)
{
    lastLassoArea = area;
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const juce::ScopedLock sl (lock);
    for (int t = 0; t < tracks.size(); ++t)
    {
        if (! isTrackVisible (t) || (! mods.isShiftDown() && ! isTrackActive (t)))
            continue;
        for (auto* object : tracks[t]->objects)
        {
            if (object == nullptr || ! object->isVisible())
                continue;
            const auto b = object->getBounds();
            const juce::Rectangle<int> middle (b.getX(), b.getY() + b.getHeight() / 3, b.getWidth(), b.getHeight() / 3);
            if (! middle.isEmpty() && ! area.isEmpty() && middle.intersects (area))
            {
                results.addIfNotAlreadyThere (object);
                selection.addToSelection (object);
            }
            else if (! mods.isCtrlDown())
                selection.deselect (object);
        }
    }
}

//==============================================================================
//==============================================================================
void CtvrJPitchDisplay::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (lock);
    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);
    drawKeyRows (g);
    drawGrid (g, false, 0.0f, 0.0f);
    // Hidden while the canvas is animated; a curve switched off stays off.
    pitchCurve->setVisible (pitchCurveWanted && ! animator.isAnimating (this));
}

void CtvrJPitchDisplay::resized()
{
    if (pitchCurve != nullptr)
        pitchCurve->setBounds (getLocalBounds());
    CtvrJMainDisplay::resized();
}

void CtvrJPitchDisplay::drawKeyRows (juce::Graphics& g)
{
    const auto white = getColourProperty (this, "white_key_background_color", true, juce::Colours::black);
    const auto black = getColourProperty (this, "black_key_background_color", true, juce::Colours::black);
    const auto stroke = getColourProperty (this, "black_key_stroke_color", true, juce::Colours::black);
    const auto octave = getColourProperty (this, "4th_bar_line_color", true, juce::Colours::black);

    const auto clip = g.getClipBounds();
    const float rh = rowHeight;
    const int first = juce::jmax (0, (int) ((float) clip.getY() / rh - 2.0f));
    const int last = juce::jmin (128, first + (int) ((float) clip.getHeight() / rh) + 4);
    const int x = juce::jmax (0, clip.getX());

    for (int r = first; r < last; ++r)
    {
        g.setColour (isWhiteKey (127 - r) ? white : black);
        // Each row overlaps the next by 2 pixels, so no seam shows between them.
        g.fillRect (x, juce::roundToInt ((float) r * rh), clip.getWidth(), juce::roundToInt (rh + 2.0f));
    }
    for (int r = first; r < last; ++r)
    {
        g.setColour ((127 - r) % 12 == 0 ? octave : stroke);
        g.drawHorizontalLine (juce::roundToInt ((float) (r + 1) * rh), (float) clip.getX(), (float) clip.getRight());
    }
}

//==============================================================================
float CtvrJPitchDisplay::sampledPitchRange (int track, double from, double to, float& lowest, float& highest) const
{
    auto* voice = getVoiceOfTrack (track);
    if (voice == nullptr)
        return 0.0f;
    for (float t = (float) from; t < (float) to; t += 0.05f)
    {
        const float p = voice->getPitchAtTime (t);
        if (p > -1.0f)
        {
            lowest = juce::jmin (lowest, p);
            highest = juce::jmax (highest, p);
        }
    }
    return (float) voice->getEndTime();
}

static void widenTo18 (float& lowest, float& highest)
{
    if (highest - lowest < 18.0f)
    {
        const float grow = (18.0f - (highest - lowest)) * 0.5f;
        lowest -= grow;
        highest += grow;
    }
}

void CtvrJPitchDisplay::zoomToPitchRange (float low, float high)
{
    // Before the view is laid out there is no area to fit into (every range would give the
    // smallest rows): the canvas keeps its zoom.
    if (visibleHeight() <= 0)
        return;
    const float rowsAbove = 128.0f - high - 1.0f;
    const float h = (float) visibleHeight() / (high + 2.0f - low);
    if (h > 6.0f)
    {
        setTopLeftPosition (getX(), -juce::roundToInt (rowsAbove * rowHeight));
        setRowHeight (h, 0.0f);
    }
    else
    {
        // Rows of 6 px; the range's top stays as high in view as the canvas allows.
        rowHeight = 6.0f;
        const int y = juce::jlimit (juce::jmin (0, visibleHeight() - 768), 0, -juce::roundToInt (rowsAbove * 6.0f));
        setBounds (getX(), y, getWidth(), 768);
    }
    repaint();
    sendActionMessage ("VerZoomChanged");
}

void CtvrJPitchDisplay::zoomToTrackPitchRange (int track)
{
    float lowest = 128.0f, highest = 0.0f;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if ((track < 0 || t == track) && isTrackVisible (t))
            sampledPitchRange (t, 0.0, length, lowest, highest);
    widenTo18 (lowest, highest);
    if (highest > lowest)
        zoomToPitchRange (lowest, highest);
}

juce::Rectangle<int> CtvrJPitchDisplay::getZoomToFitBounds (bool all)
{
    const bool whole = all || selection.getNumSelected() == 0;
    double start = 1e31, end = 0.0;
    bool any = false;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if (auto* voice = getVoiceOfTrack (t); voice != nullptr && isTrackVisible (t))
        {
            any = true;
            start = juce::jmin (start, juce::jmax (0.0, voice->getRegionStart() + voice->getPlaybackOffset()));
            end = juce::jmax (end, voice->getEndTime());
        }
    // Nothing visible gives nothing to fit: the canvas stays where it is.
    if (! any)
        return getBounds();
    if (! whole)
        getSelectionTimeRange (start, end);

    float lowest = 128.0f, highest = 0.0f, latest = 0.0f;
    for (int t = 0; t < getNumDisplayTracks(); ++t)
        if (isTrackVisible (t))
            latest = juce::jmax (latest, sampledPitchRange (t, start, end, lowest, highest));
    widenTo18 (lowest, highest);

    const double beat = 60.0 / tempo;
    start = juce::jmax (0.0, start - beat);
    end += beat;
    const double right = whole ? (double) latest : end;
    const double span = right - start;
    const double contentH = visibleHeight() * 128.0 / (highest - lowest + 2.0);
    const double contentW = span > 0.0 ? visibleWidth() * (double) length / span : (double) visibleWidth();
    return { (int) -(contentW * start / length), (int) ((128.0 - highest - 1.0) * contentH * (-1.0 / 128.0)),
             (int) contentW, (int) contentH };
}

//==============================================================================
void CtvrJPitchDisplay::zoomToNote (CtvrJPitchDisplayObject* note)
{
    sendActionMessage ("AudioScrubOff");
    if (zoomedToNote == 0)
        savedBounds = getBounds();

    const float k = noteZoomFactor, h = rowHeight;
    const int W = visibleWidth(), H = visibleHeight();
    auto r = getBounds();
    r.setX ((int) ((float) (W - note->getWidth()) * 0.5f - (float) note->getX()));
    r.setY ((int) (h * (2.0f * k - 0.5f) - (h + (float) note->getY())));
    zoomBoundsVertically (r, (float) H / (4.0f * k), 0.0f);
    if (note->getWidth() > 0)
        zoomBoundsHorizontally (r, pixelsPerSecond * W / ((double) note->getWidth() * k), -1.0);
    animator.animateComponent (this, r, getAlpha(), 200, false, 1.0, 1.0);

    setAdvancedEditMode (editModesAllowed);
    followBeforeZoom = followCursor;
    if (followCursor)
    {
        setFollowCursor (false);
        sendActionMessage ("MainFollowCursorChanged");
    }
    zoomedToNote = 1;
}

void CtvrJPitchDisplay::zoomBackFromNote()
{
    stopTimer();
    zoomedToNote = 0;
    setAdvancedEditMode (false);
    setFollowCursor (followBeforeZoom);
    sendActionMessage ("MainFollowCursorChanged");
    animator.animateComponent (this, savedBounds, getAlpha(), 200, false, 1.0, 1.0);
}
