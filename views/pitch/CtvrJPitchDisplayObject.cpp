#include "views/pitch/CtvrJPitchDisplayObject.h"

#include <utility>

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/CtvrJInputState.h"
#include "resources/NoteHandleHelpTexts.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"
#include "views/pitch/CtvrJPitchCurveComponent.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchObjectCorrectPitchAction.h"
#include "views/pitch/CtvrJPitchObjectCorrectTimeAction.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectGatherAction.h"
#include "views/pitch/CtvrJPitchObjectHandleAction.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"

#include <cmath>

namespace
{
void fillTriangle (juce::Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    g.fillPath (p);
}

void arrow (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness, float head)
{
    g.drawArrow ({ x1, y1, x2, y2 }, thickness, head, head);
}

void caption (juce::Graphics& g, const juce::String& text, juce::Colour colour, float y, float w, float rh)
{
    g.setColour (colour);
    g.drawFittedText (text, 0, (int) y, (int) w, (int) rh, juce::Justification::centred, 1, 0.7f);
}

// One handle row of the advanced view: the start-side area and handle ending at fi, the
// end-side ones starting at fo, each with the arrows of its gain or transition amount.
void drawEdgeHandles (juce::Graphics& g, float top, float rh, float w, float fi, float fo)
{
    g.setColour (juce::Colours::darkgreen.withAlpha (0.3f));
    g.fillRect (0.25f, top, fi - 0.5f, rh);
    g.setColour (juce::Colours::darkgreen);
    g.drawLine (fi + 0.5f, top, fi + 0.5f, top + rh, 3.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.1f));
    arrow (g, fi / 2.0f, top + rh / 2.0f, fi / 2.0f, top, 3.0f, fi / 2.0f);
    arrow (g, fi / 2.0f, top + rh / 2.0f, fi / 2.0f, top + rh, 3.0f, fi / 2.0f);

    g.setColour (juce::Colours::darkred.withAlpha (0.3f));
    g.fillRect (fo + 0.25f, top, w - fo - 0.5f, rh);
    g.setColour (juce::Colours::darkred);
    g.drawLine (fo - 0.5f, top, fo - 0.5f, top + rh, 3.0f);
    const float c = fo + (w - fo) / 2.0f;
    g.setColour (juce::Colours::darkred.withAlpha (0.1f));
    arrow (g, c, top + rh / 2.0f, c, top, 3.0f, (w - fo) / 2.0f);
    arrow (g, c, top + rh / 2.0f, c, top + rh, 3.0f, (w - fo) / 2.0f);
}

// The start side's end and the end side's start, kept 3 pixels from both edges (on a note
// narrower than 6 pixels the later limit wins).
float startSideEnd (float seconds, double pps, float w)
{
    return juce::jmin (juce::jmax ((float) (seconds * pps), 3.0f), w - 3.0f);
}

float endSideStart (float seconds, double pps, float w)
{
    return juce::jmax (juce::jmin ((float) (seconds * pps), w - 3.0f), 3.0f);
}
} // namespace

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
    if (auto* editor = textEditor.getComponent())
    {
        editor->removeListener (this);
        removeChildComponent (editor);
        delete editor;
    }
    deleteAllChildren();
    delete bubble.getComponent();
}

//==============================================================================
void CtvrJPitchDisplayObject::setModel (CtvrJPitchControllerObject* m, int index)
{
    {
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
        const juce::Rectangle<int> r ((int) (m->getClippedStartTime() * pps), (int) ((127.0 - p) * rh - rh),
                                      (int) (m->getClippedDuration() * pps), (int) (3.0f * rh + 1.0f));
        if (r != getBounds())
            setBounds (r);

        refreshNoteColour (*m);
    }

    setVisible (m->isEnabled() && within);
}

void CtvrJPitchDisplayObject::refreshCachedValues()
{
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
    return m->getClippedStartTime() < t && t < m->getClippedEndTime();
}

double CtvrJPitchDisplayObject::getCutOffset()
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return 0.0;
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

    handlesShown = m->isAudioNote() ? hoverArmed : 0;
    if (! isTransportInside (false) && display->isTrackActive (trackIndex))
        repaint();
}

//==============================================================================
bool CtvrJPitchDisplayObject::makeDrawContext (DrawContext& c)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return false;
    c.rh = display->getRowHeight();
    c.pps = display->getPixelsPerSecond();
    c.w = (float) getWidth();
    const float p = m->getDisplayedPitch();
    c.dev = (float) juce::roundToInt (p) - p;
    c.active = display->isTrackActive (trackIndex);
    return true;
}

void CtvrJPitchDisplayObject::paintOverChildren (juce::Graphics& g)
{
    auto* display = getOwnerDisplay();
    if (drawable == 0 || display == nullptr || getModel() == nullptr)
        return;
    getOwningView();

    if (handlesShown != 0 && ! display->isCutGlueMode() && display->isTrackActive (trackIndex))
    {
        if (vibratoView != 0)
            drawVibratoEdit (g);
        else
            drawAdvancedEdit (g);
        return;
    }

    vibratoView = 0;
    drawNote (g, isTransportInside (false));
}

