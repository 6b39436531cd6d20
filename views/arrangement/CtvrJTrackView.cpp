/*
 * Builds the arranger from the shared view base. Construction sets the layout values, creates a
 * track display and a header column, and then lays them out. refreshFromModel brings the displays
 * in line with the current mixer and limits the lane count. copySelectionToClipboard fills the
 * clipboard from the sources of the selected objects. handleMessage passes colour and close
 * messages from the headers on to the view's listeners.
 */
#include "views/arrangement/CtvrJTrackView.h"

#include "engine/CtvrJAudioClipboard.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/arrangement/CtvrJTrackDisplay.h"
#include "views/arrangement/CtvrJTrackDisplayObject.h"
#include "views/arrangement/CtvrJVerticalTrackDisplay.h"

CtvrJTrackView::CtvrJTrackView (juce::UndoManager* undo, CtvrJMixerManager* manager, CtvrJAudioClipboard* clipboard,
                                CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* bar)
    : CtvrJAudioViewBase (undo, manager, clipboard, looks, bar)
{
    // Layout values come first, and the displays must exist before buildLayout places them.
    setLayoutDefaults();
    createDisplays();
    buildLayout();
}

CtvrJTrackView::~CtvrJTrackView() = default;

void CtvrJTrackView::setLayoutDefaults()
{
    verticalDisplayWidth = 128;
    rulerHeight = 18;
    // This is the same value as the largest row height of the vertical display.
    initialRowHeight = 256.0f;
}

void CtvrJTrackView::createDisplays()
{
    timeDisplay = new CtvrJTimeDisplay();
    trackDisplay = new CtvrJTrackDisplay (undoManager, mixerManager);
    // The same object is kept twice: typed here for track calls, and through the base pointer for
    // shared code.
    mainDisplay = trackDisplay;
    headerColumn = new CtvrJVerticalTrackDisplay (trackDisplay, this);
    verticalDisplay = headerColumn;
    if (additionalBar != nullptr)
        mainDisplay->addChangeListener (additionalBar);

    // Both columns start with one row of at least 56 pixels until a refresh sets the real lane
    // count. That height fits the header controls, which reach down to 54 pixels.
    trackDisplay->setNumRows (1);
    trackDisplay->setMinRowHeight (56.0f);
    headerColumn->setNumRows (1);
    headerColumn->setMinRowHeight (56.0f);
}

void CtvrJTrackView::setHarmonyLink (CtvrJTrackHarmonyLink* link)
{
    if (trackDisplay != nullptr)
        trackDisplay->setHarmonyLink (link);
}

void CtvrJTrackView::refreshFromModel()
{
    auto* mixer = mixerManager != nullptr ? mixerManager->getCurrentMixer() : nullptr;
    if (mixer == nullptr || trackDisplay == nullptr)
        return;

    // Stale tracks are removed before sources are added, so that a pruned selection no longer
    // holds their objects.
    removeStaleTracks();

    bool added = false;
    for (int i = 0; i < mixer->getNumSources(); ++i)
        added = addOrUpdateTrack (mixer->getSource (i)) || added;
    if (added)
        pruneSelection();

    // The lane count is at least one and at most laneLimit: 0 tracks give 1 lane, and 5 tracks
    // with a limit of 3 give 3 lanes.
    const int lanes = juce::jmin (laneLimit, juce::jmax (1, mixer->getNumTracks()));
    trackDisplay->setNumRows (lanes);
    // Setting the rows of the header column rebuilds all its headers on every refresh.
    headerColumn->setNumRows (lanes);
}

void CtvrJTrackView::copySelectionToClipboard()
{
    if (audioClipboard == nullptr || trackDisplay == nullptr)
        return;

    // The clipboard is cleared first, so it holds only the current selection.
    audioClipboard->clear();
    for (auto* item : trackDisplay->getSelection().getItemArray())
    {
        // Each selected item is looked up on every track, and the source of each track that holds
        // it is added.
        for (int i = 0; i < trackDisplay->getNumDisplayTracks(); ++i)
        {
            auto* track = trackDisplay->getDisplayTrack (i);
            if (track->objects.contains (item))
                if (auto* voice = dynamic_cast<CtvrJAudioClipboard::Source*> (track->source))
                    audioClipboard->addToSelection (voice);
        }
    }
    audioClipboard->copySelection();
}

void CtvrJTrackView::handleMessage (const juce::String& name, void*, float value, int)
{
    if (name == "VerticalTrackViewObjectChangedColor")
    {
        if (mainDisplay != nullptr)
            mainDisplay->repaint();
        // The header's colour or name has already been stored; the display is repainted and every
        // listener is told to update its colours.
        sendMessage ("TrackViewUpdateColors", nullptr, 0.0f, packMessageFloat (0.0f));
    }
    else if (name == "VerticalTrackViewObjectClosed" && value > -1.0f)
    {
        // The value carries the index of the header's track, and the check above drops negative
        // indices.
        sendMessage ("TrackViewTrackClosed", this, value, packMessageFloat (0.0f));
    }
}
