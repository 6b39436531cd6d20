/*
 * The colour setter repaints only on a real change; paint draws the line at x 0 over the full
 * height.
 */
#include "views/pitch/CtvrJPitchObjectCursor.h"

void CtvrJPitchObjectCursor::setCursorColour (juce::Colour c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

void CtvrJPitchObjectCursor::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.drawVerticalLine (0, 0.0f, (float) getHeight());
}
