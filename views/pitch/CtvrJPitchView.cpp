/*
 * Builds the piano roll's displays and makes the pitch display listen to the keyboard; the
 * destructor removes the same listeners. refreshFromModel brings the display tracks in line with
 * the current mixer's PSOLA voices. copySelectionToClipboard turns the selected note objects into
 * clipboard pitch objects. The edit-mode accessors forward to the pitch display, answering false
 * or doing nothing while it does not exist. pitchDisplay and keyboard are the same objects as the
 * base's mainDisplay and verticalDisplay.
 */
#include "views/pitch/CtvrJPitchView.h"

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

CtvrJPitchView::CtvrJPitchView (juce::UndoManager* undo, CtvrJMixerManager* manager, CtvrJAudioClipboard* clipboard,
                                CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* chordBar, bool build)
    : CtvrJAudioViewBase (undo, manager, clipboard, looks, chordBar)
{
    // Without build no display is created, so the pointers stay null, which every method here
    // checks for.
    if (build)
    {
        setLayoutDefaults();
        createDisplays();
        buildLayout();
    }
}

CtvrJPitchView::~CtvrJPitchView()
{
    // Mirrors the wiring in createDisplays, and each removal runs only when both of its ends
    // exist.
    if (keyboard != nullptr && pitchDisplay != nullptr)
        keyboard->removeListener (pitchDisplay);
    if (additionalBar != nullptr)
    {
        if (pitchDisplay != nullptr)
            pitchDisplay->removeChangeListener (additionalBar);
        additionalBar->removeChangeListener (this);
    }
}

void CtvrJPitchView::setLayoutDefaults()
{
    verticalDisplayWidth = 48;
    rulerHeight = 20;
    initialRowHeight = 18.0f;
}

void CtvrJPitchView::createDisplays()
{
    timeDisplay = new CtvrJTimeDisplay();
    keyboard = new CtvrJKeyboardDisplay();
    // Setting the base's pointers is what lets the base lay these displays out.
    verticalDisplay = keyboard;
    pitchDisplay = new CtvrJPitchDisplay (undoManager, mixerManager);
    mainDisplay = pitchDisplay;
    keyboard->addListener (pitchDisplay);
    // The view itself listens to the bar once the layout puts the bar in (the base's job).
    if (additionalBar != nullptr)
        pitchDisplay->addChangeListener (additionalBar);
}

void CtvrJPitchView::refreshFromModel()
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr || pitchDisplay == nullptr)
        return;

    removeStaleTracks();
    // Every voice is refreshed, whatever an earlier one reported.
    bool changed = false;
    // Sources that are not PSOLA voices are skipped. Writing addOrUpdateTrack before || keeps it
    // from being short-circuited once changed is true.
    for (int i = 0; i < mixer->getNumSources(); ++i)
        if (auto* voice = dynamic_cast<CtvrJPositionablePSOLASource*> (mixer->getSource (i)))
            changed = addOrUpdateTrack (voice) || changed;
    // The selection is pruned only when some track was added or updated.
    if (changed)
        pruneSelection();
    repaint();
}

void CtvrJPitchView::copySelectionToClipboard()
{
    if (audioClipboard == nullptr || pitchDisplay == nullptr)
        return;

    const auto items = pitchDisplay->getSelection().getItemArray();
    audioClipboard->clear();
    for (auto* item : items)
        if (auto* note = dynamic_cast<CtvrJPitchDisplayObject*> (item))
            if (auto* track = pitchDisplay->findTrackOfNote (note))
                if (auto* voice = dynamic_cast<CtvrJAudioClipboard::Source*> (track->source))
                    audioClipboard->addPitchObjectToSelection (voice, note->getNoteIndex());
    audioClipboard->copySelection();

    double start = 0.0, end = 0.0;
    pitchDisplay->getSelectionTimeRange (start, end);
    // The copied sources are cropped to the time range the display reports for the whole
    // selection.
    audioClipboard->cropCopiedSources (start, end);
}

void CtvrJPitchView::actionListenerCallback (const juce::String& action)
{
    if (action == "MainEditModeChanged" && pitchDisplay != nullptr)
        sendMessage ("EditModeChanged", this, pitchDisplay->isAdvancedEditMode() ? 1.0f : 0.0f, packMessageFloat (0.0f));
    CtvrJAudioViewBase::actionListenerCallback (action);
}

void CtvrJPitchView::deselectAll()
{
    CtvrJAudioViewBase::deselectAll();
}

bool CtvrJPitchView::isAdvancedEditMode() const
{
    return pitchDisplay != nullptr && pitchDisplay->isAdvancedEditMode();
}

void CtvrJPitchView::setAdvancedEditMode (bool shouldBeOn)
{
    if (pitchDisplay != nullptr)
        pitchDisplay->setAdvancedEditMode (shouldBeOn);
}

bool CtvrJPitchView::isVibratoEditMode() const
{
    return pitchDisplay != nullptr && pitchDisplay->isVibratoEditMode();
}

void CtvrJPitchView::setVibratoEditMode (bool shouldBeOn)
{
    if (pitchDisplay != nullptr)
        pitchDisplay->setVibratoEditMode (shouldBeOn);
}
