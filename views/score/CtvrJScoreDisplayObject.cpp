/*
 * Shows one note on the score. The note sits on the diatonic staff position of its rounded pitch
 * and carries an accidental chosen from its key. updateFromModel reads the key through
 * getKeyForNote, from the same voice and harmony sources that the display's signature regions use,
 * and stores it in key, which getAccidental reads. It then sets the bounds to three rows centred
 * on the staff row. Painting goes through paintOverChildren to drawNote. Drags turn mouse offsets
 * into time and row deltas, then either broadcast them to the selection or apply them to this
 * note.
 */
#include "views/score/CtvrJScoreDisplayObject.h"

#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "resources/CtvrJInputState.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectEnvelope.h"
#include "views/score/CtvrJScoreDisplay.h"
#include "views/score/ScoreNotation.h"

#include <cmath>

using namespace scorenotation;

CtvrJScoreDisplayObject::CtvrJScoreDisplayObject (CtvrJScoreDisplay* owner, int trackIndexIn, int noteIndexIn)
    : CtvrJPitchDisplayObject (owner, trackIndexIn, noteIndexIn)
{
    // The piano roll's envelope is hidden here, and again in updateFromModel and resized, so it
    // never shows on the score.
    envelope->setVisible (false);
}

CtvrJScoreDisplayObject::~CtvrJScoreDisplayObject() = default;

CtvrJScoreDisplay* CtvrJScoreDisplayObject::getScoreDisplay() const
{
    // Null when the owner is not a score display, and the methods that use it then return early.
    return dynamic_cast<CtvrJScoreDisplay*> (getOwnerDisplay());
}

int CtvrJScoreDisplayObject::getKeyForNote()
{
    auto* m = getModel();
    auto* voice = m != nullptr ? m->getSource() : nullptr;
    // With no model or source, the last cached key is kept.
    if (voice == nullptr)
        return key;
    auto* harmony = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (voice);
    if (harmony == nullptr)
        return voice->getKeyIndex();

    auto* controller = harmony->getMainController();
    // A controller gives the sub-controller that is active at the note's midpoint.
    auto* sub = controller != nullptr
                    ? controller->getSubControllerAtTime (m->getClippedStartTime() + m->getClippedDuration() * 0.5)
                    : harmony->getSubController();
    if (sub != nullptr)
        return sub->getInt (22);
    if (controller != nullptr)
        return controller->getIntSetting (5);
    return harmony->getOutputKeyIndex();
}

juce::juce_wchar CtvrJScoreDisplayObject::getAccidental() const
{
    auto* m = getModel();
    if (m == nullptr)
        return 0;
    // Uses key as cached by the last updateFromModel, not a fresh getKeyForNote.
    const int a = juce::roundToInt (m->getDisplayedPitch());
    if (isDiatonic (a, key))
        return 0;
    // The double modulo keeps negative pitches in 0..11, so -1 maps to 11 and gets the natural.
    switch (((a % 12) + 12) % 12)
    {
        // These pitch classes take a natural when out of key. The others take a flat in flat keys
        // and a sharp otherwise.
        case 0: case 2: case 4: case 5: case 7: case 9: case 11: return naturalChar;
        default: return isFlatKey (key) ? flatChar : sharpChar;
    }
}

//==============================================================================
void CtvrJScoreDisplayObject::updateFromModel (int newTrackIndex)
{
    drawable = 1;
    auto* m = getModel();
    auto* display = getScoreDisplay();
    if (m == nullptr || display == nullptr)
        return;

    const bool within = m->isWithinRegion();
    // Disabled notes are hidden. Notes outside their region are hidden and keep their old bounds.
    setVisible (m->isEnabled() && within);
    if (envelope->isVisible())
        envelope->setVisible (false);
    if (! within)
        return;

    if (newTrackIndex >= 0)
    {
        trackIndex = newTrackIndex;
        envelope->setTrackIndex (newTrackIndex);
    }
    // The key must be known before the staff position, because the position depends on flat
    // spelling.
    key = getKeyForNote();

    const float rh = display->getRowHeight();
    const double pps = display->getPixelsPerSecond();
    const float s = staffPosition ((float) juce::roundToInt (m->getDisplayedPitch()), isFlatKey (key));
    // The box is three rows high plus one pixel and starts one row above the staff row. With rh =
    // 10, s = 60 and stepRows = 0, y = 675 and the height is 31.
    const juce::Rectangle<int> r ((int) (m->getClippedStartTime() * pps), (int) ((128.5f - s - stepRows) * rh - rh + 0.5f),
                                  (int) (m->getClippedDuration() * pps), (int) (3.0f * rh + 1.0f));
    if (r != getBounds())
        setBounds (r);

    refreshNoteColour (*m);

    envelope->repaint();
    display->repaint();
    repaint();
}

void CtvrJScoreDisplayObject::resized()
{
    envelope->setVisible (false);
    // The cursor spans the full note height.
    cursor->setSize (1, getHeight());
}

bool CtvrJScoreDisplayObject::hitTest (int, int)
{
    auto* m = getModel();
    // The whole box takes clicks, but only while the note lies within its region.
    return m != nullptr && m->isWithinRegion();
}

