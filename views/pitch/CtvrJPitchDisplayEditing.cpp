// Edits of the selected notes: deleting them, the note objects' messages, the group step of a
// gesture over several notes, joining, splitting and correcting, and the selection commands.
#include "views/pitch/CtvrJPitchDisplay.h"

#include "engine/CtvrJPitchControllerObject.h"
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
#include "resources/CtvrJInputState.h"
#include "resources/LoadTimeLocks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

//==============================================================================
bool CtvrJPitchDisplay::deleteSelectedObjects()
{
    // Without an undo manager nothing is deleted and false goes back, so keyPressed reports the
    // key as unhandled.
    if (undoManager == nullptr)
        return false;
    undoManager->beginNewTransaction ("delete pitch");

    // Every update action rebinds the note objects by index, so an object of a track whose notes
    // were already deleted may show another note by then, or be gone. The deletes are therefore
    // built from a copy of the selection before anything changes and done track by track, each
    // track between its update actions.
    std::vector<int> trackOrder;
    // Keyed by track index; trackOrder keeps the order in which tracks first appear in the
    // selection, which the sorted map would lose.
    std::map<int, std::vector<std::unique_ptr<CtvrJPitchObjectDeleteAction>>> deletes;
    {
        // Only notes still bound to a model and still held by their track's objects get a delete
        // action, made here while each object still shows its selected note. Example: selection A
        // (track 2), B (track 0), C (track 2) gives trackOrder {2, 0}, deletes[2] = {A, C} and
        // deletes[0] = {B}.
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
        // release hands each action to the undo manager, so the map is left holding nulls.
        for (auto& action : deletes[t])
            undoManager->perform (action.release());
    }
    // This second update for each track runs only after the deletes of every track are done.
    for (int t : trackOrder)
        undoManager->perform (new CtvrJPitchObjectUpdateAction (this, t));

    // The selection is cleared after all deletes, and true marks the key as handled.
    deselectAll();
    return true;
}

bool CtvrJPitchDisplay::keyPressed (const juce::KeyPress& key)
{
    // Delete, backspace or the raw key code 8 start a delete; any other key is left to other
    // handlers.
    if (key.getKeyCode() != juce::KeyPress::deleteKey && key.getKeyCode() != juce::KeyPress::backspaceKey
        && key.getKeyCode() != 8)
        return false;
    // The delete lock is held for the whole delete, and rebuilding is raised before it and not
    // lowered here.
    const juce::ScopedLock sl (pitchViewDeleteLock);
    rebuilding = true;
    return deleteSelectedObjects();
}

void CtvrJPitchDisplay::handleMessage (const juce::String& name, void* source, float value, int number)
{
    // The second float travels packed in the int argument; only the drag messages use it.
    const float value2 = unpackMessageFloat (number);

    // Here value is a keyboard pitch. With no notes selected, the notes of that rounded pitch may
    // be selected; otherwise one step moves every selected note onto it. Example: rounded pitch 62
    // and value 60 give d = 2, sent as handle kind 4 with time 0.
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
            // Each note's gather comes before its handle action, as in the group edits below.
            undoManager->perform (new CtvrJPitchObjectGatherAction (this, note));
            undoManager->perform (new CtvrJPitchObjectHandleAction (this, note, 4, 0.0f, d));
        }
        return;
    }

    // Every other message comes from a note object; a source that maps to no live note ends it.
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
    // A note with handle kind 0 sends no join, cut or drag through here.
    if (note->getHandleKind() == 0)
        return;

    if (name == "PitchDisplayObj_ClickJoinMode")
        joinSelection (note);
    else if (name == "PitchDisplayObj_ClickCutMode")
    {
        // value is the split point. The selection is cleared even when the note has no track and
        // no split is made.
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

//==============================================================================
bool CtvrJPitchDisplay::isGroupStepCurrent() const
{
    return groupStep.isCurrent (undoManager, true);
}

void CtvrJPitchDisplay::openGroupStep (CtvrJPitchDisplayObject*)
{
    // With fewer than two selected notes there is no group step; a single note records its own
    // gesture.
    auto notes = getSelectedNotes();
    if (notes.size() < 2 || undoManager == nullptr)
        return;
    // A step of an earlier gesture that never got its end goes first.
    rollBackGroupStep();

    undoManager->beginNewTransaction ("edit multiple pitches");
    // The selection is rebuilt in left-to-right order of x, the order the kinds 132 and 133 walk
    // forward or backward.
    std::stable_sort (notes.begin(), notes.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    juce::Array<CtvrJAudioDisplayObject*> order;
    for (auto* n : notes)
        order.add (n);
    selection.replaceWith (order);
    for (auto* n : notes)
        undoManager->perform (new CtvrJPitchObjectGatherAction (this, n));
    // Captured after the gathers, so the step starts out holding them.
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

    // On release, kinds 6 and 7 run corrections instead of a handle edit. Inside a current group
    // step they rename it, so the gathers and the corrections undo as one step.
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
        // Cleared so that a later release or new start does not roll back the finished step.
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

    // While dragging, notes are edited directly with no undo entry; only the stop records handle
    // actions.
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
    // Example: pitches 60, 62 and 67 give mean 63; dragging the 67 note gives spread 4; with b = 2
    // the notes get −1.5, −0.5 and 2.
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

    // Only notes on the source's track take part. Each note gets the current a2, which then drops
    // by that note's share of a by duration. Example: a = 1 and durations 1 and 3 (total 4): the
    // first gets 1, the second 0.75. Kind 133 walks from the last note. With total 0, every note
    // gets a.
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
    // The pitch curve repaints after every drag step as well as after the stop.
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
    // Pairs are taken from the top down, indices[j] with indices[j − 1]. A pair is joined only
    // when its objects' note indices differ by 1. Example: {3, 4, 7} skips (7, 4) and joins (4,
    // 3).
    for (int j = (int) indices.size(); --j >= 1;)
    {
        // The track is looked up again on each pass, since a join may change its objects.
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
CtvrJPitchDisplayObject* CtvrJPitchDisplay::findNoteAtCursor()
{
    // Returns the first note on a visible track whose clipped range strictly holds the cursor,
    // whether or not playback runs.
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
    // Each note gets its gather and its correction in one step; the selection is then cleared.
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
    // The target is the first note on a visible track whose bounds touch the cursor. The offset
    // turns pixels into seconds: cursor x 500, note x 300 and 100 pixels per second give 2.0.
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
    // With no selected model, start stays 1e31 and end 0, so selectObjectsInSelectionRange then
    // selects nothing.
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
                    // A note is taken when its midpoint lies in the range; a note from 1.0 to 3.0
                    // counts by 2.0.
                    const double middle = model->getClippedStartTime() + model->getClippedDuration() / 2.0;
                    if (middle >= start && middle <= end)
                        selection.addToSelection (note);
                }
    }
}

void CtvrJPitchDisplay::findLassoItemsInArea (juce::Array<CtvrJAudioDisplayObject*>& results, const juce::Rectangle<int>& area)
{
    // Shift also searches inactive tracks. Only the bounds' middle third is tested: a height of 36
    // gives a band from y + 12, 12 high. Without Ctrl, objects outside the band are deselected;
    // with Ctrl they stay selected.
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
