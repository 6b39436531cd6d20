// The arranger: every source of the current mixer as one object on its track's lane, with a
// header per lane at the left.
#pragma once

#include "views/arrangement/CtvrJAudioViewBase.h"

class CtvrJTrackDisplay;
class CtvrJTrackHarmonyLink;
class CtvrJVerticalTrackDisplay;

class CtvrJTrackView : public CtvrJAudioViewBase,
                       public CtvrJMessageListener
{
public:
    CtvrJTrackView (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager, CtvrJAudioClipboard* clipboard,
                    CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* additionalBar);
    ~CtvrJTrackView() override;

    void setLayoutDefaults() override;
    void createDisplays() override;
    void refreshFromModel() override;
    void copySelectionToClipboard() override;
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

    // The most lanes shown.
    void setLaneLimit (int limit) noexcept { laneLimit = limit; }
    int getLaneLimit() const noexcept { return laneLimit; }
    void setHarmonyLink (CtvrJTrackHarmonyLink* link);

    CtvrJTrackDisplay* getTrackDisplay() const noexcept { return trackDisplay; }
    CtvrJVerticalTrackDisplay* getHeaderColumn() const noexcept { return headerColumn; }

private:
    int laneLimit = 1073741824;
    CtvrJTrackDisplay* trackDisplay = nullptr;          // the base's main display
    CtvrJVerticalTrackDisplay* headerColumn = nullptr;  // the base's vertical display

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJTrackView)
};
