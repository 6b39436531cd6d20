/*
 * Draws one audio source as a rounded box in its lane, with name and tempo labels and a mirrored
 * level envelope, and turns mouse gestures on it into undoable edits. updateFromModel maps the
 * source's offset, cuts, lane and colour to bounds and colours, and moves an overlapping source
 * first. A gesture runs in this order: mouseMove picks interactionKind, mouseDown opens a
 * transaction with snapshots and remembers them in pressActions, mouseDrag applies the change
 * live, and mouseUp commits it or undoes the press-only transaction. Right-click opens a menu
 * asynchronously. Colour changes from the menu's selector replace their own previous transaction.
 */
#include "views/arrangement/CtvrJTrackDisplayObject.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "resources/CtvrJContextInfo.h"
#include "resources/CtvrJInputState.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackObjectGatherAction.h"
#include "views/arrangement/CtvrJTrackObjectHandleAction.h"
#include "views/arrangement/CtvrJTrackObjectSplitAction.h"
#include "views/arrangement/StyleProperties.h"

#include <cmath>

namespace
{
// Menu item ids; the remove id is checked when the menu returns its result.
constexpr int colourItemId = 1234;
constexpr int removeItemId = 1;
// How long a move hint stays on screen.
constexpr int hintMilliseconds = 700;

// A zoomed-in long source reaches pixel positions an int cannot hold; bounds stay far inside.
int toPixels (float value)
{
    // Non-finite values become 0, and anything else is clamped to ±2^30. For example, 1e12 px
    // becomes 1073741824.
    constexpr float limit = 1073741824.0f;
    if (! std::isfinite (value))
        return 0;
    return (int) juce::jlimit (-limit, limit, value);
}

juce::String tempoText (float bpm)
{
    return juce::String (bpm);
}
} // namespace

// trackIndex is the entry's index in the display's tracks at creation; updateFromModel replaces it
// when given an index of 0 or more.
CtvrJTrackDisplayObject::CtvrJTrackDisplayObject (CtvrJTrackDisplay* displayIn, Source* sourceIn, int trackIndexIn)
    : trackIndex (trackIndexIn), source (sourceIn), display (displayIn)
{
    nameLabel.setText (source != nullptr ? source->getSourceName() : juce::String(), juce::dontSendNotification);
    bpmLabel.setText (source != nullptr ? tempoText (source->getOwnTempo()) : juce::String(), juce::dontSendNotification);
    bpmSuffixLabel.setText ("bpm", juce::dontSendNotification);

    // Editing starts on double-click, and losing focus discards the edit.
    nameLabel.setEditable (false, true, true);
    bpmLabel.setEditable (false, true, true);
    nameLabel.setJustificationType (juce::Justification::topLeft);
    bpmLabel.setJustificationType (juce::Justification::bottomLeft);
    bpmSuffixLabel.setJustificationType (juce::Justification::bottomLeft);
    nameLabel.addListener (this);

    // The object is not in the display yet: its looks are the display's.
    if (getBoolProperty (display, "track_object_show_bpm", true, true))
    {
        bpmLabel.addListener (this);
        addAndMakeVisible (bpmLabel);
        addAndMakeVisible (bpmSuffixLabel);
    }
    else
    {
        // When tempo is hidden, the name also becomes non-editable.
        nameLabel.setEditable (false, false, true);
        // The tempo labels are still added, hidden, so they keep a parent and layout.
        addChildComponent (bpmLabel);
        addChildComponent (bpmSuffixLabel);
    }
    addAndMakeVisible (nameLabel);

    colourSelector = std::make_unique<juce::ColourSelector> (10, 4, 7);
    colourSelector->setName ("Object Color");
    colourSelector->addChangeListener (this);
}