void CtvrJPitchDisplayObject::drawNote (juce::Graphics& g, bool inside)
{
    noteColour = getColourProperty (this, "default_pitch_color", true, juce::Colours::black);
    cursor->setCursorColour (noteColour);

    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh;
    const float wd = (float) juce::jmax (0.0, m->getClippedDuration() * c.pps);
    const float volume = m->getVolume();
    const float level = m->fOrigVelocity;
    auto* looks = getLooks();

    if (c.active && inside)
    {
        const auto highlight = getColourProperty (this, "custom_pitch_highlight_color", true, noteColour);
        g.setColour (highlight.withAlpha (juce::jmin (0.5f, 3.0f * volume * level) + 0.1f));
        g.fillRoundedRectangle (0.0f, 0.0f, wd, 3.0f * rh, 7.0f);
    }

    auto ghostBar = [&]
    {
        g.setColour (noteColour.withAlpha (std::abs (c.dev)));
        g.fillRoundedRectangle (0.0f, rh - rh * c.dev, wd, rh, 3.0f);
    };

    if (isSelected())
    {
        ghostBar();
        if (looks != nullptr)
            looks->drawSelectedNote (g, noteColour, 0.0f, rh, wd, rh, true);
    }
    else
    {
        if (c.active)
            ghostBar();
        const float f = c.active ? 1.0f : 0.5f;
        if (looks != nullptr)
            looks->drawNoteBar (g, 0.0f, rh, wd - 1.0f, rh,
                                noteColour.withAlpha (juce::jmin (0.65f, 2.0f * volume * std::sqrt (level)) * f + 0.1f),
                                1.0f, 3.0f, false, false, false, false);
    }

    if ((inside ? 1 : 0) != transportInside)
    {
        transportInside = inside ? 1 : 0;
        repaint();
    }
    if (transportInside != 0)
    {
        // The handle view closes while the transport passes through the note.
        hoverArmed = 0;
        startTimer (100);
    }
}

void CtvrJPitchDisplayObject::drawAdvancedEdit (juce::Graphics& g)
{
    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh, w = c.w;
    auto* looks = getLooks();

    g.setColour (noteColour.withAlpha (0.2f));
    g.drawRoundedRectangle (0.0f, rh - rh * c.dev, w, rh, 9.0f, 2.0f);
    if (looks != nullptr)
    {
        looks->drawAdvancedEditBackground (g, noteColour, 0.0f, 0.0f, w, 3.0f * rh);
        looks->drawNoteBar (g, 0.0f, rh, std::floor (w - 1.0f), rh, juce::Colours::whitesmoke.withAlpha (0.6f), 1.0f, 7.0f,
                            false, false, false, false);
    }
    g.setColour (noteColour.withAlpha (0.5f));
    fillTriangle (g, 0.375f * w, 0.0f, 0.5f * w, 0.25f * rh, 0.625f * w, 0.0f);
    fillTriangle (g, 0.375f * w, 3.0f * rh, 0.5f * w, 2.75f * rh, 0.625f * w, 3.0f * rh);

    const double d = m->getClippedDuration();

    // Top row: fades.
    drawEdgeHandles (g, 0.0f, rh, w, startSideEnd (m->getVolumeFadeInTime(), c.pps, w),
                     endSideStart ((float) (d - m->getVolumeFadeOutTime()), c.pps, w));

    // Middle row: ramps, pitch and formant.
    const float mid = 1.5f * rh;
    const float w8 = (float) (int) (w / 8.0f);
    const float span = juce::jmin (w8 - 5.0f, rh / 2.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.4f));
    arrow (g, w8, mid, w8 - span, mid, 1.0f, rh);
    arrow (g, w / 2.0f, mid, w / 2.0f, rh, 1.0f, rh);
    g.setColour (juce::Colours::darkred.withAlpha (0.4f));
    arrow (g, w8, mid, w8 + span, mid, 1.0f, rh);
    arrow (g, w / 2.0f, mid, w / 2.0f, 2.0f * rh, 1.0f, rh);

    const float x0 = w - w / 8.0f;
    static const float reach[] = { 0.3f, 0.1f, 0.4f, 0.5f, 0.7f };
    const float upX[] = { x0 - span, x0 - span / 2.0f, x0, x0 + span / 2.0f, x0 + span };
    const float downX[] = { x0 - span, x0 - 0.75f * span, x0 - span / 2.0f, x0 - span / 4.0f, x0 };
    g.setColour (juce::Colours::darkgreen.withAlpha (0.6f));
    g.drawLine (x0 - span, mid - 2.0f, x0 + span, mid - 2.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
        g.drawLine (upX[i], mid - 2.0f, upX[i], rh + reach[i] * rh / 2.0f, 2.0f);
    g.setColour (juce::Colours::darkred.withAlpha (0.6f));
    g.drawLine (x0 - span, mid + 2.0f, x0 + span, mid + 2.0f, 2.0f);
    for (int i = 0; i < 5; ++i)
        g.drawLine (downX[i], mid + 2.0f, downX[i], 2.0f * rh - reach[i] * rh / 2.0f, 2.0f);
    g.setColour (juce::Colours::darkgreen.withAlpha (0.2f));
    arrow (g, x0, mid, x0, rh, 1.0f, rh / 2.0f);
    g.setColour (juce::Colours::darkred.withAlpha (0.2f));
    arrow (g, x0, mid, x0, 2.0f * rh, 1.0f, rh / 2.0f);

    // Bottom row: transitions.
    drawEdgeHandles (g, 2.0f * rh, rh, w, startSideEnd (m->getPitchSmoothInTime(), c.pps, w),
                     endSideStart ((float) (d - m->getPitchSmoothOutTime()), c.pps, w));

    const auto labelColour = juce::Colours::transparentBlack.withAlpha (0.75f);
    caption (g, "volume", labelColour, 0.0f, w, rh);
    caption (g, getStringProperty (this, "drift_text", true, "drift"), labelColour, 2.0f * rh, w, rh);
}

