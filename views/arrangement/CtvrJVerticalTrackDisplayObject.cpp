/*
 * Shows and edits one mixer track in a lane header: close, mute, solo and colour buttons, a name
 * editor, and a visibility button created only when the header has a track. Every read and write
 * goes to the current mixer of the manager, which is looked up again on each call, and paint
 * refreshes from it each time. Edits are written to the mixer and, where others must redraw, sent
 * as messages that the view handles. Headers are also drag sources and drop targets: dropping one
 * header on another records a track swap in the view's undo manager.
 */
#include "views/arrangement/CtvrJVerticalTrackDisplayObject.h"

#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJAudioViewBase.h"
#include "views/arrangement/CtvrJTrackSwapTracksAction.h"
#include "views/arrangement/StyleProperties.h"

namespace
{
// isInterestedInDragSource compares this description, so only header drags are accepted.
const char* const swapDescription = "GaVUSwapTracks";
const juce::Colour offColour (128, 128, 128);
} // namespace

CtvrJVerticalTrackDisplayObject::CtvrJVerticalTrackDisplayObject (int trackIndexIn, CtvrJMixerManager* manager)
    : trackIndex (trackIndexIn), mixerManager (manager)
{
    closeButton.setTooltip ("Close track");
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (139, 0, 0));
    muteButton.setTooltip ("Mute track");
    muteButton.setColour (juce::TextButton::buttonColourId, offColour);
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (255, 0, 0));
    soloButton.setTooltip ("Solo track");
    soloButton.setColour (juce::TextButton::buttonColourId, offColour);
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (255, 255, 0));
    colourButton.setTooltip ("Choose track color");
    colourButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    nameEditor.setText ("Track", false);
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        nameEditor.setColour (id, juce::Colours::transparentWhite);

    // The style colour stands in until a track colour is read from the mixer.
    colour = getColourProperty (this, "track_object_color", true, juce::Colours::black);
    auto* m = mixer();
    if (hasTrack() && m != nullptr)
    {
        muteButton.setToggleState (m->isTrackMuted (trackIndex), juce::dontSendNotification);
        soloButton.setToggleState (m->isTrackSoloed (trackIndex), juce::dontSendNotification);
        colour = m->getTrackColour (trackIndex);
        nameEditor.setText (m->getTrackName (trackIndex), false);

        // The visibility button is created only here, so a header built without a track never
        // shows one.
        visibleButton = std::make_unique<juce::TextButton> ("V");
        visibleButton->setTooltip ("Show/hide in pitch view");
        visibleButton->setClickingTogglesState (true);
        visibleButton->setToggleState (m->isTrackVisible (trackIndex), juce::dontSendNotification);
    }
    colourButton.setColour (juce::TextButton::buttonColourId, colour);

    for (auto* button : { &closeButton, &muteButton, &soloButton, &colourButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }
    if (visibleButton != nullptr)
    {
        addAndMakeVisible (*visibleButton);
        visibleButton->addListener (this);
    }
    addAndMakeVisible (nameEditor);
    nameEditor.addListener (this);

    setMouseClickGrabsKeyboardFocus (false);
}

