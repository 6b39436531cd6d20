/*
 * Shows one lane per mixer track and one display object per track source, and turns the objects'
 * gestures into undoable edits of the current mixer. addTrack and removeTrack keep the tracks
 * list, guarded by lock, in step with the mixer's sources. Selection commands collect the selected
 * objects that are still present, build one action per object and pass each action to
 * performAction. During a drag, gatherSelection snapshots every selected object first, and
 * moveSelection then adds moves to that open transaction. paint draws the lane lines and grid,
 * then makes every object follow its source.
 */
#include "views/arrangement/CtvrJTrackDisplay.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"
#include "views/arrangement/CtvrJTrackObjectDeleteAction.h"
#include "views/arrangement/CtvrJTrackObjectGatherAction.h"
#include "views/arrangement/CtvrJTrackObjectHandleAction.h"
#include "views/arrangement/CtvrJTrackObjectSplitAction.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>
#include <memory>

namespace
{
using Source = CtvrJMovableStretchableAudioFormatReaderSource;

// A source's visible start is its playback offset plus the part cut from its head. For example,
// offset 2 s with head cut 0.5 s starts at 2.5 s.
double startOf (const Source& s) { return s.getPlaybackOffset() + s.getHeadCut(); }

// Without an undo manager an edit still happens, it just cannot be undone.
void performAction (juce::UndoManager* undo, juce::UndoableAction* action)
{
    // With an undo manager, the manager takes the action and keeps it for undo.
    if (undo != nullptr)
    {
        undo->perform (action);
        return;
    }
    // Without one, the action is performed once and deleted when this scope ends.
    std::unique_ptr<juce::UndoableAction> owned (action);
    owned->perform();
}
} // namespace

CtvrJTrackDisplay::CtvrJTrackDisplay (juce::UndoManager* undoManagerIn, CtvrJMixerManager* mixerManagerIn)
    : CtvrJMainDisplay (undoManagerIn, mixerManagerIn)
{
    setLength (5.0f);
    setNumRows (1);
    resizeEnabled = 1;

    auto* mixer = getCurrentMixer();
    // Lanes share the parent's height evenly. A 400 px parent with 4 tracks gives 100 px rows.
    // Without a parent or tracks, the row height is left unchanged.
    if (auto* parent = getParentComponent(); parent != nullptr && mixer != nullptr && mixer->getNumTracks() > 0)
        setRowHeight ((float) (parent->getHeight() / mixer->getNumTracks()), -1.0f);

    setWantsKeyboardFocus (true);
    setBufferedToImage (false);
}

CtvrJTrackDisplay::~CtvrJTrackDisplay()
{
    removeAllTracks();
}

CtvrJPositionableMixerAudioSource* CtvrJTrackDisplay::getCurrentMixer() const
{
    return mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
}

// Scans the mixer's sources linearly by pointer and never dereferences the source. A null mixer or
// source counts as not held.
bool CtvrJTrackDisplay::mixerHolds (const CtvrJPositionableMixerAudioSource* mixer, juce::PositionableAudioSource* source)
{
    if (mixer == nullptr || source == nullptr)
        return false;
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (mixer->getSource (i) == source)
            return true;
    return false;
}

// Returns the first object of the source's entry. Null comes back for a null source, a source with
// no entry, or an entry with no objects.
CtvrJTrackDisplayObject* CtvrJTrackDisplay::getObjectForSource (juce::PositionableAudioSource* source) const
{
    DisplayTrack* entry = nullptr;
    if (source == nullptr || findTrack (source, entry) < 0 || entry->objects.isEmpty())
        return nullptr;
    return dynamic_cast<CtvrJTrackDisplayObject*> (entry->objects.getFirst());
}

// Only compares addresses and never dereferences object. This lets a pointer that may already be
// deleted, such as the sender of a late menu message, be checked first.
bool CtvrJTrackDisplay::isCurrentObject (const void* object) const
{
    const juce::ScopedLock sl (lock);
    for (auto* track : tracks)
        for (auto* o : track->objects)
            if (static_cast<const void*> (dynamic_cast<CtvrJTrackDisplayObject*> (o)) == object)
                return true;
    return false;
}