void CtvrJPitchDisplayObject::drawVibratoEdit (juce::Graphics& g)
{
    DrawContext c;
    auto* m = getModel();
    if (m == nullptr || ! makeDrawContext (c))
        return;

    const float rh = c.rh, w = c.w;
    const double d = m->getClippedDuration();
    auto xOf = [&] (float v) { return juce::jmin (w - 3.0f, (float) (c.pps * (0.9 * d - 0.8 * d * v))); };
    auto* looks = getLooks();

    g.setColour (noteColour.withAlpha (std::abs (c.dev) * 0.9f + 0.1f));
    g.drawRoundedRectangle (0.0f, rh - rh * c.dev, w, rh, 9.0f, 2.0f);
    if (looks != nullptr)
    {
        looks->drawAdvancedEditBackground (g, noteColour, 0.0f, 0.0f, w, 3.0f * rh);
        looks->drawNoteBar (g, 0.0f, rh, w - 1.0f, rh, juce::Colours::whitesmoke.withAlpha (0.6f), 1.0f, 7.0f,
                            false, false, false, false);
    }
    g.setColour (noteColour.withAlpha (0.5f));
    fillTriangle (g, 0.375f * w, 0.0f, 0.5f * w, 0.25f * rh, 0.625f * w, 0.0f);

    const float h = 3.0f * rh;
    const float best = xOf (m->getBestVibratoFrequency());
    g.setColour (juce::Colours::darkgreen);
    g.drawLine (best - 0.5f, 0.0f, best - 0.5f, h, 3.0f);

    const float xv = xOf (m->getVibratoFrequency());
    g.setColour (juce::Colours::blue.withAlpha (0.3f));
    g.fillRect (xv + 0.25f, 0.0f, w - xv - 0.5f, h);
    fillTriangle (g, xv, rh, xv, 2.0f * rh, xv - 12.0f, 1.5f * rh);
    g.setColour (juce::Colours::blue);
    g.drawLine (xv - 0.5f, 0.0f, xv - 0.5f, h, 3.0f);

    g.setColour (juce::Colours::darkblue.withAlpha (0.1f));
    const float right = xv + (w - xv) / 2.0f;
    arrow (g, right, 1.5f * rh, right, 0.0f, 3.0f, (w - xv) / 2.0f);
    arrow (g, right, 1.5f * rh, right, h, 3.0f, (w - xv) / 2.0f);
    const float a = juce::jmin (xv, w / 2.0f) / 2.0f;
    arrow (g, a, 1.5f * rh, a, 0.0f, 3.0f, a);
    arrow (g, a, 1.5f * rh, a, h, 3.0f, a);

    caption (g, "vibrato/tremolo", juce::Colours::darkgrey.withAlpha (0.75f), 0.0f, w, rh);
    caption (g, "designer", juce::Colours::darkgrey.withAlpha (0.75f), 2.0f * rh, w, rh);
}

//==============================================================================
// Handles.

namespace
{
constexpr int feedbackMilliseconds = 700;

juce::String noteName (float pitch)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = juce::jmax (0, juce::roundToInt (pitch));
    return juce::String (names[n % 12]) + "-" + juce::String (n / 12);
}

bool changesPitchCurve (int kind)
{
    return (kind >= 1 && kind <= 7) || (kind >= 23 && kind <= 27) || kind == 135;
}
} // namespace

