/*
 * Binds a piano-roll note object to its engine note and keeps it in step. The constructor builds
 * three children: a hidden text field, the envelope, and a cursor that stays on top but starts
 * hidden. The display rebinds an object through setModel and then places it with updateFromModel,
 * which sizes the bar from the note's clipped times and displayed pitch. refreshCachedValues
 * snapshots the note's values and its whole state for gestures and their undo. Change and timer
 * callbacks decide whether the handle or vibrato view shows, and hitTest catches the mouse only on
 * the bar's middle third unless handles show.
 */
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"

//==============================================================================
CtvrJPitchDisplayObject::CtvrJPitchDisplayObject (CtvrJPitchDisplay* owner, int trackIndexIn, int noteIndexIn)
    : ownerDisplay (owner), trackIndex (trackIndexIn), noteIndex (noteIndexIn)
{
    auto* editor = new juce::TextEditor ({}, 0);
    textEditor = editor;
    addChildComponent (editor);
    // The framework's label background id: it has no effect on a text editor, which keeps its
    // own look.
    editor->setColour (0x1000280, juce::Colours::whitesmoke);
    editor->setInterceptsMouseClicks (false, false);
    editor->addListener (this);

    envelope = new CtvrJPitchObjectEnvelope (owner, trackIndexIn, this);
    addAndMakeVisible (envelope);

    cursor = new CtvrJPitchObjectCursor();
    addAndMakeVisible (cursor);
    cursor->setAlwaysOnTop (true);
    cursor->setVisible (false);
}

CtvrJPitchDisplayObject::~CtvrJPitchDisplayObject()
{
    stopTimer();
    // The field is unhooked and removed before deleteAllChildren, so it is freed only once.
    if (auto* editor = textEditor.getComponent())
    {
        editor->removeListener (this);
        removeChildComponent (editor);
        delete editor;
    }
    deleteAllChildren();
    // The bubble is a child of the owner display, not of this object, so it is deleted on its own.
    delete bubble.getComponent();
}

//==============================================================================
void CtvrJPitchDisplayObject::setModel (CtvrJPitchControllerObject* m, int index)
{
    {
        // Model and index change together under the lock that getModel and getNoteIndex also take.
        const juce::ScopedLock sl (lock);
        model = m;
        noteIndex = index;
    }
    envelope->setModel (m);
}

void CtvrJPitchDisplayObject::refreshNoteColour (CtvrJPitchControllerObject& m)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr)
        return;
    juce::Colour colour = noteColour;
    auto* voice = m.getSource();
    auto* mixer = display->getMixerManager() != nullptr ? display->getMixerManager()->getCurrentMixer() : nullptr;
    if (voice != nullptr && voice->hasOwnColour())
        colour = voice->getColour();
    else if (mixer != nullptr)
        colour = mixer->getTrackColour (mixer->getTrackOfSource (voice));

    // The property is written only when the colour changes.
    if (colour != noteColour)
    {
        noteColour = colour;
        getProperties().set ("default_pitch_color", colour.toString());
    }
}

CtvrJPitchControllerObject* CtvrJPitchDisplayObject::getModel() const
{
    const juce::ScopedLock sl (lock);
    return model;
}

int CtvrJPitchDisplayObject::getNoteIndex() const
{
    const juce::ScopedLock sl (lock);
    return noteIndex;
}

CtvrJPitchDisplay* CtvrJPitchDisplayObject::getOwnerDisplay() const
{
    return dynamic_cast<CtvrJPitchDisplay*> (ownerDisplay.getComponent());
}

juce::BubbleMessageComponent* CtvrJPitchDisplayObject::getBubble()
{
    if (bubble == nullptr)
    {
        // The bubble fades out over 500 ms and is made only once.
        auto* b = new juce::BubbleMessageComponent (500);
        bubble = b;
        if (auto* owner = ownerDisplay.getComponent())
            owner->addAndMakeVisible (b);
    }
    return bubble.getComponent();
}

CtvrJAudioViewLooks* CtvrJPitchDisplayObject::getLooks()
{
    if (auto* view = getOwningView())
        if (auto* looks = view->getLooks())
            return looks;
    return findViewLooks (this);
}

//==============================================================================
void CtvrJPitchDisplayObject::updateFromModel (int newTrackIndex)
{
    // The note is marked drawable even when it has no model or no display.
    drawable = 1;
    auto* m = getModel();
    auto* display = getOwnerDisplay();
    if (m == nullptr || display == nullptr)
        return;

    // A rebind may move the note to another track; the envelope follows the new one.
    envelope->setVisible (display->isTrackActive (newTrackIndex >= 0 ? newTrackIndex : trackIndex));

    const bool within = m->isWithinRegion();
    if (within)
    {
        if (newTrackIndex >= 0)
        {
            trackIndex = newTrackIndex;
            envelope->setTrackIndex (newTrackIndex);
        }

        const float rh = display->getRowHeight();
        const double pps = display->getPixelsPerSecond();
        const double p = m->getDisplayedPitch();
        // The bar spans the row above the pitch row, the pitch row and the row below. Example: rh
        // 12, pitch 60, 100 pixels per second, start 2.0 and duration 0.5 give x 200, y 792, width
        // 50 and height 37.
        const juce::Rectangle<int> r ((int) (m->getClippedStartTime() * pps), (int) ((127.0 - p) * rh - rh),
                                      (int) (m->getClippedDuration() * pps), (int) (3.0f * rh + 1.0f));
        if (r != getBounds())
            setBounds (r);

        refreshNoteColour (*m);
    }

    // Outside its region the note is hidden, and its bounds and track index are kept.
    setVisible (m->isEnabled() && within);
}