// Keeps only selected items that are track objects still listed in tracks. A selection that
// outlived its objects yields nothing.
juce::Array<CtvrJTrackDisplayObject*> CtvrJTrackDisplay::getSelectedTrackObjects() const
{
    juce::Array<CtvrJTrackDisplayObject*> result;
    for (auto* item : selection.getItemArray())
        if (auto* object = dynamic_cast<CtvrJTrackDisplayObject*> (item))
            if (isCurrentObject (object))
                result.add (object);
    return result;
}

//==============================================================================
void CtvrJTrackDisplay::addTrack (juce::PositionableAudioSource* source)
{
    // Sources that are not movable, stretchable voices get no object and stay undrawn.
    auto* voice = dynamic_cast<Source*> (source);
    if (voice == nullptr)
        return;

    // tracks.size() taken before the add equals the new entry's index.
    auto* object = new CtvrJTrackDisplayObject (this, voice, tracks.size());
    {
        const juce::ScopedLock sl (lock);
        auto* entry = tracks.add (new DisplayTrack (source));
        entry->objects.add (object);
    }
    // The object's gesture messages reach handleMessage through this listener.
    object->addListener (this);
    object->updateFromModel (-1);
    addAndMakeVisible (object);
    sendActionMessage ("VerZoomChanged");
    repaint();
}

bool CtvrJTrackDisplay::addOrUpdateTrack (juce::PositionableAudioSource* source)
{
    DisplayTrack* entry = nullptr;
    // An existing entry is left untouched, and false reports that nothing was added.
    if (findTrack (source, entry) >= 0)
        return false;
    addTrack (source);
    return true;
}

void CtvrJTrackDisplay::removeTrack (juce::PositionableAudioSource* source)
{
    DisplayTrack* entry = nullptr;
    const int index = findTrack (source, entry);
    if (index < 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        // The objects are removed under the same lock as the list, so paint and isCurrentObject
        // never see an entry without its objects.
        removeTrackObjects (*entry);
        tracks.remove (index);
    }
    repaint();
}

void CtvrJTrackDisplay::removeAllTracks()
{
    // Goes from the back so each removal leaves the earlier indices valid.
    for (int i = tracks.size(); --i >= 0;)
        removeTrack (tracks[i]->source);
}

//==============================================================================
juce::Rectangle<int> CtvrJTrackDisplay::getZoomToFitBounds (bool allObjects)
{
    auto* mixer = getCurrentMixer();
    // first starts very large and last at zero, so the first source taken replaces both.
    double first = 1.0e31, last = 0.0;
    bool found = false;

    auto take = [&] (juce::PositionableAudioSource* s) {
        if (auto* voice = dynamic_cast<Source*> (s))
        {
            first = juce::jmin (first, juce::jmax (0.0, startOf (*voice)));
            last = juce::jmax (last, voice->getEndTime());
            found = true;
        }
    };

    // Frames every visible track of the current mixer when nothing is selected or all objects are
    // asked for; otherwise only the selection.
    if (selection.getNumSelected() == 0 || allObjects)
    {
        for (auto* track : tracks)
            if (mixer != nullptr && mixerHolds (mixer, track->source)
                && mixer->isTrackVisible (mixer->getTrackOfSource (track->source)))
                take (track->source);
    }
    else
    {
        for (auto* object : getSelectedTrackObjects())
            take (object->getSource());
    }

    // Nothing to frame: stay where we are.
    if (! found)
        return getBounds();

    // Adds one beat of margin on each side, 60 / tempo seconds, and keeps first at or above zero.
    // At tempo 120 that is 0.5 s.
    first = juce::jmax (0.0, first - 60.0 / tempo);
    last += 60.0 / tempo;

    // Scales the width so that first to last fills the visible width. With visibleWidth 1000,
    // length 10, first 2 and last 4: w = 5000 and x = -1000, so second 2 lands at the viewport's
    // left edge.
    const double w = visibleWidth() * (double) length / (last - first);
    const double x = -w * first / length;
    return { (int) juce::jlimit (-1.0e9, 0.0, x), getY(), (int) juce::jlimit (0.0, 1.0e9, w), getHeight() };
}

