// What the snapshot tab needs of the main interface component: copying the current view's
// selection to the audio clipboard before a snapshot is made from it.
#pragma once

class CtvrJCantorelSelectionCopier
{
public:
    virtual ~CtvrJCantorelSelectionCopier() = default;
    virtual void copyCurrentViewSelection (bool wholeVoicesOfSelectedNotes, bool cropToSelection) = 0;
};
