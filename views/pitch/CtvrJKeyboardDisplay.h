// The piano keyboard left of the piano roll: one key per canvas row, pitch 127 at the top.
// Hovering a key names it in the hover help; a click sends its pitch to the pitch display,
// which selects the notes on it or snaps the selected notes to it. The key of the note under
// the mouse is highlighted (the note objects set it).
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "views/arrangement/CtvrJVerticalDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// "C", "C#", ... for the pitch class; with the octave "C-5" for pitch 60.
juce::String getPitchName (int pitch, bool withOctave);

class CtvrJKeyboardDisplay : public CtvrJVerticalDisplay,
                             public CtvrJMessageBroadcaster
{
public:
    CtvrJKeyboardDisplay();
    ~CtvrJKeyboardDisplay() override = default;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void drawRows (juce::Graphics&) override;

    int getPitchAtY (float y) const;
    // The label a key shows at the current row height; empty when it shows none.
    juce::String getKeyLabel (int pitch) const;

    int getPressedKey() const noexcept { return pressedKey; }
    int getHighlightedKey() const noexcept { return highlightedKey; }
    void setHighlightedKey (int pitch);

private:
    void drawStandardRows (juce::Graphics&, int first, int end);
    void drawOldRows (juce::Graphics&, int first, int end);

    int pressedKey = -1;
    int highlightedKey = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJKeyboardDisplay)
};
