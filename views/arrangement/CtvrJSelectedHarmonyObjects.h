// The chord bar's selection of chord buttons: keeps each button's selected flag in step. It does
// not own the buttons; the bar takes a button out before deleting it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJHarmonyButton;

class CtvrJSelectedHarmonyObjects : public juce::SelectedItemSet<CtvrJHarmonyButton*>
{
public:
    CtvrJSelectedHarmonyObjects() = default;

    void itemSelected (CtvrJHarmonyButton* button) override;
    void itemDeselected (CtvrJHarmonyButton* button) override;
};