void CtvrJPitchDisplayObject::applyHandleDrag (int kind, float t, float v)
{
    auto* m = getModel();
    auto* display = getOwnerDisplay();
    // A drag that outlives its display, or a note detached by a delete, changes nothing.
    if (m == nullptr || display == nullptr)
        return;

    using S = juce::String;
    S text;
    const float clippedDuration = (float) m->getClippedDuration();

    auto pitchFeedback = [&] (float newPitch, bool whole)
    {
        text = whole ? S::formatted ("%d", juce::roundToInt (newPitch - cachedPitch)) + " semitones"
                     : S::formatted ("%1.2f", (double) (newPitch - cachedPitch)) + " semitones";
        if (dragging != 0)
            text << "\n" << noteName (cachedPitch) << " -> " << noteName (newPitch);
    };
    auto setPitch = [&] (float newPitch)
    {
        if (newPitch != m->getDisplayedPitch())
            m->setDisplayedPitch (newPitch);
    };
    auto wholePitch = [&] { return std::abs (v) <= 0.25f ? cachedPitch : juce::jlimit (1.0f, 127.0f, cachedPitch - (float) juce::roundToInt (v)); };
    auto formant = [&] (float semitones)
    {
        const float f = juce::jlimit (-24.0f, 24.0f, semitones);
        m->setFormantShift (f);
        text = S::formatted ("formant shift: %1.2f st", (double) f);
    };
    auto volume = [&] (float value)
    {
        m->setVolume (value);
        text = S::formatted ("volume: %1.2f%%", (double) (100.0f * value));
    };
    auto drift = [&] (float value)
    {
        const float d = juce::jlimit (-4.0f, 4.0f, value);
        m->setDrift (d);
        text = getStringProperty (this, "drift_text", true, "drift") + S::formatted (": %1.2f%%", (double) (100.0f * d));
    };
    auto fadeTime = [&] (float value) { return juce::jmin (clippedDuration, juce::jmax (0.0f, value)); };

    switch (kind)
    {
        case 1: case 2: { const float p = wholePitch(); setPitch (p); pitchFeedback (p, true); break; }
        case 3: case 5: { const float p = juce::jlimit (1.0f, 127.0f, cachedPitch - v); setPitch (p); pitchFeedback (p, false); break; }
        case 4: if (std::abs (v) > 0.25f) setPitch (wholePitch()); break;
        case 6: case 7: m->setDisplayedPitch (v); break;
        case 8: formant (cachedFormantShift - v); break;
        case 9: formant (v); break;
        case 10: volume (juce::jmax (0.0f, cachedVolume - 0.5f * v)); break;
        case 11: volume (juce::jmax (0.0f, v / 100.0f)); break;
        case 12: m->setVolumeFadeInTime (fadeTime (cachedFadeInTime + t)); break;
        case 13: m->setVolumeFadeOutTime (fadeTime (cachedFadeOutTime - t)); break;
        case 14:
        {
            const float in = juce::jmax (0.0f, cachedFadeInGain - v), out = juce::jmax (0.0f, cachedFadeOutGain - v);
            m->setVolumeFadeInGain (in);
            m->setVolumeFadeOutGain (out);
            text = S::formatted ("fade in gain: %1.2f%%\nfade out gain: %1.2f%% ", (double) (100.0f * in), (double) (100.0f * out));
            break;
        }
        case 15:
        {
            const float in = juce::jmax (0.0f, cachedFadeInGain - v);
            m->setVolumeFadeInGain (in);
            text = S::formatted ("fade in gain: %1.2f%%", (double) (100.0f * in));
            break;
        }
        case 16:
        {
            const float out = juce::jmax (0.0f, cachedFadeOutGain - v);
            m->setVolumeFadeOutGain (out);
            text = S::formatted ("fade out gain: %1.2f%%", (double) (100.0f * out));
            break;
        }
        case 17:
        {
            const float rate = clippedDuration > 0.0f ? juce::jlimit (0.0f, 1.0f, cachedVibratoRate - t / clippedDuration)
                                                      : cachedVibratoRate;
            m->setVibratoFrequency (rate);
            text = rate > 0.0f ? S::formatted ("vibrato frequency: %1.2fHz", (double) (1.0f / rate)) : S ("vibrato OFF");
            break;
        }
        case 18:
            m->setVibratoAmpStart (cachedVibratoStart - v);
            text = S::formatted ("vibrato start amplitude: %1.2fst", (double) (cachedVibratoStart - v));
            break;
        case 19:
            m->setVibratoAmpEnd (cachedVibratoEnd - v);
            text = S::formatted ("vibrato end amplitude: %1.2fst", (double) (cachedVibratoEnd - v));
            break;
        case 20:
        {
            const float a = juce::jlimit (-1.0f, 1.0f, cachedTremolo - v);
            m->setTremoloAmp (a);
            text = S::formatted ("tremolo amplitude: %1.2f%%", (double) (-100.0f * a));
            break;
        }
        case 21: drift (cachedDrift + 0.25f * v); break;
        case 22: drift (v / 100.0f); break;
        case 23:
            m->setRampIn (cachedRampIn - v, false);
            text = S::formatted ("ramp in: %1.2f%%", (double) (100.0f * (cachedRampIn - v)));
            break;
        case 24:
            m->setRampOut (cachedRampOut - v, false);
            text = S::formatted ("ramp out: %1.2f%%", (double) (100.0f * (cachedRampOut - v)));
            break;
        case 25:
            m->setRampIn (cachedRampIn - v, false);
            m->setRampOut (cachedRampOut - v, false);
            text = S::formatted ("ramp in: %1.2f%%\nramp out: %1.2f%% ", (double) (100.0f * (cachedRampIn - v)),
                                 (double) (100.0f * (cachedRampOut - v)));
            break;
        case 26: m->setPitchSmoothInTime (fadeTime (cachedTransitionInTime + t), 0); break;
        case 27: m->setPitchSmoothOutTime (fadeTime (cachedTransitionOutTime - t), 0); break;
        case 128: m->setTimesChoke (cachedStartTime + t, cachedEndTime + t, 1); break;
        case 129: m->setTimesChoke (cachedStartTime + t, cachedEndTime, 1); break;
        case 130: m->setTimesChoke (cachedStartTime, cachedEndTime + t, 1); break;
        case 131: m->setTimesSticky (cachedStartTime + t, cachedEndTime + t, 1); break;
        case 132: m->setTimesSticky (cachedStartTime + t, cachedEndTime, 1); break;
        case 133: m->setTimesSticky (cachedStartTime, cachedEndTime + t, 1); break;
        case 134:
            if (auto* voice = m->getSource())
            {
                const double regionStart = cachedRegionStart;
                const double start = display->snapTime ((double) cachedTimelineOffset + regionStart + t);
                voice->setPlaybackOffset (juce::jmax (start - regionStart, -regionStart));
            }
            break;
        case 135: m->resetToAnalysedState(); break;
        default: break;
    }

    if (kind >= 128 && kind <= 134)
    {
        display->sendChangeMessage();
    }
    else
    {
        envelope->repaint();
        display->repaint();
        updateFromModel (-1);
        if (changesPitchCurve (kind))
            if (auto* curve = display->getPitchCurveComponent())
                curve->repaint();
    }

    if (text.isNotEmpty())
        showFeedback (text);
}

void CtvrJPitchDisplayObject::showFeedback (const juce::String& text)
{
    CtvrJContextInfo::showInfo (this, text, feedbackMilliseconds);
    if (dragging == 0)
        return;
    bubbleText = text;
    if (auto* b = getBubble())
    {
        juce::AttributedString s;
        s.append (text, juce::Font (13.0f), juce::Colours::black);
        s.setJustification (juce::Justification::centred);
        b->showAt (this, s, feedbackMilliseconds, false, false);
    }
}

//==============================================================================
// Text entry.