CtvrJVerticalTrackDisplayObject::~CtvrJVerticalTrackDisplayObject()
{
    // An open menu still shows the selector, which is deleted along with this header.
    if (colourSelector != nullptr && colourSelector->getParentComponent() != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    nameEditor.removeListener (this);
}

CtvrJPositionableMixerAudioSource* CtvrJVerticalTrackDisplayObject::mixer() const
{
    // Looking the mixer up on every call keeps the header following a change of the current mixer.
    return mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
}

bool CtvrJVerticalTrackDisplayObject::isActive() const
{
    auto* m = mixer();
    return hasTrack() && m != nullptr && m->isTrackActive (trackIndex);
}

void CtvrJVerticalTrackDisplayObject::refreshFromMixer()
{
    auto* m = mixer();
    if (! hasTrack() || m == nullptr)
        return;

    if (visibleButton != nullptr)
        visibleButton->setToggleState (m->isTrackVisible (trackIndex), juce::dontSendNotification);
    muteButton.setToggleState (m->isTrackMuted (trackIndex), juce::dontSendNotification);
    soloButton.setToggleState (m->isTrackSoloed (trackIndex), juce::dontSendNotification);
    colour = m->getTrackColour (trackIndex);
    colourButton.setColour (juce::TextButton::buttonColourId, colour);
}

//==============================================================================
void CtvrJVerticalTrackDisplayObject::buttonClicked (juce::Button* button)
{
    auto* m = mixer();

    if (button == &colourButton)
    {
        // Each click makes a new selector, which replaces the previous one.
        colourSelector = std::make_unique<juce::ColourSelector> (10, 4, 7);
        colourSelector->setName ("Track color");
        colourSelector->setCurrentColour (colour, juce::dontSendNotification);
        colourSelector->addChangeListener (this);

        juce::PopupMenu menu;
        menu.addCustomItem (1234, *colourSelector, 300, 300, false);
        // The menu runs asynchronously: the track becomes active only when it closes, as after a
        // menu that runs to its end at once. Activating it now would rebuild the headers and
        // delete this one, closing the menu the moment it opened.
        juce::Component::SafePointer<CtvrJVerticalTrackDisplayObject> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&colourButton), [self] (int) {
            if (auto* header = self.getComponent())
            {
                header->colourSelector.reset();
                header->makeTrackActive();
            }
        });
        return;
    }
    if (visibleButton != nullptr && button == visibleButton.get())
    {
        if (m != nullptr)
            m->setTrackVisible (trackIndex, visibleButton->getToggleState());
        // The change message reaches the header column, which refreshes every header.
        sendChangeMessage();
    }

    // The visibility button falls through to here and also makes the track active.
    if (! hasTrack() || m == nullptr)
        return;

    // Closing only reports the index here; the view passes it on.
    if (button == &closeButton)
        sendMessage ("VerticalTrackViewObjectClosed", this, (float) trackIndex, packMessageFloat (0.0f));
    else if (button == &muteButton)
        m->setTrackMuted (trackIndex, ! m->isTrackMuted (trackIndex));
    else if (button == &soloButton)
        m->setTrackSoloed (trackIndex, ! m->isTrackSoloed (trackIndex));

    // Close, mute, solo and visibility clicks all make the track active.
    makeTrackActive();
}

void CtvrJVerticalTrackDisplayObject::makeTrackActive()
{
    auto* m = mixer();
    if (! hasTrack() || m == nullptr)
        return;

    m->setTrackActive (trackIndex, true);
    // The header is refreshed so that it shows the mixer's state after activation.
    refreshFromMixer();
    repaint();
}

void CtvrJVerticalTrackDisplayObject::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages from anything other than the current selector are ignored.
    if (colourSelector == nullptr || source != colourSelector.get())
        return;

    colour = colourSelector->getCurrentColour();
    if (auto* m = mixer(); m != nullptr && hasTrack())
        m->setTrackColour (trackIndex, colour);
    colourButton.setColour (juce::TextButton::buttonColourId, colour);
    // The same message serves for name changes, so the view repaints and broadcasts in both cases.
    sendMessage ("VerticalTrackViewObjectChangedColor", this, 0.0f, packMessageFloat (0.0f));
}

void CtvrJVerticalTrackDisplayObject::storeName()
{
    auto* m = mixer();
    if (! hasTrack() || m == nullptr)
        return;
    m->setTrackName (trackIndex, nameEditor.getText());
    sendMessage ("VerticalTrackViewObjectChangedColor", this, 0.0f, packMessageFloat (0.0f));
}

// The name is stored on every keystroke, and again on Return and when focus is lost.
void CtvrJVerticalTrackDisplayObject::textEditorTextChanged (juce::TextEditor&) { storeName(); }
void CtvrJVerticalTrackDisplayObject::textEditorReturnKeyPressed (juce::TextEditor&) { storeName(); }
void CtvrJVerticalTrackDisplayObject::textEditorFocusLost (juce::TextEditor&) { storeName(); }

void CtvrJVerticalTrackDisplayObject::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    auto* m = mixer();
    if (hasTrack() && m != nullptr)
        nameEditor.setText (m->getTrackName (trackIndex), true);
}