void CtvrJScoreDisplayObject::mouseExit (const juce::MouseEvent& e)
{
    // A wheel edit still open ends here as on the piano roll: without its final action the
    // step would undo but never redo it.
    if (getWheelHandleKind() != 0 && getWheelValue() != 0.0f)
        CtvrJPitchDisplayObject::mouseExit (e);
    // The cursor goes back to normal on every exit.
    setMouseCursor (juce::MouseCursor::NormalCursor);
    updateMouseCursor();
}

//==============================================================================
void CtvrJScoreDisplayObject::paintOverChildren (juce::Graphics& g)
{
    if (drawable == 0 || getModel() == nullptr || getOwnerDisplay() == nullptr)
        return;
    vibratoView = 0;
    drawNote (g, isTransportInside (false));
}

void CtvrJScoreDisplayObject::drawNote (juce::Graphics& g, bool inside)
{
    auto* m = getModel();
    auto* display = getScoreDisplay();
    if (m == nullptr || display == nullptr)
        return;

    noteColour = getColourProperty (this, "default_pitch_color", true, juce::Colours::black);
    cursor->setCursorColour (noteColour);

    const float rh = display->getRowHeight();
    const float w = (float) (m->getClippedDuration() * display->getPixelsPerSecond());
    // Insets of 1.33 px top and bottom give the bar a height of three rows minus 2.66, and 2 px
    // left and right take 4 from the width.
    const float h = 3.0f * rh - 2.66f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    const float strength = display->isTrackActive (trackIndex) ? 1.0f : 0.5f;
    if (auto* looks = getLooks())
    {
        if (isSelected())
            looks->drawSelectedNote (g, noteColour, 2.0f, 1.33f, w - 4.0f, h, true);
        else
            looks->drawNoteBar (g, 2.0f, 1.33f, w - 4.0f, h,
                                noteColour.withAlpha (juce::jmin (0.65f, m->getVolume() * 2.0f * std::sqrt (m->fOrigVelocity)) * strength + 0.1f),
                                1.0f, 3.0f, false, false, false, false);
    }

    if (const auto accidental = getAccidental())
    {
        g.setFont (display->getNotationFont (2.0f * h));
        g.setColour (juce::Colours::black);
        // The glyph is drawn at twice the bar height, starting a quarter of that above the top, in
        // a box no wider than the bar's width or height.
        g.drawFittedText (juce::String::charToString (accidental), 1, -(int) (2.0f * h * 0.25f), (int) juce::jmin (w, h),
                          (int) (2.0f * h), juce::Justification::centredTop, 1, 0.1f);
    }

    // Only a change of the inside state repaints the note, and a 100 ms timer runs while the
    // transport is inside it.
    if ((inside ? 1 : 0) != transportInside)
    {
        transportInside = inside ? 1 : 0;
        repaint();
    }
    if (transportInside != 0)
        startTimer (100);
}

//==============================================================================
void CtvrJScoreDisplayObject::mouseDrag (const juce::MouseEvent& e)
{
    auto* display = getOwnerDisplay();
    auto* parent = getParentComponent();
    if (display == nullptr || parent == nullptr || getModel() == nullptr)
        return;

    const auto ev = display->autoScrollForDrag (e).getEventRelativeTo (parent);
    dragging = 1;
    // Right and middle drags only mark the drag, with no edit.
    if (e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
        return;

    const double pps = display->getPixelsPerSecond();
    const float rh = display->getRowHeight();
    dragTimeDelta = (float) ((ev.position.x - ev.mouseDownPosition.x) / pps);
    // Deltas are in seconds and rows measured from the mouse-down point, with zero rows when the
    // row height is not positive.
    dragPitchDelta = rh > 0.0f ? (ev.position.y - ev.mouseDownPosition.y) / rh : 0.0f;

    const auto mods = CtvrJInputState::getCurrentModifiers();
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    const bool several = display->getSelection().getNumSelected() > 1;

    // Kinds above 127 move by 3 with the modifiers: with no modifier, 128 becomes 131, and alt
    // alone takes 131 back to 128.
    if (handleKind > 127)
    {
        if (handleKind > 130 && alt && ! ctrl && ! shift)
            handleKind -= 3;
        else if (! shift && ! ctrl && ! alt && handleKind < 131)
            handleKind += 3;

        // Ctrl with track moves allowed switches to kind 134 and skips the rest of the drag
        // handling.
        if (getBoolProperty (this, "allow_track_move", true, true) && ctrl)
        {
            handleKind = 134;
            if (several)
                sendMessage ("PitchDisplayObj_Drag", this, dragTimeDelta, packMessageFloat (dragPitchDelta));
            else
                applyHandleDrag (134, dragTimeDelta, dragPitchDelta);
            return;
        }
    }

    // With several notes selected, the deltas go to the others as a message, and no edit is
    // applied here.
    if (several)
        sendMessage ("PitchDisplayObj_Drag", this, dragTimeDelta, packMessageFloat (dragPitchDelta));
    else if (handleKind != 0 && ! display->isCutGlueMode())
        applyHandleDrag (handleKind, dragTimeDelta, dragPitchDelta);

    // Kinds 1 and 5 also move the transport to the mouse while stopped and turn scrubbing on.
    if ((handleKind == 1 || handleKind == 5) && ! display->isPlaying())
    {
        display->setTransportPosition (ev.position.x / pps, false, false);
        display->sendActionMessage ("TransportChangedMain");
        display->sendActionMessage ("AudioScrubOn");
    }
    updateMouseCursor();
}
