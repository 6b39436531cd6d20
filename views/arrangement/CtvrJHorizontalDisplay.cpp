/*
 * Rescales the strip for a new zoom, returning early when it is unchanged: 400 px at 200 pps
 * become 800 px at 400, unless the parent needs more.
 */
#include "views/arrangement/CtvrJHorizontalDisplay.h"

void CtvrJHorizontalDisplay::setPixelsPerSecond (float p)
{
    if (p == pixelsPerSecond)
        return;

    const float old = pixelsPerSecond;
    pixelsPerSecond = p;

    const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : 0;
    const double width = juce::jmax ((double) getWidth() * p / old, (double) (parentWidth - getX()));
    setSize ((int) width, getHeight());
}