void CtvrJPitchDisplayObject::startTextEntry (int kind)
{
    textEntryKind = kind + 1;
    refreshCachedValues();

    juce::String text;
    switch (textEntryKind)
    {
        case 9: text = juce::String (cachedFormantShift, 1) + " st"; break;
        case 11: text = juce::String (cachedVolume * 100.0f, 1) + " %"; break;
        case 22: text = juce::String (cachedDrift * 100.0f, 1) + " %"; break;
        default: textEntryKind = 0; return;
    }

    auto* editor = textEditor.getComponent();
    auto* display = getOwnerDisplay();
    if (editor == nullptr || display == nullptr)
    {
        textEntryKind = 0;
        return;
    }

    // The field belongs to the press that opened it: its step stays open until the field closes.
    textEntryStep = pressStep;

    const float w = (float) getWidth(), rh = display->getRowHeight();
    editor->setText (text, true);
    editor->setBounds ((int) (w / 4.0f), (int) (rh + 2.0f), (int) (w / 2.0f), (int) (rh - 4.0f));
    editor->setVisible (true);
    editor->selectAll();
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

void CtvrJPitchDisplayObject::finishTextEntry (const juce::String& text)
{
    auto* editor = textEditor.getComponent();
    if (editor == nullptr || ! editor->isVisible())
        return;

    const int kind = textEntryKind;
    auto step = textEntryStep;
    textEntryStep.clear();
    // Hidden first: hiding takes the focus away, which calls back here.
    editor->setVisible (false);
    textEntryKind = 0;

    auto* display = getOwnerDisplay();
    if (text.isNotEmpty() && kind != 0 && display != nullptr)
    {
        const float value = text.retainCharacters ("0123456789.,-").getFloatValue();
        const bool one = handleKind != 0 && display->getSelection().getNumSelected() <= 1 && ! display->isCutGlueMode();
        handleKind = kind;
        if (one)
        {
            record (new CtvrJPitchObjectHandleAction (display, this, kind, 0.0f, value), step, "edit pitch");
        }
        else
        {
            dragPitchDelta = value;
            sendStop (0.0f, value);
        }
    }
    else
    {
        // Closed without a value: the press that opened it recorded nothing.
        rollBack (step);
    }

    if (display != nullptr)
        display->repaint();
}

void CtvrJPitchDisplayObject::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == textEditor.getComponent())
        finishTextEntry (editor.getText());
}

// Escape leaves the value as it was, as a click elsewhere does.
void CtvrJPitchDisplayObject::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == textEditor.getComponent())
        finishTextEntry ({});
}

void CtvrJPitchDisplayObject::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == textEditor.getComponent())
        finishTextEntry ({});
}

//==============================================================================
// Gesture steps.

juce::UndoManager* CtvrJPitchDisplayObject::getUndoManager() const
{
    auto* display = getOwnerDisplay();
    return display != nullptr ? display->getUndoManager() : nullptr;
}

void CtvrJPitchDisplayObject::rollBack (PitchGestureStep& step)
{
    step.rollBack (getUndoManager());
}

void CtvrJPitchDisplayObject::openStep (PitchGestureStep& step)
{
    step.clear();
    auto* display = getOwnerDisplay();
    auto* undo = display != nullptr ? display->getUndoManager() : nullptr;
    if (undo == nullptr)
        return;
    undo->beginNewTransaction ("edit pitch");
    undo->perform (new CtvrJPitchObjectGatherAction (display, this));
    step.capture (*undo);
}

void CtvrJPitchDisplayObject::record (juce::UndoableAction* action, PitchGestureStep& step, const juce::String& stepName)
{
    step.record (getUndoManager(), action, stepName);
}

//==============================================================================
// Mouse.

void CtvrJPitchDisplayObject::sendStop (float timeValue, float value)
{
    ++stopsSent;
    sendMessage ("PitchDisplayObj_StopDrag", this, timeValue, packMessageFloat (value));
}

void CtvrJPitchDisplayObject::sendReleaseNotice()
{
    sendMessage ("PitchDisplayObj_Release", this, 0.0f, packMessageFloat (0.0f));
}

bool CtvrJPitchDisplayObject::hasSeveralSelected()
{
    auto* display = getOwnerDisplay();
    return display != nullptr && display->getSelection().getNumSelected() > 1;
}

bool CtvrJPitchDisplayObject::isSingleNoteEdit()
{
    auto* display = getOwnerDisplay();
    return display != nullptr && display->getSelection().getNumSelected() <= 1 && handleKind != 0
           && ! display->isCutGlueMode();
}

void CtvrJPitchDisplayObject::highlightKey (int pitch)
{
    if (auto* view = getOwningView())
        if (auto* keyboard = dynamic_cast<CtvrJKeyboardDisplay*> (view->getVerticalDisplay()))
        {
            keyboard->setHighlightedKey (pitch);
            keyboard->repaint();
        }
}

void CtvrJPitchDisplayObject::hideHelp()
{
    if (auto* info = CtvrJContextInfo::findInfoComponent (this))
        info->hideInfo (this);
}

void CtvrJPitchDisplayObject::setHandle (int kind, const juce::MouseCursor& mouseCursor, const juce::String& help)
{
    handleKind = kind;
    setMouseCursor (mouseCursor);
    if (help.isNotEmpty())
        CtvrJContextInfo::showInfo (this, help, -1);
}

