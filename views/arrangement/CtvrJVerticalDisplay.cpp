/*
 * Keeps a column of equal rows whose height is clamped to the row limits and stretched so that the
 * rows fill the parent. The wheel changes the row height by a tenth per unit of delta and sends an
 * action message.
 */
#include "views/arrangement/CtvrJVerticalDisplay.h"

CtvrJVerticalDisplay::CtvrJVerticalDisplay()
{
    setRowHeight (12.0f);
}

void CtvrJVerticalDisplay::setRowHeight (float h)
{
    h = juce::jlimit (minRowHeight, maxRowHeight, h);
    float content = (float) numRows * h;

    if (auto* parent = getParentComponent())
        content = juce::jmax (content, (float) parent->getHeight());

    // The row height is taken from the total height: 10 rows at 12 under a parent 200 high give
    // 20.
    rowHeight = content / (float) numRows;
    setSize (getWidth(), (int) content);
}

void CtvrJVerticalDisplay::setNumRows (int n)
{
    numRows = n;
    setBounds (getX(), getY(), getWidth(), (int) ((float) n * rowHeight));
    repaint();
}

void CtvrJVerticalDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Whatever modifiers are held: this strip has no other use for the wheel.
    setRowHeight (rowHeight + rowHeight * wheel.deltaY * 0.1f);
    sendActionMessage ("VerZoomChangedVer");
}