CtvrJTrackDisplayObject::~CtvrJTrackDisplayObject()
{
    // An open menu shows our colour selector.
    if (colourSelector->getParentComponent() != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    // The listeners are removed so the selector and labels make no callbacks into an object being
    // destroyed.
    colourSelector->removeChangeListener (this);
    nameLabel.removeListener (this);
    bpmLabel.removeListener (this);
}

//==============================================================================
CtvrJPositionableMixerAudioSource* CtvrJTrackDisplayObject::currentMixer() const
{
    return display != nullptr ? display->getCurrentMixer() : nullptr;
}

bool CtvrJTrackDisplayObject::isTimeEditable() const
{
    auto* mixer = currentMixer();
    return mixer != nullptr && mixer->isTimeEditable();
}

int CtvrJTrackDisplayObject::laneOfSource() const
{
    auto* mixer = currentMixer();
    return mixer != nullptr ? mixer->getTrackOfSource (source) : 0;
}

void CtvrJTrackDisplayObject::setSelected (bool shouldBeSelected)
{
    CtvrJAudioDisplayObject::setSelected (shouldBeSelected);
}

//==============================================================================
bool CtvrJTrackDisplayObject::resolveOverlap (int index)
{
    // The first call after construction or after a disarm only arms the check, so that layout goes
    // ahead without moving the source.
    if (updateArmed == 0)
    {
        updateArmed = 1;
        return false;
    }

    auto* mixer = currentMixer();
    if (mixer == nullptr)
        return false;

    const int lane = mixer->getTrackOfSource (source);
    // Continues only when the source's first-use flag was not yet zero, and only for a lane within
    // the mixer's track count.
    if (source->getAndSetFirstUseFlag() == 0 || lane > mixer->getNumTracks())
        return false;

    const double headCut = source->getHeadCut();
    const double s1 = source->getPlaybackOffset() + headCut;
    const double e1 = source->getEndTime();
    const double length = source->getLengthInSeconds();

    for (int i = 0; i < mixer->getNumSources(); ++i)
    {
        auto* other = dynamic_cast<Source*> (mixer->getSource (i));
        if (other == nullptr || other == source || mixer->getTrackOfSource (other) != lane)
            continue;

        const double s2 = other->getPlaybackOffset() + other->getHeadCut();
        const double e2 = other->getEndTime();

        // Two sources both starting at zero: this one is placed right after the other.
        if (s1 == 0.0 && s2 == 0.0)
        {
            source->setPlaybackOffset (e2 - headCut);
            return true;
        }

        double newStart;
        // Either this source starts inside the other or spans past its end, so it goes to the
        // other's end; or this source's end falls inside the other, so it goes to end where the
        // other starts. For example, with the other at 4..8 and this at 6..10, the new start is 8.
        // With this at 2..5 and length 3, the new start is max(0, 4 − 3) = 1.
        if ((s2 < s1 && s1 < e2) || (s1 < s2 && e1 > e2))
            newStart = e2;
        else if (s2 < e1 && e1 < e2)
            newStart = juce::jmax (0.0, s2 - length);
        else
            continue;

        // The head cut is subtracted so that the visible start lands on newStart.
        source->setPlaybackOffset (newStart - headCut);
        // Only in these exact cases is the check disarmed and the layout redone at once. The
        // nested call re-arms and lays out without a second overlap pass. Otherwise true makes the
        // caller skip layout this time.
        if (newStart == e2 || newStart + length == s2 || newStart == 0.0)
        {
            updateArmed = 0;
            updateFromModel (index);
        }
        return true;
    }

    return false;
}

void CtvrJTrackDisplayObject::updateFromModel (int index)
{
    if (source == nullptr || display == nullptr || resolveOverlap (index))
        return;

    // c is the fraction of the lane height the box fills, centred in the lane. With rowHeight 100,
    // lane 2 and c 0.8, the box is 80 px high with its top at 210.
    const float c = (float) getDoubleProperty (display, "track_size_of_track_object", true, 1.0);
    if (index >= 0)
        trackIndex = index;

    const float pps = (float) display->getPixelsPerSecond();
    const float rowHeight = display->getRowHeight();
    const int lane = laneOfSource();
    const float start = (float) (source->getPlaybackOffset() + source->getHeadCut());
    const float length = (float) source->getLengthInSeconds();

    const juce::Rectangle<int> bounds (toPixels (pps * start),
                                       toPixels (rowHeight * (float) lane + rowHeight * (1.0f - c) * 0.5f),
                                       toPixels (pps * length), toPixels (rowHeight * c));

    const auto tempo = tempoText (source->getOwnTempo());
    if (bpmLabel.getText() != tempo)
        bpmLabel.setText (tempo, juce::dontSendNotification);
    if (getBounds() != bounds)
        setBounds (bounds);

    auto* mixer = currentMixer();
    const int laneLimit = display->getLaneLimit();
    // Uses the source's own colour first, then its track's colour, and black without a mixer. With
    // a lane limit of 1, the display's style colour is used.
    auto colour = source->hasOwnColour() ? source->getColour()
                                         : (mixer != nullptr ? mixer->getTrackColour (lane) : juce::Colours::black);
    if (laneLimit == 1)
        colour = getColourProperty (display, "track_object_color", true, juce::Colours::black);

    // Properties and labels are rewritten only when the colour differs from the stored one, so
    // repaints that change nothing stay cheap.
    if (colour != getColourProperty (this, "track_object_color", false, juce::Colours::black))
    {
        auto& props = getProperties();
        // With fewer than two lanes allowed, the box takes the display's outline and fill;
        // otherwise the colour and a 30% alpha fill.
        if (laneLimit < 2)
        {
            props.set ("track_object_fill_color",
                       getColourProperty (display, "track_object_fill_color", true, juce::Colours::black).toString());
            props.set ("track_object_color",
                       getColourProperty (display, "track_object_color", true, juce::Colours::black).toString());
        }
        else
        {
            props.set ("track_object_color", colour.toString());
            props.set ("track_object_fill_color", colour.withAlpha (0.3f).toString());
        }

        for (auto* label : { &nameLabel, &bpmLabel, &bpmSuffixLabel })
        {
            label->setColour (juce::Label::textColourId, colour);
            label->setFont (juce::Font (11.0f, juce::Font::plain));
        }
        repaint();
    }
}

//==============================================================================
void CtvrJTrackDisplayObject::captureDragStart()
{
    if (source == nullptr)
        return;

    // Drag-start values that applyHandle measures every drag step from, so steps do not
    // accumulate.
    dragStartOffset = (float) source->getPlaybackOffset();
    dragStartHeadCut = (float) source->getHeadCut();
    dragStartTailCut = (float) source->getTailCut();
    dragDistanceX = dragDistanceY = 0.0f;
    dragStartTrack = laneOfSource();
}

void CtvrJTrackDisplayObject::applyHandle (int kind, float dx, float dy)
{
    if (source == nullptr || display == nullptr)
        return;

    const double pps = display->getPixelsPerSecond();
    // dt is the drag distance in seconds. For example, dx 50 px at 100 px/s gives 0.5 s.
    const double dt = dx / pps;
    auto snap = [this] (double t) { return display->snapTime (t); };
    const bool alt = CtvrJInputState::getCurrentModifiers().isAltDown();

    switch (kind)
    {
        case kindMove:
        {
            // The visible start is snapped, and the offset is kept at or above −headCut so the
            // visible start never goes below zero.
            const double start = snap ((double) dragStartOffset + dragStartHeadCut + dt);
            source->setPlaybackOffset (juce::jmax (start - dragStartHeadCut, (double) -dragStartHeadCut));

            // Without Alt, the hint counts sixteenths as dt × tempo / 15. At 120 bpm, 0.5 s shows
            // "moved by 4/16".
            const auto hint = alt ? juce::String::formatted ("moved by %1.3f sec", dt)
                                  : juce::String::formatted ("moved by %d/16", juce::roundToInt (dt * display->getTempo() / 15.0));
            CtvrJContextInfo::showInfo (this, hint, hintMilliseconds);

            if (auto* mixer = currentMixer())
            {
                const float rowHeight = display->getRowHeight();
                // Whole lane steps are taken from the vertical drag, clamped to the existing
                // tracks and then to the lane limit.
                int lane = dragStartTrack + (rowHeight > 0.0f ? juce::roundToInt (dy / rowHeight) : 0);
                lane = juce::jlimit (0, juce::jmax (0, mixer->getNumTracks() - 1), lane);
                lane = juce::jmin (lane, juce::jmax (0, display->getLaneLimit() - 1));

                if (lane != mixer->getTrackOfSource (source))
                {
                    mixer->moveSourceToTrack (source, lane);
                    sendMessage ("TrackViewObjectActivated", this, 0.0f, packMessageFloat (0.0f));
                }
            }
            break;
        }
        case kindLeftEdge:
            // A left-edge drag sets the head cut from the snapped new start minus the start
            // offset, never below zero.
            source->setHeadCut (juce::jmax (0.0, snap ((double) dragStartOffset + dragStartHeadCut + dt) - dragStartOffset));
            break;
        case kindRightEdge:
            // dt is subtracted because dragging the right edge rightwards shrinks the tail cut.
            source->setTailCut (juce::jmax (0.0, snap ((double) dragStartOffset + dragStartTailCut - dt) - dragStartOffset));
            break;
        case kindMoveBySeconds:
            // Here dx is seconds and is added to the current offset rather than the drag-start
            // one.
            source->setPlaybackOffset (source->getPlaybackOffset() + dx);
            CtvrJContextInfo::showInfo (this, juce::String::formatted ("moved by %1.3f sec", (double) dx), hintMilliseconds);
            break;
        // Unknown kinds change nothing and skip the layout update.
        default:
            return;
    }

    updateFromModel (-1);
}

//==============================================================================
bool CtvrJTrackDisplayObject::openTransactionIs (const juce::Array<const juce::UndoableAction*>& actions,
                                                 bool exactly) const
{
    // Reports whether the open transaction begins with the given actions in the same order; with
    // exactly, it must hold only them. No undo manager or an empty list gives false.
    auto* undo = display != nullptr ? display->getUndoManager() : nullptr;
    if (undo == nullptr || actions.isEmpty())
        return false;

    juce::Array<const juce::UndoableAction*> open;
    undo->getActionsInCurrentTransaction (open);
    if (open.size() < actions.size() || (exactly && open.size() != actions.size()))
        return false;

    for (int i = 0; i < actions.size(); ++i)
        if (open.getUnchecked (i) != actions.getUnchecked (i))
            return false;
    return true;
}

void CtvrJTrackDisplayObject::rememberPressActions()
{
    // Called only once display has been checked as non-null.
    pressActions.clear();
    if (auto* undo = display->getUndoManager())
        undo->getActionsInCurrentTransaction (pressActions);
}

void CtvrJTrackDisplayObject::mouseMove (const juce::MouseEvent& e)
{
    if (display == nullptr || ! isTimeEditable())
        return;

    juce::MouseCursor cursor (juce::MouseCursor::DraggingHandCursor);
    // Cut mode overrides the edge zones; otherwise the outer 6 px on either side resize when
    // resizing is enabled.
    if (display->isCutGlueMode())
    {
        cursor = juce::MouseCursor::IBeamCursor;
        interactionKind = kindCut;
    }
    else if (display->isResizeEnabled() && e.x < 6)
    {
        cursor = juce::MouseCursor::LeftRightResizeCursor;
        interactionKind = kindLeftEdge;
    }
    else if (display->isResizeEnabled() && e.x > getWidth() - 6)
    {
        cursor = juce::MouseCursor::LeftRightResizeCursor;
        interactionKind = kindRightEdge;
    }
    else
    {
        interactionKind = kindMove;
    }
    setMouseCursor (cursor);
}

void CtvrJTrackDisplayObject::mouseDown (const juce::MouseEvent& e)
{
    if (display == nullptr)
        return;

    display->resetDragScrollOffset();
    // Cleared before the editability check, so mouseUp never acts on a previous press's actions.
    pressActions.clear();
    if (! isTimeEditable())
        return;

    auto* mixer = currentMixer();
    auto* undo = display->getUndoManager();

    // Buffering a huge object would allocate an image of its full size.
    if (interactionKind == kindMove && getWidth() <= maxBufferedWidth)
        setBufferedToImage (true);
    // A selected object goes behind the others and an unselected one comes to the front.
    if (isSelected())
        toBack();
    else
        toFront (false);

    auto& selection = display->getSelection();
    // Shift keeps the selection as it is, Ctrl adds to it, and a plain press selects only this
    // object. Pressing an already selected object keeps the group so the drag moves all of it.
    if (! e.mods.isShiftDown() && ! isSelected())
    {
        if (e.mods.isCtrlDown())
            selection.addToSelection (this);
        else
            selection.selectOnly (this);
    }

    const int lane = laneOfSource();
    // isTimeEditable passed, so the mixer is non-null here. Pressing an object activates its lane.
    if (! mixer->isTrackActive (lane))
    {
        mixer->setTrackActive (lane, true);
        sendMessage ("TrackViewObjectActivated", this, 0.0f, packMessageFloat (0.0f));
    }

    // A move snapshots every selected object; an edge drag snapshots only this one, in its own
    // "edit track" transaction.
    if (interactionKind == kindMove)
    {
        display->gatherSelection();
        rememberPressActions();
    }
    else if (! display->isCutGlueMode() && undo != nullptr)
    {
        undo->beginNewTransaction ("edit track");
        undo->perform (new CtvrJTrackObjectGatherAction (display, this, mixer));
        rememberPressActions();
    }

    setMouseCursor (getMouseCursor());
}

void CtvrJTrackDisplayObject::mouseDrag (const juce::MouseEvent& e)
{
    if (display == nullptr)
        return;

    // The distance is measured in display coordinates after auto-scroll, so scrolling during the
    // drag counts towards it.
    const auto adjusted = display->autoScrollForDrag (e).getEventRelativeTo (display);
    if (source != nullptr)
    {
        dragDistanceX = adjusted.position.x - adjusted.mouseDownPosition.x;
        dragDistanceY = adjusted.position.y - adjusted.mouseDownPosition.y;
    }

    if (! isTimeEditable())
        return;

    // Changes are applied live at every drag step; mouseUp adds the final one.
    if (interactionKind == kindMove)
        display->moveSelection (dragDistanceX, dragDistanceY);
    else
        applyHandle (interactionKind, dragDistanceX, dragDistanceY);
}

void CtvrJTrackDisplayObject::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (display == nullptr)
        return;

    if (! isTimeEditable())
    {
        display->resetDragScrollOffset();
        return;
    }

    setBufferedToImage (false);
    auto* undo = display->getUndoManager();
    // A copy is taken because the list must be empty before the menu or any undo runs.
    const auto pressed = pressActions;
    pressActions.clear();

    if (e.mods.isRightButtonDown())
    {
        // The press's snapshots go before the menu opens, so that the menu's own step (a
        // removal, a colour) is the only one this gesture leaves.
        if (undo != nullptr && openTransactionIs (pressed, true))
            undo->undoCurrentTransactionOnly();
        showMenu();
        return;
    }

    if (interactionKind == kindCut)
    {
        if (undo != nullptr)
        {
            // The split time is the press position in display pixels divided by pixels per second.
            const double splitTime = e.getEventRelativeTo (display).mouseDownPosition.x / display->getPixelsPerSecond();
            undo->beginNewTransaction ("split audio object");
            undo->perform (new CtvrJTrackObjectSplitAction (display, this, currentMixer(), splitTime));
        }
        return;
    }

    // A real drag records its final state as an action; edge drags without an undo manager keep
    // only their live change.
    if ((dragDistanceX != 0.0f || dragDistanceY != 0.0f) && interactionKind != kindNone)
    {
        if (interactionKind == kindMove)
            display->moveSelection (dragDistanceX, dragDistanceY);
        else if ((interactionKind == kindLeftEdge || interactionKind == kindRightEdge) && undo != nullptr)
            undo->perform (new CtvrJTrackObjectHandleAction (display, this, interactionKind, dragDistanceX, dragDistanceY));
    }
    else if (undo != nullptr && openTransactionIs (pressed, false))
    {
        // A click without any drag undoes its snapshot transaction so that it leaves no undo step.
        undo->undoCurrentTransactionOnly();
    }

    display->resetDragScrollOffset();
}

