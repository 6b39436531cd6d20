// Arrow button of a CtvrScrollBar: steps the bar and draws through the bar's drawing hook.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrScrollBar;

class ScrollBarButton : public juce::Button
{
public:
    // direction: 0 up, 1 right, 2 down, 3 left.
    ScrollBarButton (int direction, CtvrScrollBar& owner);

    int getDirection() const noexcept { return direction; }

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    using juce::Button::clicked;

private:
    const int direction;
    CtvrScrollBar& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollBarButton)
};