void CtvrJPitchDisplayObject::chooseHandle (juce::Point<int> p)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return;

    using C = juce::MouseCursor;
    auto* looks = getLooks();
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const int x = p.x, y = p.y;
    const int w = getWidth(), h = getHeight();
    const bool top = y < h / 3, middle = h / 3 < y && y < (2 * h) / 3, bottom = y > (2 * h) / 3;
    const double pps = display->getPixelsPerSecond();
    const double d = m->getClippedDuration();
    const float fw = (float) w;

    if (display->isCutGlueMode())
    {
        if (middle)
        {
            mouseX = (float) x;
            const bool join = looks != nullptr && looks->isModifierCombinationDown (11, mods);
            setHandle (29, looks != nullptr ? looks->getMouseCursorFor (join ? 6 : 5) : C (C::IBeamCursor), helpCutNote);
            cursor->setTopLeftPosition ((int) (getCutOffset() * pps), 0);
            cursor->setVisible (! join);
        }
        else
        {
            setMouseCursor (C::NormalCursor);
        }
        return;
    }

    if (handlesShown != 0 && vibratoView != 0)
    {
        if (y > 11)
        {
            const float xv = juce::jmin (fw - 3.0f, (float) (pps * (0.9 * d - 0.8 * d * m->getVibratoFrequency())));
            if (std::abs ((float) x - xv) < 3.0f)
                setHandle (17, C::LeftRightResizeCursor, helpVibratoFrequency);
            else if ((float) x > xv + 3.0f)
                setHandle (19, C::UpDownResizeCursor, helpVibratoEndAmplitude);
            else if ((float) x < xv - 3.0f)
                setHandle (18, C::UpDownResizeCursor, helpVibratoStartAmplitude);
            else
                setMouseCursor (C::NormalCursor);
        }
        else
        {
            setHandle (20, C::UpDownResizeCursor, helpTremolo);
        }
        return;
    }

    const float fx = (float) x;
    if (handlesShown != 0 && bottom)
    {
        const float ti = (float) (m->getPitchSmoothInTime() * pps);
        const float to = (float) ((d - m->getPitchSmoothOutTime()) * pps);
        if (std::abs (fx - ti) < 3.0f)
            setHandle (26, C::LeftRightResizeCursor, helpTransitionInTime);
        else if (std::abs (fx - to) < 3.0f)
            setHandle (27, C::LeftRightResizeCursor, helpTransitionOutTime);
        else if (fx < ti - 6.0f && fx > to + 6.0f)
            setHandle (21, C::UpDownResizeCursor, helpDrift);
        else if (y > h - 6)
            setHandle (21, C::BottomEdgeResizeCursor, helpDrift);
        else if (fx < ti - 3.0f)
            setHandle (23, C::UpDownResizeCursor, helpTransitionIn);
        else if (fx > to + 3.0f)
            setHandle (24, C::UpDownResizeCursor, helpTransitionOut);
        else
            setHandle (0, C::NormalCursor, {});
        return;
    }

    if (handlesShown != 0 && top)
    {
        const float fi = startSideEnd (m->getVolumeFadeInTime(), pps, fw);
        const float fo = endSideStart ((float) (d - m->getVolumeFadeOutTime()), pps, fw);
        if (fx < fi - 3.0f && fx > fo + 3.0f && y > 6)
            setHandle (14, C::UpDownResizeCursor, helpFadeInOutVolume);
        else if (std::abs (fx - fi) < 3.0f)
            setHandle (12, C::LeftRightResizeCursor, helpFadeInTime);
        else if (std::abs (fx - fo) < 3.0f)
            setHandle (13, C::LeftRightResizeCursor, helpFadeOutTime);
        else if (fx < fi - 3.0f && y > 6)
            setHandle (15, C::UpDownResizeCursor, helpFadeInVolume);
        else if (fx > fo + 3.0f && y > 6)
            setHandle (16, C::UpDownResizeCursor, helpFadeOutVolume);
        else if (y > 5)
            setHandle (0, C::NormalCursor, {});
        else
            setHandle (10, C::UpDownResizeCursor, helpVolume);
        return;
    }

    if (! middle)
        return;

    const auto moveCursor = looks != nullptr ? looks->getMouseCursorFor (2) : C (C::DraggingHandCursor);
    if (x <= 5 && w >= 25)
        setHandle (132, C::LeftEdgeResizeCursor, helpNoteBegin + helpEnterAdvancedSuffix);
    else if (x > w - 6 && w > 24)
        setHandle (133, C::RightEdgeResizeCursor, helpNoteEnd + helpEnterAdvancedSuffix);
    else if (handlesShown != 0 && display->isTrackActive (trackIndex))
    {
        if (0.0f < fx && fx < fw / 3.0f)
            setHandle (131, moveCursor, helpMoveNote);
        else if (fw / 3.0f < fx && fx < 2.0f * fw / 3.0f)
            setHandle (1, C::UpDownResizeCursor, helpNotePitch);
        else if (2.0f * fw / 3.0f < fx && fx < fw)
            setHandle (8, C::PointingHandCursor, helpFormantShift);
        else
            setHandle (0, C::NormalCursor, {});
    }
    else if (0.0f < fx && fx < fw / 3.0f && w > 24)
        setHandle (131, moveCursor, helpMoveNote + helpEnterAdvancedSuffix);
    else
        setHandle (1, C::UpDownResizeCursor, helpNotePitch + helpEnterAdvancedSuffix);
}

void CtvrJPitchDisplayObject::mouseEnter (const juce::MouseEvent&)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return;

    if (isShowing())
        grabKeyboardFocus();
    wheelValue = 0.0f;
    dragging = 0;
    wheelHandleKind = 0;

    if (! display->isCutGlueMode() && display->isAdvancedEditMode() && m->isAudioNote())
    {
        hoverArmed = 1;
        vibratoView = display->isVibratoEditMode() ? 1 : 0;
        startTimer (250);
    }
    highlightKey (getRoundedPitch());
}

