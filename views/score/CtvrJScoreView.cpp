#include "views/score/CtvrJScoreView.h"

#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/score/CtvrJScoreDisplay.h"
#include "views/score/CtvrJScoreVerticalDisplay.h"

CtvrJScoreView::CtvrJScoreView (juce::UndoManager* undo, CtvrJMixerManager* manager, CtvrJAudioClipboard* clipboard,
                                CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* chordBar)
    : CtvrJPitchView (undo, manager, clipboard, looks, chordBar, false)
{
    setLayoutDefaults();
    createDisplays();
    buildLayout();
    clefColumn->setRowHeightLimits (3.0f, 12.0f);
    scoreDisplay->setRowHeightLimits (3.0f, 12.0f);
}

CtvrJScoreView::~CtvrJScoreView() = default;

void CtvrJScoreView::createDisplays()
{
    timeDisplay = new CtvrJTimeDisplay();
    clefColumn = new CtvrJScoreVerticalDisplay();
    keyboard = clefColumn;
    verticalDisplay = clefColumn;
    scoreDisplay = new CtvrJScoreDisplay (undoManager, mixerManager);
    pitchDisplay = scoreDisplay;
    mainDisplay = scoreDisplay;
    // The clef column is not the display's message source: clicking it selects no pitches.
    if (additionalBar != nullptr)
        scoreDisplay->addChangeListener (additionalBar);
}

void CtvrJScoreView::resized()
{
    if (scoreDisplay != nullptr)
        scoreDisplay->zoomToTrackPitchRange (-1);
    CtvrJPitchView::resized();
}

void CtvrJScoreView::actionListenerCallback (const juce::String& action)
{
    if (scoreDisplay != nullptr && clefColumn != nullptr)
    {
        if (action == "VerZoomChangedVer")
        {
            scoreDisplay->setTransposition (clefColumn->getTransposition());
            scoreDisplay->repaint();
        }
        else if (action == "CurrentKeyChangedMain" && scoreDisplay->getCurrentKey() != clefColumn->getDisplayedKey())
        {
            clefColumn->setDisplayedKey (scoreDisplay->getCurrentKey());
            clefColumn->repaint();
        }
    }
    CtvrJPitchView::actionListenerCallback (action);
}
