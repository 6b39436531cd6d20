/*
 * Builds and keeps the piano-roll canvas: each track holds one note object per pitch object of its
 * voice, made by makeNoteObject and rebound by index in updateTrackObjects. Each change message
 * the display sends itself runs updateAdditionalBar, which rebuilds all tracks through
 * refreshNotes and repaints the curve overlay. Tracks and their objects are read and changed under
 * the display's lock, and note pointers arriving in messages are matched against the live objects
 * before use. paint draws the key rows and grid and hides the curve while the canvas animates.
 */
#include "views/pitch/CtvrJPitchDisplay.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchCurveComponent.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/NoteHandleHelpTexts.h"

namespace
{
// Pitch classes 0, 2, 4, 5, 7, 9 and 11 are white; the double modulo keeps negative pitches in
// range, so -1 maps to 11 and is white.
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
    // With 20 seconds at 200 pixels per second the canvas starts 4000 pixels wide.
    setSize ((int) (length * pixelsPerSecond), getHeight());

    // The bubble fades out over 500 ms and is owned here, so activateTrack shows it without
    // letting it delete itself.
    bubble = std::make_unique<juce::BubbleMessageComponent> (500);

    pitchCurve = new CtvrJPitchCurveComponent (this);
    pitchCurve->setAlwaysOnTop (true);
    pitchCurve->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pitchCurve);
    pitchCurve->setBounds (getLocalBounds());

    setWantsKeyboardFocus (true);
    // The display listens to itself so that each of its own change messages rebuilds the note
    // objects through changeListenerCallback.
    addChangeListener (this);
}

CtvrJPitchDisplay::~CtvrJPitchDisplay()
{
    // Listening stops first, the bubble leaves the desktop before it is destroyed, and the note
    // objects go with the tracks last.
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
    // The caller adds it as a child and change listener; createTrackObjects also reads it from its
    // model once.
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
    // Every listener link is cut before the delete, so no broadcast reaches the freed object.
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
    // Called after the lock is released; it rebuilds every track through refreshNotes.
    updateAdditionalBar();
}

bool CtvrJPitchDisplay::updateTrackObjects (DisplayTrack& track, int trackIndex)
{
    const juce::ScopedLock sl (lock);
    auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (track.source);
    const int n = track.objects.size();
    const int m = voice != nullptr ? voice->getNumPitchObjects() : 0;
    bool changed = false;

    // Only the difference in count is added or deleted, at the end, and then every object is
    // rebound to note j: five objects for a voice with three notes delete objects 4 and 3 and
    // rebind 0 to 2, while a source that is no voice loses them all.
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
    // True only when objects were added or deleted, not when existing ones were just rebound.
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
    // The new track is the last one, and the view zooms to its pitch range.
    zoomToTrackPitchRange (index);
}

bool CtvrJPitchDisplay::addOrUpdateTrack (juce::PositionableAudioSource* voice)
{
    const juce::ScopedLock sl (lock);
    DisplayTrack* track = nullptr;
    const int index = findTrack (voice, track);
    // An unknown voice becomes a new track and counts as a change.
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
    // An unknown old voice makes the new one a new track; otherwise the track keeps its index and
    // its objects are remade for the new source.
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
        // An unknown voice changes nothing and repaints nothing.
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
        // removeTrackObjects runs on each track before the list of tracks is cleared.
        for (int i = tracks.size(); --i >= 0;)
            removeTrackObjects (*tracks[i]);
        tracks.clear();
    }
    repaint();
}

void CtvrJPitchDisplay::updateAdditionalBar()
{
    CtvrJMainDisplay::updateAdditionalBar();
    // Stale tracks go before refreshNotes rebuilds the rest, and the curve is repainted because it
    // reads the rebuilt objects.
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
        // Each display track's source is found again here, so this only rebinds its objects to the
        // voice's current notes.
        addOrUpdateTrack (track->source);

        // Without a mixer every note is hidden; hidden notes are not refreshed from their models.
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
    // No mixer or an index outside the tracks counts as inactive.
    if (mixer == nullptr || track < 0 || track >= tracks.size())
        return false;
    return mixer->isTrackActive (mixer->getTrackOfSource (tracks[track]->source));
}

