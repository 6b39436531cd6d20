// The "Hybrid" view: the piano roll's time axis, zoom, selection and editing, with the notes
// of every voice drawn on a grand staff. The clef column stands where the keyboard stands in
// the piano roll; dragging it moves the staves by octaves.
#pragma once

#include "views/pitch/CtvrJPitchView.h"

class CtvrJScoreDisplay;
class CtvrJScoreVerticalDisplay;

class CtvrJScoreView : public CtvrJPitchView
{
public:
    // Any argument may be null; a chord bar given here sits under the ruler as in the piano roll.
    CtvrJScoreView (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager, CtvrJAudioClipboard* clipboard,
                    CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* chordBar);
    ~CtvrJScoreView() override;

    void createDisplays() override;
    void resized() override;
    void actionListenerCallback (const juce::String& action) override;

    CtvrJScoreDisplay* getScoreDisplay() const noexcept { return scoreDisplay; }
    CtvrJScoreVerticalDisplay* getClefColumn() const noexcept { return clefColumn; }

private:
    CtvrJScoreDisplay* scoreDisplay = nullptr;          // also the pitch view's display
    CtvrJScoreVerticalDisplay* clefColumn = nullptr;    // also the pitch view's keyboard

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJScoreView)
};