//==============================================================================
void CtvrJVerticalTrackDisplayObject::mouseDown (const juce::MouseEvent&)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (swapDescription, this, juce::ScaledImage(), false);
}

void CtvrJVerticalTrackDisplayObject::mouseUp (const juce::MouseEvent&)
{
    // A plain click activates the track only if it is not active already.
    if (auto* m = mixer(); hasTrack() && m != nullptr && ! m->isTrackActive (trackIndex))
        m->setTrackActive (trackIndex, true);
}

bool CtvrJVerticalTrackDisplayObject::isInterestedInDragSource (const SourceDetails& details)
{
    auto* dragged = dynamic_cast<CtvrJVerticalTrackDisplayObject*> (details.sourceComponent.get());
    // A header with the same track index is refused, so a header never swaps with itself.
    return details.description == swapDescription && dragged != nullptr && dragged->trackIndex != trackIndex;
}

void CtvrJVerticalTrackDisplayObject::itemDropped (const SourceDetails& details)
{
    auto* dragged = dynamic_cast<CtvrJVerticalTrackDisplayObject*> (details.sourceComponent.get());
    // These checks are repeated because a drop can arrive without an interest check.
    if (dragged == nullptr || dragged == this || dragged->trackIndex == trackIndex || ! hasTrack() || ! dragged->hasTrack())
        return;

    auto* view = findParentAudioView (this);
    auto* undo = view != nullptr ? view->getUndoManager() : nullptr;
    auto* m = mixer();
    if (undo == nullptr || m == nullptr)
        return;

    // Its own transaction lets a single undo reverse the swap.
    undo->beginNewTransaction ("swap tracks");
    // The undo manager takes ownership of the action and performs it at once.
    undo->perform (new CtvrJTrackSwapTracksAction (dragged->trackIndex, trackIndex, m));
}

//==============================================================================
void CtvrJVerticalTrackDisplayObject::paint (juce::Graphics& g)
{
    // Refreshing on every paint keeps the header in step with changes made elsewhere.
    refreshFromMixer();
    const float w = (float) getWidth(), h = (float) getHeight();

    const auto nameBackground = getColourProperty (this, "track_name_background_color", true, juce::Colours::black);
    // The gradient covers the top 22 pixels behind the name editor, which is 20 pixels high.
    g.setGradientFill (juce::ColourGradient (nameBackground, 0.0f, 0.0f, nameBackground.darker (0.8f), 0.0f, 22.0f, false));
    g.fillRect (0.0f, 0.0f, w, 22.0f);

    const auto controlBackground = getColourProperty (this, "track_control_background_color", true, juce::Colours::black);
    juce::Colour outline = controlBackground;
    float thickness = 1.0f;
    // The active track gets a filled background and a 2-pixel outline in the selection colour.
    if (isActive())
    {
        g.setColour (controlBackground.withAlpha (0.66f));
        g.fillRect (getLocalBounds());
        outline = getColourProperty (this, "track_control_selection_color", true, juce::Colours::red);
        thickness = 2.0f;
    }
    g.setColour (outline);
    g.drawRect (getLocalBounds(), (int) thickness);
    g.drawLine (0.0f, h, w, h, 0.5f);
}

void CtvrJVerticalTrackDisplayObject::resized()
{
    const int w = getWidth();
    // The controls have fixed pixel positions that reach down to y = 54, so the header needs rows
    // at least that tall.
    closeButton.setBounds (w - 22, 2, 18, 18);
    muteButton.setBounds (2, 36, 18, 18);
    soloButton.setBounds (24, 36, 18, 18);
    if (visibleButton != nullptr)
        visibleButton->setBounds (w - 22, 36, 18, 18);
    colourButton.setBounds (0, 22, w, 12);
    // The colour is set again here because it may have changed since the last layout.
    colourButton.setColour (juce::TextButton::buttonColourId, colour);
    nameEditor.setBounds (0, 0, w - 26, 20);
    nameEditor.applyColourToAllText (getColourProperty (this, "track_name_color", true, juce::Colours::black));
}
