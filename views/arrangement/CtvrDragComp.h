// Invisible grip at one end of a CtvrScrollBar's thumb. While enabled it shows a resize cursor
// and hands its presses and drags to the bar; while disabled it swallows the mouse.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrDragComp : public juce::Component
{
public:
    explicit CtvrDragComp (int isVertical);

    bool isVertical() const noexcept { return vertical != 0; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const int vertical;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrDragComp)
};