void CtvrJTrackDisplayObject::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (display == nullptr || source == nullptr || ! e.mods.isShiftDown())
        return;

    // Shift-double-click shifts the whole selection by the same amount so that this object starts
    // at the cursor.
    const double start = source->getPlaybackOffset() + source->getHeadCut();
    display->moveSelectionBySeconds ((float) (display->getCursorPosition() - start));
}

//==============================================================================
juce::PopupMenu CtvrJTrackDisplayObject::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem (removeItemId, "remove");
    // The colour selector appears only when the style allows it, and it opens on the object's
    // current outline colour.
    if (getBoolProperty (this, "show_color_dialog_in_trackview", true, true))
    {
        menu.addSeparator();
        colourSelector->setCurrentColour (getColourProperty (this, "track_object_color", true, juce::Colours::black),
                                          juce::dontSendNotification);
        menu.addCustomItem (colourItemId, *colourSelector, 300, 300, false);
    }
    return menu;
}

void CtvrJTrackDisplayObject::showMenu()
{
    // The menu answers after this call returns, and the safe pointer drops the answer if the
    // object is gone by then.
    juce::Component::SafePointer<CtvrJTrackDisplayObject> self (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [self] (int result) {
                                    if (auto* object = self.getComponent())
                                        object->menuItemChosen (result);
                                });
}

