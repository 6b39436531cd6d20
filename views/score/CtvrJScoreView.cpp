/*
 * Builds the score view on the pitch view, passing false as the base's last argument. The
 * constructor sets layout defaults, creates the displays and builds the layout, in that order.
 * Each override only calls its base version.
 */
#include "views/score/CtvrJScoreView.h"

#include "views/pitch/CtvrJPitchDisplay.h"

CtvrJScoreView::CtvrJScoreView (juce::UndoManager* undo, CtvrJMixerManager* manager, CtvrJAudioClipboard* clipboard,
                                CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* chordBar)
    : CtvrJPitchView (undo, manager, clipboard, looks, chordBar, false)
{
    setLayoutDefaults();
    createDisplays();
    buildLayout();
}

CtvrJScoreView::~CtvrJScoreView() = default;

void CtvrJScoreView::createDisplays()
{
    CtvrJPitchView::createDisplays();
}

void CtvrJScoreView::resized()
{
    CtvrJPitchView::resized();
}

void CtvrJScoreView::actionListenerCallback (const juce::String& action)
{
    CtvrJPitchView::actionListenerCallback (action);
}
