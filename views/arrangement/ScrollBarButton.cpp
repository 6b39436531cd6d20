/*
 * Clicking moves the owning bar one step; painting is left to the bar's drawButton.
 */
#include "views/arrangement/ScrollBarButton.h"

#include "views/arrangement/CtvrScrollBar.h"

ScrollBarButton::ScrollBarButton (int dir, CtvrScrollBar& bar)
    : juce::Button (juce::String()), direction (dir), owner (bar)
{
    setWantsKeyboardFocus (false);
}

void ScrollBarButton::clicked()
{
    // Right (1) and down (2) step forward; up (0) and left (3) step back.
    owner.moveScrollbarInSteps ((direction == 1 || direction == 2) ? 1 : -1);
}

void ScrollBarButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    owner.drawButton (g, getWidth(), getHeight(), direction, isMouseOverButton, isButtonDown);
}