void CtvrJPitchDisplayObject::mouseMove (const juce::MouseEvent& e)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr || getModel() == nullptr)
        return;

    highlightKey (getRoundedPitch());

    // A held modifier may switch cut/glue on for as long as it is held.
    if (! display->isCutGlueMode() || display->isTemporaryCutGlueMode())
    {
        auto* looks = getLooks();
        if (looks != nullptr && looks->isModifierCombinationDown (0, CtvrJInputState::getCurrentModifiers()))
        {
            display->setTemporaryCutGlueMode (true);
        }
        else if (display->isTemporaryCutGlueMode())
        {
            cursor->setVisible (false);
            display->setCutGlueMode (false);
        }
    }

    chooseHandle (e.getEventRelativeTo (this).getPosition());
    updateMouseCursor();
}

void CtvrJPitchDisplayObject::mouseExit (const juce::MouseEvent&)
{
    dragging = 0;
    hoverArmed = 0;
    mouseX = -1.0f;
    cursor->setVisible (false);
    startTimer (700);

    if (isWheelEditPending())
    {
        commitWheelEdit();
        return;
    }

    // A wheel edit turned back to nothing leaves no step; a group's is the display's to drop.
    if (wheelHandleKind != 0)
        rollBack (wheelStep);
    if (std::exchange (groupWheel, false))
        sendReleaseNotice();
    wheelValue = 0.0f;
    wheelHandleKind = 0;

    auto* editor = textEditor.getComponent();
    if (editor == nullptr || ! editor->isMouseOver (true))
        finishTextEntry ({});
    hideHelp();
    highlightKey (-1);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void CtvrJPitchDisplayObject::commitWheelEdit()
{
    auto* display = getOwnerDisplay();
    const int kind = wheelHandleKind;
    wheelHandleKind = 0;
    if (display == nullptr || kind == 0)
        return;

    if (hasSeveralSelected())
    {
        handleKind = kind;
        groupWheel = false;
        sendStop (0.0f, wheelValue);
        return;
    }
    if (display->isCutGlueMode())
        return;
    record (new CtvrJPitchObjectHandleAction (display, this, kind, 0.0f, wheelValue), wheelStep, "edit pitch");
}

void CtvrJPitchDisplayObject::mouseDown (const juce::MouseEvent& e)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr || getModel() == nullptr)
        return;

    display->resetDragScrollOffset();
    dragTimeDelta = dragPitchDelta = 0.0f;

    if (isWheelEditPending())
    {
        commitWheelEdit();
        return;
    }
    if (wheelHandleKind != 0)
        rollBack (wheelStep);
    if (std::exchange (groupWheel, false))
        sendReleaseNotice();
    wheelValue = 0.0f;
    wheelHandleKind = 0;

    // A field left open by an earlier press closes before this press opens its own step.
    if (isTextEntryOpen())
        finishTextEntry ({});

    if (! display->isTrackActive (trackIndex))
        display->activateTrack (trackIndex);

    pressStep.clear();
    if (display->getSelection().getNumSelected() <= 1 && ! display->isCutGlueMode())
        openStep (pressStep);

    auto* looks = getLooks();
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const int h = getHeight();
    const int y = e.getEventRelativeTo (this).getPosition().y;
    if (h / 3 < y && y < (2 * h) / 3)
    {
        mouseX = (float) e.getEventRelativeTo (this).position.x;
        if (display->isCutGlueMode())
        {
            if (looks != nullptr && looks->isModifierCombinationDown (11, mods))
            {
                display->getSelection().addToSelection (this);
                handleKind = 29;
                sendMessage ("PitchDisplayObj_ClickJoinMode", this, 0.0f, packMessageFloat (0.0f));
                return;
            }
            sendMessage ("PitchDisplayObj_ClickCutMode", this, (float) getCutOffset(), packMessageFloat (0.0f));
        }
    }

    if (hasSeveralSelected())
    {
        groupPress = true;
        sendMessage ("PitchDisplayObj_StartDrag", this, 0.0f, packMessageFloat (0.0f));
    }

    if (looks != nullptr && looks->isModifierCombinationDown (1, mods))
        startTextEntry (handleKind);
    else
        finishTextEntry ({});
    updateMouseCursor();
}

