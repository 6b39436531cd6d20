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
    if (object == nullptr)
        return;
    object->setSelected (false);
    object->repaint();
}