int CtvrJPitchDisplay::activateTrack (int track)
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    // Returns 1 when the track is already active or cannot be activated, 0 when it was just
    // activated.
    if (isTrackActive (track))
        return 1;
    if (mixer == nullptr || track < 0 || track >= getNumDisplayTracks())
        return 1;

    const int mixerTrack = mixer->getTrackOfSource (tracks[track]->source);
    mixer->setTrackActive (mixerTrack, true);
    // Its note objects are raised above the other tracks' so the active voice's notes lie on top.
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
        // Shown below the parent for 2800 ms with blank lines around the track name, removed on a
        // click, and never deleting itself since the display owns it.
        bubble->showAt (parent, text, 2800, true, false);
    }
    repaint();
    return 0;
}

void CtvrJPitchDisplay::setAdvancedEditMode (bool shouldBeOn)
{
    if ((shouldBeOn ? 1 : 0) == advancedEdit)
        return;
    // The early return compares the request with the current value, while the stored value is on
    // only when edit modes are allowed.
    advancedEdit = shouldBeOn && editModesAllowed ? 1 : 0;
    sendChangeMessage();
    // Only the advanced mode also broadcasts MainEditModeChanged.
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
    // The wish is kept apart from the visibility because paint hides the curve during animations
    // and restores it from pitchCurveWanted.
    pitchCurveWanted = shouldBeVisible;
    pitchCurve->setVisible (shouldBeVisible);
}

bool CtvrJPitchDisplay::isPitchCurveVisible() const
{
    // Reports the actual visibility, which is false while paint has the curve hidden for an
    // animation.
    return pitchCurve->isVisible();
}

//==============================================================================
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
    // Whether a lasso was dragged is read before lassoActive is cleared on the way out.
    const bool dragged = lassoActive;

    // Ctrl with the right button, without shift or alt, zooms: to the lasso after a drag,
    // deselecting afterwards, or to fit after a plain click.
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
        // A click or a ctrl-alt drag is consumed here; only a click moves the 3-pixel transport
        // cursor centred on the mouse and announces it.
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

    // Cleared on every path.
    lassoActive = false;
}

void CtvrJPitchDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double click only leaves a note zoom.
    if (zoomedToNote != 0)
        zoomBackFromNote();
}

//==============================================================================
void CtvrJPitchDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Own change messages rebuild the note objects before the base handles the message.
    if (source == this)
        updateAdditionalBar();
    CtvrJMainDisplay::changeListenerCallback (source);
}

CtvrJPitchDisplayObject* CtvrJPitchDisplay::findLiveNote (void* source) const
{
    // The pointer is only compared with the live objects, never dereferenced, so one that was
    // deleted yields null.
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
    // Selected items that are no longer live notes or have no model are dropped.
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
void CtvrJPitchDisplay::setCurrentKey (int key)
{
    // An unchanged key sends nothing and repaints nothing.
    if (key == currentKey)
        return;
    currentKey = key;
    sendActionMessage ("CurrentKeyChangedMain");
    repaint();
}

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
    // The overlay is kept the size of the whole canvas.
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
    // Two rows above the clip and a few below it are drawn too: clip y 600 and height 300 with
    // 12-pixel rows give rows 48 to 76, pixels 576 to 924.
    const int first = juce::jmax (0, (int) ((float) clip.getY() / rh - 2.0f));
    const int last = juce::jmin (128, first + (int) ((float) clip.getHeight() / rh) + 4);
    const int x = juce::jmax (0, clip.getX());

    for (int r = first; r < last; ++r)
    {
        // Row r shows pitch 127 - r.
        g.setColour (isWhiteKey (127 - r) ? white : black);
        // Each row overlaps the next by 2 pixels, so no seam shows between them.
        g.fillRect (x, juce::roundToInt ((float) r * rh), clip.getWidth(), juce::roundToInt (rh + 2.0f));
    }
    // Lines are drawn after all fills so the overlapping fills cannot cover them; each lies on a
    // row's bottom edge, in the octave colour under every C.
    for (int r = first; r < last; ++r)
    {
        g.setColour ((127 - r) % 12 == 0 ? octave : stroke);
        g.drawHorizontalLine (juce::roundToInt ((float) (r + 1) * rh), (float) clip.getX(), (float) clip.getRight());
    }
}