void CtvrJTrackDisplayObject::menuItemChosen (int result)
{
    // Removal goes through the display, which checks the sender is still present before deleting.
    if (result == removeItemId)
        sendMessage ("TrackViewObjectRemove", this, 0.0f, packMessageFloat (0.0f));
}

void CtvrJTrackDisplayObject::changeListenerCallback (juce::ChangeBroadcaster* changed)
{
    if (changed != colourSelector.get() || display == nullptr || source == nullptr
        || ! getBoolProperty (this, "show_color_dialog_in_trackview", true, true))
        return;

    auto* undo = display->getUndoManager();
    if (undo == nullptr)
        return;

    // Dragging through the selector replaces our own previous colour step, never another.
    if (openTransactionIs (colourActions, true))
        undo->undoCurrentTransactionOnly();

    undo->beginNewTransaction ("color audio object");
    // Snapshots before and after the colour change, so undo can restore the earlier colour.
    undo->perform (new CtvrJTrackObjectGatherAction (display, this, currentMixer()));
    source->setColour (colourSelector->getCurrentColour());
    undo->perform (new CtvrJTrackObjectGatherAction (display, this, currentMixer()));
    colourActions.clear();
    // Remembers this transaction's actions so that the next change can recognise and replace it.
    undo->getActionsInCurrentTransaction (colourActions);
    repaint();
}

