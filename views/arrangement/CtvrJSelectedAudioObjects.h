// The selection of a main display: an ordered set of display objects that keeps each object's
// selected flag in step. It does not own the objects.
#pragma once

#include "views/arrangement/CtvrJAudioDisplayObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJSelectedAudioObjects : public juce::SelectedItemSet<CtvrJAudioDisplayObject*>
{
public:
    CtvrJSelectedAudioObjects() = default;
    // Releases the list without touching the objects, which may already be gone.
    ~CtvrJSelectedAudioObjects() override = default;

    void itemSelected (CtvrJAudioDisplayObject* object) override;
    void itemDeselected (CtvrJAudioDisplayObject* object) override;

    // Makes the set hold exactly these items, in this order, with one change message when
    // anything differs. Items that leave the set are not touched (they may have been deleted),
    // items that stay are not deselected on the way. False when nothing changed.
    bool replaceWith (const juce::Array<CtvrJAudioDisplayObject*>& items);

private:
    bool replacing = false;
};