void CtvrJPitchDisplayObject::mouseDrag (const juce::MouseEvent& e)
{
    auto* display = getOwnerDisplay();
    auto* parent = getParentComponent();
    if (display == nullptr || parent == nullptr || getModel() == nullptr)
        return;

    const auto ev = display->autoScrollForDrag (e).getEventRelativeTo (parent);
    dragging = 1;
    if (e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
        return;

    highlightKey (getRoundedPitch());

    const double pps = display->getPixelsPerSecond();
    const float rh = display->getRowHeight();
    dragTimeDelta = (float) ((ev.position.x - ev.mouseDownPosition.x) / pps);
    dragPitchDelta = rh > 0.0f ? (ev.position.y - ev.mouseDownPosition.y) / rh : 0.0f;

    const auto mods = CtvrJInputState::getCurrentModifiers();
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    auto* looks = getLooks();

    if (handleKind == 1 && alt && ! ctrl && ! shift)
        handleKind = 5;
    if (getBoolProperty (this, "allow_pitch_tune_group_mirror", true, true) && handleKind >= 1 && handleKind <= 3)
        handleKind = ! ctrl ? 1 : (alt ? 3 : 2);

    if (handleKind > 127)
    {
        if (handleKind > 130 && looks != nullptr && looks->isModifierCombinationDown (8, mods))
            handleKind -= 3;
        else if (! shift && ! ctrl && ! alt && handleKind < 131)
            handleKind += 3;

        if (getBoolProperty (this, "allow_track_move", true, true) && ctrl)
        {
            handleKind = 134;
            if (hasSeveralSelected())
                sendMessage ("PitchDisplayObj_Drag", this, dragTimeDelta, packMessageFloat (dragPitchDelta));
            else
                applyHandleDrag (134, dragTimeDelta, dragPitchDelta);
            return;
        }
    }

    if (handleKind >= 128 && handleKind <= 133)
        dragTimeDelta = (float) display->snapTime (dragTimeDelta);

    if (hasSeveralSelected())
        sendMessage ("PitchDisplayObj_Drag", this, dragTimeDelta, packMessageFloat (dragPitchDelta));
    else if (isSingleNoteEdit())
        applyHandleDrag (handleKind, dragTimeDelta, dragPitchDelta);

    if ((handleKind == 1 || handleKind == 5) && ! display->isPlaying())
    {
        display->setTransportPosition (ev.position.x / pps, false, false);
        display->sendActionMessage ("TransportChangedMain");
        display->sendActionMessage ("AudioScrubOn");
    }
    updateMouseCursor();
}

void CtvrJPitchDisplayObject::mouseUp (const juce::MouseEvent& e)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr || getModel() == nullptr)
    {
        pressStep.clear();
        groupPress = false;
        return;
    }
    display->resetDragScrollOffset();

    auto* looks = getLooks();
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const bool one = isSingleNoteEdit();
    auto* undo = display->getUndoManager();
    auto step = pressStep;
    pressStep.clear();

    const bool group = std::exchange (groupPress, false);
    const int stopsBefore = stopsSent;
    struct ReleaseNotice
    {
        ~ReleaseNotice() { if (group && owner.stopsSent == before) owner.sendReleaseNotice(); }
        CtvrJPitchDisplayObject& owner;
        bool group;
        int before;
    } notice { *this, group, stopsBefore };

    // A press that records nothing leaves no step, unless the text field it opened is still
    // waiting for its value.
    auto finish = [&]
    {
        if (! isTextEntryOpen() || textEntryStep != step)
            rollBack (step);
    };

    if (looks != nullptr && looks->isModifierCombinationDown (10, mods))
    {
        if (one && undo != nullptr)
            record (new CtvrJPitchObjectCorrectTimeAction (display, this), step, "correct time");
        else if (! one)
        {
            handleKind = 7;
            sendStop (0.0f, 0.0f);
        }
        finish();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (one && undo != nullptr)
            record (new CtvrJPitchObjectCorrectPitchAction (display, this), step, "correct pitch");
        else if (! one)
        {
            handleKind = 6;
            sendStop (0.0f, 0.0f);
        }
        finish();
        return;
    }

    if (e.mods.isMiddleButtonDown() && ! display->isCutGlueMode())
    {
        if (one)
        {
            handleKind = 135;
            record (new CtvrJPitchObjectHandleAction (display, this, 135, dragTimeDelta, dragPitchDelta), step, "edit pitch");
        }
        else
        {
            handleKind = 135;
            sendStop (dragTimeDelta, dragPitchDelta);
        }
        finish();
        return;
    }

    if (dragTimeDelta != 0.0f || dragPitchDelta != 0.0f)
    {
        if (one || handleKind == 134)
            record (new CtvrJPitchObjectHandleAction (display, this, handleKind, dragTimeDelta, dragPitchDelta), step,
                    "edit pitch");
        else
            sendStop (dragTimeDelta, dragPitchDelta);
    }
    else if (! display->isCutGlueMode())
    {
        auto& selection = display->getSelection();
        if (getBoolProperty (this, "use_default_selection_modifiers", true, true))
        {
            selection.addToSelectionBasedOnModifiers (this, mods);
        }
        else if (mods.isCtrlDown() && mods.isShiftDown() && ! mods.isAltDown())
        {
            selection.addToSelection (this);
        }
        else if (! mods.isCtrlDown() || mods.isAltDown())
        {
            selection.deselectAll();
            display->mouseUp (e.getEventRelativeTo (display));
        }
        else
        {
            selection.selectOnly (this);
        }
        display->repaint();
    }

    if (handleKind == 1 || handleKind == 5)
        display->sendActionMessage ("AudioScrubOff");
    finish();
}

void CtvrJPitchDisplayObject::mouseDoubleClick (const juce::MouseEvent&)
{
    handleKind = 0;
    sendMessage ("PitchDisplayObj_DoubleClick", this, 0.0f, packMessageFloat (0.0f));
}

void CtvrJPitchDisplayObject::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr || getModel() == nullptr)
        return;

    int kind = handleKind;
    if (kind == 1 || (kind >= 131 && kind <= 133))
        kind = 0;
    if (handlesShown == 0 && vibratoView == 0 && CtvrJInputState::getCurrentModifiers().isAltDown())
        kind = 10;
    handleKind = kind;

    if (kind != wheelHandleKind)
    {
        if (isWheelEditPending())
        {
            commitWheelEdit();
            return;
        }
        rollBack (wheelStep);
        if (std::exchange (groupWheel, false))
            sendReleaseNotice();
        wheelValue = 0.0f;
        if (kind != 0)
        {
            if (hasSeveralSelected())
            {
                groupWheel = true;
                sendMessage ("PitchDisplayObj_StartDrag", this, 0.0f, packMessageFloat (0.0f));
            }
            else if (! display->isCutGlueMode())
                openStep (wheelStep);
        }
    }

    if (wheel.deltaY > 0.1f)
        wheelValue -= 0.1f;
    else if (wheel.deltaY < -0.1f)
        wheelValue += 0.1f;

    if (kind == 0)
    {
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
    }
    else if (hasSeveralSelected())
    {
        sendMessage ("PitchDisplayObj_Drag", this, 0.0f, packMessageFloat (wheelValue));
    }
    else
    {
        applyHandleDrag (kind, 0.0f, wheelValue);
    }
    wheelHandleKind = kind;
}
