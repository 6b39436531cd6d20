// What a CtvrScrollBar reports to the component it scrolls.
#pragma once

class CtvrScrollBar;

class CtvrScrollBarListener
{
public:
    virtual ~CtvrScrollBarListener() = default;

    // A grip drag asks that the visible part be this fraction of the whole; the listener
    // answers by resizing what the bar scrolls, which sets the bar's range again.
    virtual void scrollBarZoomed (CtvrScrollBar* bar, double visibleFraction) = 0;

    // The bar moved; startFraction is its position as a fraction of the total range.
    virtual void scrollBarMoved (CtvrScrollBar* bar, double startFraction) = 0;
};
