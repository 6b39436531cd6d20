/*
 * Finds the owning audio view among the component's parents and remembers it; a null result is
 * looked up again on the next call.
 */
#include "views/arrangement/CtvrJAudioDisplayObject.h"

#include "views/arrangement/CtvrJAudioViewBase.h"

CtvrJAudioViewBase* CtvrJAudioDisplayObject::getOwningView()
{
    if (owningView == nullptr)
        owningView = findParentAudioView (this);
    return owningView;
}
