// The cut position inside a note in cut/glue mode: a one-pixel line in the note's colour that
// never takes the mouse.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJPitchObjectCursor : public juce::Component
{
public:
    CtvrJPitchObjectCursor() = default;
    ~CtvrJPitchObjectCursor() override = default;

    void setCursorColour (juce::Colour c);
    juce::Colour getCursorColour() const noexcept { return colour; }

    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;

private:
    juce::Colour colour { juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchObjectCursor)
};
