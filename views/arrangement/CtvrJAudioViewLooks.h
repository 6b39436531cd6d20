// Style keys, recurring shapes, cursors and modifier policies of the timeline views. Never
// shown: a view copies its properties, and components inside the view read them back.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJAudioViewLooks : public juce::Component
{
public:
    CtvrJAudioViewLooks();
    ~CtvrJAudioViewLooks() override = default;

    virtual void drawNoteBar (juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                              float lineThickness, float cornerSize, bool squareLeft, bool squareRight,
                              bool squareTop, bool squareBottom);
    virtual void drawSelectedNote (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                                   bool redOutline);
    virtual void drawAdvancedEditBackground (juce::Graphics& g, juce::Colour colour,
                                             float x, float y, float w, float h);
    virtual void drawVerticalGradient (juce::Graphics& g, juce::Colour top, juce::Colour bottom,
                                       float x, float y, float w, float h);
    virtual void drawTransportHead (juce::Graphics& g, float x, float y, float w, float h);
    virtual void fillDisplayBackground (juce::Graphics& g);
    // The looks' own key (no parent search); black when absent.
    virtual juce::Colour getLooksColour (const juce::String& key);
    virtual juce::MouseCursor getMouseCursorFor (int interactionKind);
    // Only shift, ctrl and alt count; mouse buttons and other flags are ignored.
    virtual bool isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAudioViewLooks)
};
