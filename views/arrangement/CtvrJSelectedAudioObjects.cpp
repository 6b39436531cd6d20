#include "views/arrangement/CtvrJSelectedAudioObjects.h"

void CtvrJSelectedAudioObjects::itemSelected (CtvrJAudioDisplayObject* object)
{
    if (object == nullptr)
        return;
    object->setSelected (true);
    object->repaint();
}

void CtvrJSelectedAudioObjects::itemDeselected (CtvrJAudioDisplayObject* object)
{
    if (object == nullptr || replacing)
        return;
    object->setSelected (false);
    object->repaint();
}

bool CtvrJSelectedAudioObjects::replaceWith (const juce::Array<CtvrJAudioDisplayObject*>& items)
{
    if (getItemArray() == items)
        return false;

    {
        // The framework's assignment would keep the old order and deselect what leaves; here
        // the list is emptied silently and refilled in the new order.
        const juce::ScopedValueSetter<bool> silent (replacing, true);
        deselectAll();
    }

    // deselectAll has announced the change already when the set held anything; adding to an
    // empty set announces it otherwise. Change messages are coalesced, so listeners hear once.
    for (auto* object : items)
        addToSelection (object);
    return true;
}