void CtvrJTrackDisplayObject::labelTextChanged (juce::Label* label)
{
    if (source == nullptr)
        return;

    if (label == &bpmLabel)
    {
        // The text must be a valid tempo both as a double and as a float; otherwise the label goes
        // back to the source's tempo.
        const double bpm = bpmLabel.getText().getDoubleValue();
        if (! Source::isValidTempo (bpm) || ! Source::isValidTempo ((float) bpm))
        {
            bpmLabel.setText (tempoText (source->getOwnTempo()), juce::dontSendNotification);
            return;
        }

        auto& selection = display->getSelection();
        // With fewer than two selected, only this object's source changes, even if another object
        // is the selected one.
        if (selection.getNumSelected() < 2)
        {
            source->setSelfBPM ((float) bpm, true);
            bpmLabel.setText (tempoText (source->getOwnTempo()), juce::dontSendNotification);
            return;
        }

        // Every selected track object gets the tempo, with the flag false, and its label is
        // refreshed from its source.
        for (auto* item : selection.getItemArray())
        {
            if (auto* object = dynamic_cast<CtvrJTrackDisplayObject*> (item))
            {
                if (object->source == nullptr)
                    continue;
                object->source->setSelfBPM ((float) bpm, false);
                object->bpmLabel.setText (tempoText (object->source->getOwnTempo()), juce::dontSendNotification);
            }
        }
    }
    else if (label == &nameLabel)
    {
        source->setSourceName (nameLabel.getText());
    }
}

