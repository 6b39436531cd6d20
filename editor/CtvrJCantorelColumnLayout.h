// Shares a parent's width among fixed-size columns, centred, for the settings tabs, the import
// overlay and the snapshot tab.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct CtvrJCantorelColumnLayout
{
    // Marker of the pageable list box: its column is taller by its page-indicator strip.
    class PageableListColumn
    {
    public:
        virtual ~PageableListColumn() = default;
    };

    // Marker of the snapshot keyboard: a wide column.
    class SnapshotsKeyboardColumn
    {
    public:
        virtual ~SnapshotsKeyboardColumn() = default;
    };

    static constexpr int columnWidth = 151;
    static constexpr int keyboardWidth = 362;
    static constexpr int gap = 33;
    static constexpr int step = columnWidth + gap;
    static constexpr int top = 20;
    static constexpr int height = 151;
    static constexpr int pageIndicatorHeight = 25;

    juce::Component* parent = nullptr;
    juce::Array<juce::Component*> columns;

    // Replaces parent and columns; answers the number of columns.
    int setComponents (juce::Component* newParent, const juce::Array<juce::Component*>& newColumns);

    // Positions the columns centred in the parent's width, left to right, a fixed step apart
    // (so a wide column may only stand last).
    void layout();
};