void CtvrJPitchDisplayObject::refreshCachedValues()
{
    // Each read takes the lock on its own and gives 0 without a model; double values are stored as
    // floats.
    auto read = [this] (auto get)
    {
        const juce::ScopedLock sl (lock);
        return model != nullptr ? (float) get (*model) : 0.0f;
    };
    using N = CtvrJPitchControllerObject;
    cachedPitch = read ([] (N& n) { return n.getDisplayedPitch(); });
    cachedStartTime = read ([] (N& n) { return n.getStartTimeUnclamped(); });
    cachedEndTime = read ([] (N& n) { return n.getEndTimeUnclamped(); });
    cachedDrift = read ([] (N& n) { return n.getDrift(); });
    cachedTransitionInTime = read ([] (N& n) { return n.getPitchSmoothInTime(); });
    cachedTransitionOutTime = read ([] (N& n) { return n.getPitchSmoothOutTime(); });
    cachedRampOut = read ([] (N& n) { return n.getRampOut(); });
    cachedRampIn = read ([] (N& n) { return n.getRampIn(); });
    cachedVolume = read ([] (N& n) { return n.getVolume(); });
    cachedFadeInTime = read ([] (N& n) { return n.getVolumeFadeInTime(); });
    cachedFadeOutTime = read ([] (N& n) { return n.getVolumeFadeOutTime(); });
    cachedFadeInGain = read ([] (N& n) { return n.getVolumeFadeInGain(); });
    cachedFadeOutGain = read ([] (N& n) { return n.getVolumeFadeOutGain(); });
    cachedVibratoRate = read ([] (N& n) { return n.getVibratoFrequency(); });
    cachedVibratoEnd = read ([] (N& n) { return n.getVibratoAmpEnd(); });
    cachedVibratoStart = read ([] (N& n) { return n.getVibratoAmpStart(); });
    cachedTremolo = read ([] (N& n) { return n.getTremoloAmp(); });
    cachedFormantShift = read ([] (N& n) { return n.getFormantShift(); });
    cachedTimelineOffset = read ([] (N& n) { return n.getSource() != nullptr ? n.getSource()->getPlaybackOffset() : 0.0; });
    cachedRegionStart = read ([] (N& n) { return n.getSource() != nullptr ? n.getSource()->getRegionStart() : 0.0; });

    const juce::ScopedLock sl (lock);
    // The whole state is copied under the lock; createCachedStateXml hands out copies of it.
    cachedState.reset (model != nullptr ? model->createXml ("pitch", 1) : nullptr);
}

juce::XmlElement* CtvrJPitchDisplayObject::createCachedStateXml() const
{
    const juce::ScopedLock sl (lock);
    return cachedState != nullptr ? new juce::XmlElement (*cachedState) : nullptr;
}

int CtvrJPitchDisplayObject::getRoundedPitch()
{
    auto* m = getModel();
    return m != nullptr ? juce::roundToInt (m->getDisplayedPitch()) : 0;
}

bool CtvrJPitchDisplayObject::isTransportInside (bool always)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr || ! (display->isPlaying() || always))
        return false;
    const double t = display->getCursorPosition();
    // With always false the test holds only during playback; the ends of the range count as
    // outside.
    return m->getClippedStartTime() < t && t < m->getClippedEndTime();
}

double CtvrJPitchDisplayObject::getCutOffset()
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return 0.0;
    // Example: clipped start 2.0, mouseX 50 and 100 pixels per second snap 2.5; the unclamped
    // start is then subtracted.
    return display->snapTime (m->getClippedStartTime() + mouseX / display->getPixelsPerSecond()) - m->getStartTimeUnclamped();
}

bool CtvrJPitchDisplayObject::isTextEntryOpen() const
{
    auto* editor = textEditor.getComponent();
    return editor != nullptr && editor->isVisible();
}

//==============================================================================
bool CtvrJPitchDisplayObject::hitTest (int, int y)
{
    auto* m = getModel();
    if (m == nullptr || ! m->isWithinRegion())
        return false;
    // With handles shown the whole bar catches the mouse; otherwise y must lie strictly inside the
    // middle third (13 to 23 for a height of 36).
    if (handlesShown != 0)
        return true;
    const int h = getHeight();
    return h / 3 < y && y < (2 * h) / 3;
}

void CtvrJPitchDisplayObject::resized()
{
    envelope->setBounds (getLocalBounds());
    cursor->setSize (1, getHeight());
}

void CtvrJPitchDisplayObject::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* m = getModel();
    auto* display = getOwnerDisplay();
    // Only a hovered or dragged note reacts to the display's change messages.
    if (m == nullptr || display == nullptr || ! isMouseOverOrDragging (true))
        return;

    getOwningView();
    if (m->isAudioNote())
    {
        handlesShown = display->isAdvancedEditMode() ? 1 : 0;
        vibratoView = display->isVibratoEditMode() ? 1 : 0;
    }
    else
    {
        handlesShown = vibratoView = 0;
    }

    if (display->isCutGlueMode())
        if (auto* looks = getLooks())
            setMouseCursor (looks->getMouseCursorFor (5));
    repaint();
}

void CtvrJPitchDisplayObject::timerCallback()
{
    stopTimer();
    auto* m = getModel();
    auto* display = getOwnerDisplay();
    if (m == nullptr || display == nullptr)
        return;

    // Handles follow hoverArmed for audio notes only; the repaint is skipped while playback is
    // inside the note or its track is inactive.
    handlesShown = m->isAudioNote() ? hoverArmed : 0;
    if (! isTransportInside (false) && display->isTrackActive (trackIndex))
        repaint();
}