bool CtvrJTrackDisplay::deleteSelectedObjects()
{
    auto* mixer = getCurrentMixer();
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("delete audio file");

    // Sources first: each delete changes the mixer, and the view then drops the objects of every
    // source that left it, a melody's harmony voices included.
    juce::Array<juce::PositionableAudioSource*> sources;
    // Sources are collected before any delete, because deleting changes tracks while it is being
    // iterated.
    for (auto* item : selection.getItemArray())
    {
        const juce::ScopedLock sl (lock);
        for (auto* track : tracks)
            if (track->objects.contains (item))
                sources.addIfNotAlreadyThere (track->source);
    }

    // Sources the current mixer no longer holds are skipped. All deletes share one "delete audio
    // file" transaction.
    for (auto* source : sources)
        if (mixerHolds (mixer, source))
            performAction (undoManager, new CtvrJTrackObjectDeleteAction (this, mixer, source));

    // Clears the selection and reports success whether or not anything was deleted.
    deselectAll();
    return true;
}

void CtvrJTrackDisplay::selectAll()
{
    const juce::ScopedLock sl (lock);
    selection.deselectAll();
    for (auto* track : tracks)
        for (auto* object : track->objects)
            if (object != nullptr)
                selection.addToSelection (object);
}

void CtvrJTrackDisplay::splitSelectionAtCursor()
{
    auto* mixer = getCurrentMixer();
    if (mixer == nullptr)
        return;

    // The object is found by time at the cursor, not by selection.
    const double t = getCursorPosition();
    auto* object = getObjectForSource (mixer->getSourceAtTime (t, -1));
    if (object == nullptr)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("split audio object");
    performAction (undoManager, new CtvrJTrackObjectSplitAction (this, object, mixer, t));
}

void CtvrJTrackDisplay::getSelectionTimeRange (double& start, double& end)
{
    // With no selected objects the range stays inverted (start 1.0e31, end 0), so
    // selectObjectsInSelectionRange then selects nothing.
    start = 1.0e31;
    end = 0.0;
    for (auto* object : getSelectedTrackObjects())
    {
        if (auto* voice = object->getSource())
        {
            start = juce::jmin (start, startOf (*voice));
            end = juce::jmax (end, voice->getEndTime());
        }
    }
}

void CtvrJTrackDisplay::selectObjectsInSelectionRange()
{
    double start, end;
    getSelectionTimeRange (start, end);
    auto* mixer = getCurrentMixer();

    const juce::ScopedLock sl (lock);
    selection.deselectAll();
    if (mixer == nullptr)
        return;

    for (auto* track : tracks)
    {
        auto* voice = dynamic_cast<Source*> (track->source);
        if (voice == nullptr || ! mixerHolds (mixer, voice) || ! mixer->isTrackVisible (mixer->getTrackOfSource (voice)))
            continue;

        // An object counts as inside the range when its midpoint does. For example, an object
        // spanning 2..6 s has midpoint 4 and is picked for a range of 3..5 s.
        const double middle = (startOf (*voice) + voice->getEndTime()) * 0.5;
        if (middle >= start && middle <= end)
            for (auto* object : track->objects)
                selection.addToSelection (object);
    }
}

//==============================================================================
void CtvrJTrackDisplay::gatherSelection()
{
    auto* mixer = getCurrentMixer();
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("edit");
    // Runs inside the transaction it begins. The objects' press handler calls this before moves
    // are added.
    for (auto* object : getSelectedTrackObjects())
        performAction (undoManager, new CtvrJTrackObjectGatherAction (this, object, mixer));
}

void CtvrJTrackDisplay::moveSelection (float dx, float dy)
{
    // Begins no transaction, so the moves join whichever one is open, normally the press's "edit".
    for (auto* object : getSelectedTrackObjects())
        performAction (undoManager, new CtvrJTrackObjectHandleAction (this, object, CtvrJTrackDisplayObject::kindMove, dx, dy));
}

