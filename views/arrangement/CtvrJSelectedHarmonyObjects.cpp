/*
 * Mirrors each selection change onto the chord button's own selected flag, skipping null buttons;
 * it does not repaint them itself.
 */
#include "views/arrangement/CtvrJSelectedHarmonyObjects.h"

#include "views/arrangement/CtvrJHarmonyButton.h"

void CtvrJSelectedHarmonyObjects::itemSelected (CtvrJHarmonyButton* button)
{
    if (button != nullptr)
        button->setSelected (true);
}

void CtvrJSelectedHarmonyObjects::itemDeselected (CtvrJHarmonyButton* button)
{
    if (button != nullptr)
        button->setSelected (false);
}
