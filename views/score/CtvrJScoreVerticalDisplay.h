// The clef column left of the score: the two staves' lines with their clefs, and the octave
// the staves are moved by. Dragging it up or down moves the staves by whole octaves.
#pragma once

#include "views/pitch/CtvrJKeyboardDisplay.h"

#include <memory>

class CtvrJScoreVerticalDisplay : public CtvrJKeyboardDisplay
{
public:
    CtvrJScoreVerticalDisplay();
    ~CtvrJScoreVerticalDisplay() override;

    void drawRows (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    // Semitones, whole octaves from -24 to 24.
    int getTransposition() const noexcept { return transposition; }
    void setTransposition (int semitones);
    int getDisplayedKey() const noexcept { return displayedKey; }
    void setDisplayedKey (int key) noexcept { displayedKey = key; }
    void setRowHeightLimits (float minimum, float maximum);

    // Where the clefs go at the current row height and transposition, in column coordinates.
    juce::Rectangle<float> getClefArea (bool treble) const;

private:
    void drawOctaveMark (juce::Graphics&, float clefTop, float rowsBelow, float rowsAbove);

    int transposition = 0;
    int transpositionAtPress = 0;
    int lastStep = 0;
    int displayedKey = 0;
    std::unique_ptr<juce::Drawable> bassClef, trebleClef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJScoreVerticalDisplay)
};