void CtvrJTrackDisplay::moveSelectionBySeconds (float seconds)
{
    auto* mixer = getCurrentMixer();
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("edit track");
    for (auto* object : getSelectedTrackObjects())
    {
        // Snapshot and move alternate per object within one "edit track" transaction, so a single
        // undo reverts all of them.
        performAction (undoManager, new CtvrJTrackObjectGatherAction (this, object, mixer));
        performAction (undoManager, new CtvrJTrackObjectHandleAction (this, object, CtvrJTrackDisplayObject::kindMoveBySeconds,
                                                                      seconds, 0.0f));
    }
}

//==============================================================================
void CtvrJTrackDisplay::mouseUp (const juce::MouseEvent& e)
{
    clickPending = false;
    const auto& m = e.mods;

    // Right-click with Ctrl and without Shift or Alt ends the lasso and zooms to it instead of
    // moving the cursor.
    if (m.isRightButtonDown() && m.isCtrlDown() && ! m.isShiftDown() && ! m.isAltDown() && ! tracks.isEmpty())
    {
        lasso->endLasso();
        animateZoomToLasso();
        return;
    }

    if (! lassoActive)
    {
        // The arranger moves the cursor at once, without the base's double-click delay.
        pendingClickX = juce::roundToInt (e.position.x - 1.0f);
        // The 3 px cursor starts one pixel left of the click so that it is centred on the click.
        transportCursor->setBounds (pendingClickX, 0, 3, getHeight());
        sendActionMessage ("TransportChangedMain");
    }

    CtvrJMainDisplay::mouseUp (e);
}

void CtvrJTrackDisplay::paint (juce::Graphics& g)
{
    if (auto* looks = findViewLooks (this))
        looks->fillDisplayBackground (g);

    // Draws only the lane lines inside the visible area. With getY -200, rowHeight 100 and
    // visibleHeight 350: firstLane 2, count 5, and lines at 300 to 700.
    if (rowHeight > 0.0f)
    {
        const float visibleTop = (float) -getY();
        const int firstLane = (int) std::ceil (visibleTop / rowHeight);
        const int count = (int) ((float) visibleHeight() / rowHeight + 1.5f);
        const float left = (float) -getX();
        const float right = left + (float) visibleWidth();

        g.setColour (juce::Colour (85, 85, 85));
        for (int i = 0; i < count; ++i)
        {
            const float y = (float) (firstLane + i + 1) * rowHeight;
            g.drawLine (left, y, right, y, 0.5f);
        }
    }

    drawGrid (g, false, 0.0f, 0.0f);

    // Objects follow their sources on every repaint.
    for (int i = 0; i < tracks.size(); ++i)
        for (auto* object : tracks.getUnchecked (i)->objects)
            if (object != nullptr)
                object->updateFromModel (i);
}

bool CtvrJTrackDisplay::keyPressed (const juce::KeyPress& key)
{
    // Any other key returns false so that it can be handled elsewhere.
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey || key.getKeyCode() == 8)
        return deleteSelectedObjects();
    return false;
}

void CtvrJTrackDisplay::handleMessage (const juce::String& name, void* source, float value, int number)
{
    // The moved message carries dx in value and dy packed into number; unpackMessageFloat recovers
    // dy.
    if (name == "TrackViewObjectMoved")
        moveSelection (value, unpackMessageFloat (number));
    else if (name == "TrackViewObjectMovedInSec")
        moveSelectionBySeconds (value);
    else if (name == "TrackViewObjectGather")
        gatherSelection();
    else if (name == "TrackViewObjectActivated")
        sendActionMessage ("UpdateVertical");
    else if (name == "TrackViewObjectRemove")
    {
        // The menu's choice arrives later: the object may be gone by then.
        if (! isCurrentObject (source))
            return;
        // Adding the sender to the existing selection means the rest of the selection is deleted
        // with it.
        selection.addToSelection (static_cast<CtvrJTrackDisplayObject*> (source));
        deleteSelectedObjects();
    }
}
