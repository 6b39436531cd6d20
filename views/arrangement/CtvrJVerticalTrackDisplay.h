// The arranger's header column: one header per lane, remade whenever the number of lanes is set.
#pragma once

#include "views/arrangement/CtvrJVerticalDisplay.h"

class CtvrJTrackDisplay;
class CtvrJTrackView;
class CtvrJVerticalTrackDisplayObject;

class CtvrJVerticalTrackDisplay : public CtvrJVerticalDisplay,
                                  public juce::ChangeListener
{
public:
    // With a null view, the headers get no mixer manager and no listener.
    CtvrJVerticalTrackDisplay (CtvrJTrackDisplay* trackDisplay, CtvrJTrackView* view);
    ~CtvrJVerticalTrackDisplay() override;

    // Every header is deleted and made again, so pointers taken from getHeader become invalid.
    void setNumRows (int count) override;
    // This only stores the limit; it is applied when the row height is next set.
    void setMinRowHeight (float h) noexcept { minRowHeight = h; }

    CtvrJTrackDisplay* getTrackDisplay() const noexcept { return trackDisplay; }
    int getNumHeaders() const noexcept { return headers.size(); }
    // juce::Array returns nullptr for an index out of range.
    CtvrJVerticalTrackDisplayObject* getHeader (int index) const noexcept { return headers[index]; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void deleteHeaders();

    CtvrJTrackDisplay* trackDisplay;
    CtvrJTrackView* view;
    // Deleted in deleteHeaders, both on a rebuild and on destruction.
    juce::Array<CtvrJVerticalTrackDisplayObject*> headers;   // owned children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJVerticalTrackDisplay)
};
