// The note's gestures: press, drag, release and wheel on its handles, the field a value is
// typed into, and the undo step each gesture opens; a gesture over several selected notes is
// handed to the display as messages.
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include "engine/CtvrJPitchControllerObject.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "views/arrangement/CtvrJAudioViewLooks.h"
#include "views/arrangement/StyleProperties.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/CtvrJInputState.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchObjectCorrectPitchAction.h"
#include "views/pitch/CtvrJPitchObjectCorrectTimeAction.h"
#include "views/pitch/CtvrJPitchObjectCursor.h"
#include "views/pitch/CtvrJPitchObjectGatherAction.h"
#include "views/pitch/CtvrJPitchObjectHandleAction.h"

#include <utility>

//==============================================================================
// Text entry.

void CtvrJPitchDisplayObject::startTextEntry (int kind)
{
    // The field kind is the hovered handle kind plus one. Only handle kinds 8, 10 and 21 have a
    // field; any other kind resets to 0 and opens nothing. Cached values are refreshed first so
    // the field shows the current value.
    textEntryKind = kind + 1;
    refreshCachedValues();

    juce::String text;
    switch (textEntryKind)
    {
        // The text holds one decimal and a unit, which finishTextEntry strips again: volume 0.8
        // shows as 80.0 %.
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
    // The field covers the middle half of the middle row with 2 px margins. w = 200 and rh = 20
    // give x 50, y 22, and a size of 100 by 16.
    editor->setBounds ((int) (w / 4.0f), (int) (rh + 2.0f), (int) (w / 2.0f), (int) (rh - 4.0f));
    editor->setVisible (true);
    editor->selectAll();
    // Focus is taken only when the field is on screen. Losing focus later closes the field through
    // textEditorFocusLost.
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

void CtvrJPitchDisplayObject::finishTextEntry (const juce::String& text)
{
    auto* editor = textEditor.getComponent();
    // An invisible field is already closed, which stops the nested call that hiding the field
    // triggers.
    if (editor == nullptr || ! editor->isVisible())
        return;

    const int kind = textEntryKind;
    // The step is taken out before anything else, so the nested call and later presses cannot roll
    // it back.
    auto step = textEntryStep;
    textEntryStep.clear();
    // Hidden first: hiding takes the focus away, which calls back here.
    editor->setVisible (false);
    textEntryKind = 0;

    auto* display = getOwnerDisplay();
    if (text.isNotEmpty() && kind != 0 && display != nullptr)
    {
        // Only digits, point, comma and minus are kept, so "45.0 %" gives 45, which the volume
        // kind turns into 0.45.
        const float value = text.retainCharacters ("0123456789.,-").getFloatValue();
        // This is decided from the hovered handleKind before the field kind replaces it.
        const bool one = handleKind != 0 && display->getSelection().getNumSelected() <= 1 && ! display->isCutGlueMode();
        handleKind = kind;
        if (one)
        {
            // For one note, the typed value is recorded as a handle action in the press's step.
            // With several notes, it goes out as a stop message and is also kept in
            // dragPitchDelta.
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
    // Opens a transaction, performs the gather action first, and then captures the manager into
    // step, so a gesture that records nothing can be rolled back.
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
    // Counts stops so that mouseUp can tell whether its release has already sent one.
    ++stopsSent;
    sendMessage ("PitchDisplayObj_StopDrag", this, timeValue, packMessageFloat (value));
}

void CtvrJPitchDisplayObject::sendReleaseNotice()
{
    // Release message with zero values, sent when a group gesture ends without a stop.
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
            // Highlights a key on the owning view's keyboard when its vertical display is a
            // keyboard. mouseExit passes -1.
            keyboard->setHighlightedKey (pitch);
            keyboard->repaint();
        }
}

void CtvrJPitchDisplayObject::hideHelp()
{
    if (auto* info = CtvrJContextInfo::findInfoComponent (this))
        info->hideInfo (this);
}

void CtvrJPitchDisplayObject::mouseEnter (const juce::MouseEvent&)
{
    auto* display = getOwnerDisplay();
    auto* m = getModel();
    if (display == nullptr || m == nullptr)
        return;

    // Focus is taken only when on screen, and wheel and drag state left from an earlier visit is
    // cleared.
    if (isShowing())
        grabKeyboardFocus();
    wheelValue = 0.0f;
    dragging = 0;
    wheelHandleKind = 0;

    // Handle views arm only in advanced edit mode, outside cut/glue, and for audio notes. The
    // vibrato flag follows the display's mode at the moment the mouse enters.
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
        // Combination 0 turns the temporary mode on. When it is released, cut/glue ends and the
        // cut cursor hides, but only if the mode was temporary.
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

    // The handle is chosen again on every move, and the cursor is updated to match.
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

    // A pending wheel edit is committed, and the exit ends there, before the cleanup below.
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
    // The field stays open when the mouse has moved onto it. Otherwise leaving closes the field
    // without a value.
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
    // The kind is cleared first, so a second call does nothing.
    wheelHandleKind = 0;
    if (display == nullptr || kind == 0)
        return;

    // With several notes, the wheel total goes out as a stop, which ends the group gesture started
    // in mouseWheelMove.
    if (hasSeveralSelected())
    {
        handleKind = kind;
        groupWheel = false;
        sendStop (0.0f, wheelValue);
        return;
    }
    // Cut/glue mode opened no wheel step, so nothing is recorded.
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

    // A pending wheel edit is committed instead, and the press does nothing more.
    if (isWheelEditPending())
    {
        commitWheelEdit();
        return;
    }
    // An unchanged wheel edit is rolled back before the press opens its own step.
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
    // Only single-note presses outside cut/glue open an undo step. Group edits are left to the
    // display.
    if (display->getSelection().getNumSelected() <= 1 && ! display->isCutGlueMode())
        openStep (pressStep);

    auto* looks = getLooks();
    const auto mods = CtvrJInputState::getCurrentModifiers();
    const int h = getHeight();
    const int y = e.getEventRelativeTo (this).getPosition().y;
    // Middle-row presses keep the x position for cutting. In cut/glue mode, combination 11 joins
    // this note through the display and ends the press; other presses ask for a cut at the cut
    // offset.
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
        // With several notes selected the press becomes a group gesture, which mouseUp closes with
        // either a stop or a release notice.
        groupPress = true;
        sendMessage ("PitchDisplayObj_StartDrag", this, 0.0f, packMessageFloat (0.0f));
    }

    // Combination 1 opens the field for the hovered handle. Otherwise no field stays open.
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

    // The event is auto-scrolled and then made relative to the parent, so the offsets stay right
    // while the view scrolls.
    const auto ev = display->autoScrollForDrag (e).getEventRelativeTo (parent);
    dragging = 1;
    // Right and middle drags only mark the drag as started; their action comes on release.
    if (e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
        return;

    highlightKey (getRoundedPitch());

    const double pps = display->getPixelsPerSecond();
    const float rh = display->getRowHeight();
    // Offsets are measured from the press point. At 100 px/s a 50 px move is 0.5 s, and with rh =
    // 20 a 30 px downward move is 1.5 rows.
    dragTimeDelta = (float) ((ev.position.x - ev.mouseDownPosition.x) / pps);
    dragPitchDelta = rh > 0.0f ? (ev.position.y - ev.mouseDownPosition.y) / rh : 0.0f;

    const auto mods = CtvrJInputState::getCurrentModifiers();
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    auto* looks = getLooks();

    // Alt alone turns the stepping pitch handle into the continuous one, kind 5.
    if (handleKind == 1 && alt && ! ctrl && ! shift)
        handleKind = 5;
    // With the mirror property on, pitch kinds 1 to 3 are remapped on every move: no ctrl gives 1,
    // ctrl gives 2, and ctrl with alt gives 3.
    if (getBoolProperty (this, "allow_pitch_tune_group_mirror", true, true) && handleKind >= 1 && handleKind <= 3)
        handleKind = ! ctrl ? 1 : (alt ? 3 : 2);

    if (handleKind > 127)
    {
        // For time handles, combination 8 turns sticky kinds 131 to 133 into their choke kinds 128
        // to 130, and no modifiers turn them back.
        if (handleKind > 130 && looks != nullptr && looks->isModifierCombinationDown (8, mods))
            handleKind -= 3;
        else if (! shift && ! ctrl && ! alt && handleKind < 131)
            handleKind += 3;

        // Ctrl moves the source instead. The offset is not snapped here because applyHandleDrag
        // snaps the absolute start.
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

    // The remaining time offsets snap to the grid.
    if (handleKind >= 128 && handleKind <= 133)
        dragTimeDelta = (float) display->snapTime (dragTimeDelta);

    if (hasSeveralSelected())
        sendMessage ("PitchDisplayObj_Drag", this, dragTimeDelta, packMessageFloat (dragPitchDelta));
    else if (isSingleNoteEdit())
        applyHandleDrag (handleKind, dragTimeDelta, dragPitchDelta);

    // Pitch drags scrub: while not playing, the transport jumps to the mouse x, converted to
    // seconds.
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
    // The single-note test and the step are taken before any branch, and pressStep is cleared so
    // the next press starts clean.
    const bool one = isSingleNoteEdit();
    auto* undo = display->getUndoManager();
    auto step = pressStep;
    pressStep.clear();

    const bool group = std::exchange (groupPress, false);
    const int stopsBefore = stopsSent;
    // The notice runs on every return below. If this was a group press and no stop was sent during
    // this release, it sends a release notice instead.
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

    // Combination 10 corrects timing. One note records the action when an undo manager exists;
    // several notes send a stop with kind 7.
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

    // The right button corrects pitch the same way, using kind 6 for groups.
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

    // The middle button resets the note to its analysed state (kind 135), recorded for one note or
    // sent as a stop for several.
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

    // A drag records its offsets as one action. Moving the source (kind 134) is recorded from this
    // note even in a group; other group drags end with a stop.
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
        // A click without a drag changes the selection, using either the default modifier rules or
        // the fixed rules below.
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

    // Ends the scrubbing that pitch drags started.
    if (handleKind == 1 || handleKind == 5)
        display->sendActionMessage ("AudioScrubOff");
    finish();
}

void CtvrJPitchDisplayObject::mouseDoubleClick (const juce::MouseEvent&)
{
    // Clears the kind so that events after the double click act on no handle.
    handleKind = 0;
    sendMessage ("PitchDisplayObj_DoubleClick", this, 0.0f, packMessageFloat (0.0f));
}

void CtvrJPitchDisplayObject::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* display = getOwnerDisplay();
    if (display == nullptr || getModel() == nullptr)
        return;

    // Pitch, move and edge handles take no wheel input. Alt outside the handle views wheels the
    // volume.
    int kind = handleKind;
    if (kind == 1 || (kind >= 131 && kind <= 133))
        kind = 0;
    if (handlesShown == 0 && vibratoView == 0 && CtvrJInputState::getCurrentModifiers().isAltDown())
        kind = 10;
    handleKind = kind;

    // A new kind ends the previous wheel edit. A pending edit is committed and this event is
    // dropped; otherwise the old step is rolled back and a new one opens, as a group gesture when
    // several notes are selected.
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

    // Each notch moves the value by 0.1 whatever its size, and deltas within ±0.1 are ignored.
    // Wheeling up lowers wheelValue, which the volume kind subtracts, so one notch up raises
    // volume by 0.05.
    if (wheel.deltaY > 0.1f)
        wheelValue -= 0.1f;
    else if (wheel.deltaY < -0.1f)
        wheelValue += 0.1f;

    // With no handle, the wheel event goes to the parent.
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
    // Stored last, so the next event compares its kind against this one.
    wheelHandleKind = kind;
}
