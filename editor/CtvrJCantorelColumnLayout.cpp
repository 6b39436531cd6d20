/*
 * Remembers a parent and its columns, then places the columns in one row centred in the parent's
 * width.
 */
#include "editor/CtvrJCantorelColumnLayout.h"

int CtvrJCantorelColumnLayout::setComponents (juce::Component* newParent, const juce::Array<juce::Component*>& newColumns)
{
    parent = newParent;
    columns = newColumns;
    return columns.size();
}

void CtvrJCantorelColumnLayout::layout()
{
    if (parent == nullptr || columns.isEmpty())
        return;

    auto widthOf = [] (juce::Component* c)
    { return dynamic_cast<SnapshotsKeyboardColumn*> (c) != nullptr ? keyboardWidth : columnWidth; };

    // For three plain columns, 2 * 33 + 3 * 151 = 519; in a 600 px parent, start is (600 - 519) /
    // 2 = 40.
    int total = gap * (columns.size() - 1);
    for (auto* c : columns)
        total += widthOf (c);

    // Integer division rounds towards zero, also for a parent narrower than the row.
    const int start = (parent->getWidth() - total) / 2;

    for (int i = 0; i < columns.size(); ++i)
    {
        auto* c = columns.getUnchecked (i);
        // A null entry still counts in the total and keeps its step, so it leaves a gap, but it
        // gets no bounds.
        if (c == nullptr)
            continue;
        const int h = dynamic_cast<PageableListColumn*> (c) != nullptr ? height + pageIndicatorHeight : height;
        c->setBounds (start + step * i, top, widthOf (c), h);
    }
}