//==============================================================================
void CtvrJTrackDisplayObject::paint (juce::Graphics& g)
{
    if (source == nullptr || display == nullptr)
        return;

    const float pps = (float) display->getPixelsPerSecond();
    const float h = (float) getHeight();
    const float t = isSelected() ? 2.0f : 1.0f;
    const auto clip = g.getClipBounds();

    // The box edges are pulled in to 3 px plus the line thickness outside the clip, so the
    // outline's rounded ends stay out of view.
    juce::Rectangle<float> box (0.0f, 0.0f, pps * (float) source->getLengthInSeconds(), h);
    // Only the clipped part is drawn: a zoomed-in box can be far wider than any image.
    if (clip.getX() > 3)
        box.setLeft ((float) clip.getX() - 3.0f - t);
    if (box.getRight() > (float) clip.getRight() + 3.0f)
        box.setRight ((float) clip.getRight() + 3.0f + t);

    const auto outline = getColourProperty (this, "track_object_color", true, juce::Colours::black);
    g.setColour (getColourProperty (this, "track_object_fill_color", true, juce::Colours::black).withMultipliedAlpha (0.8f));
    g.fillRoundedRectangle (box.reduced (0.25f), 3.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (box.reduced (1.55f), 3.0f, t);

    // Envelope
    const int cw = clip.getWidth();
    const int cx = clip.getX();
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (1, 0, (int) ((float) getWidth() - 1.55f), getHeight());

    // Envelope samples are at least 2 px and at least 0.01 s apart. At 100 px/s the step is 0.02
    // s.
    const double step = juce::jmax (2.0 / pps, 0.01);
    double spanStart, spanPixels;
    // A wide clip (over 63 px) is covered with 1 px to spare on each side. A narrow one is covered
    // three times over, starting one width to the left.
    if (cw > 63)
    {
        spanStart = juce::jmax (0.0, (cx - 1) / (double) pps);
        spanPixels = cw + 2;
    }
    else
    {
        spanStart = juce::jmax (0.0, (cx - cw) / (double) pps);
        spanPixels = 3.0 * cw;
    }

    const double headCut = source->getHeadCut();
    // The first sample is aligned to a multiple of step, so the points stay in place as the clip
    // moves.
    const double first = std::floor ((headCut + spanStart) / step) * step;
    const double last = headCut + spanStart + spanPixels / pps + step;
    const float centre = h * 0.5f;

    juce::Path upper, lower;
    const float x0 = (float) ((first - headCut) * pps);
    upper.startNewSubPath (x0, centre);
    lower.startNewSubPath (x0, centre);
    float x = x0;
    for (double time = first; time <= last; time += step)
    {
        // Levels are clamped to 0..1 and mirrored about the centre; level 1 reaches both the top
        // and the bottom edge.
        const float level = juce::jlimit (0.0f, 1.0f, source->getLevelAtTime (time));
        x = (float) ((time - headCut) * pps);
        upper.lineTo (x, (1.0f - level) * centre);
        lower.lineTo (x, (1.0f + level) * centre);
    }
    // Both paths return to the centre line at the last sample so each closes as a filled shape.
    upper.lineTo (x, centre);
    lower.lineTo (x, centre);
    upper.closeSubPath();
    lower.closeSubPath();
    g.setColour (outline);
    g.fillPath (upper);
    g.fillPath (lower);
}

void CtvrJTrackDisplayObject::resized()
{
    const int w = getWidth();
    const float h = (float) getHeight();
    // The name sits in the top quarter, up to 1000 px wide; tempo and "bpm" sit in the bottom
    // quarter.
    nameLabel.setBounds (6, 2, juce::jmin (w - 24, 1000), (int) (h * 0.25f));
    bpmLabel.setBounds (6, (int) (h * 0.75f - 2.0f), 36, (int) (h * 0.25f));
    bpmSuffixLabel.setBounds (42, (int) (h * 0.75f - 2.0f), 32, (int) (h * 0.25f));
}
