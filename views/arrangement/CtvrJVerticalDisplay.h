// The strip left of a main display with one row per canvas row: the base of the keyboard, the
// staff column and the track headers. Its wheel zooms the rows; the view passes the new row
// height on to the main display.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJVerticalDisplay : public juce::Component,
                             public juce::ActionBroadcaster
{
public:
    CtvrJVerticalDisplay();
    ~CtvrJVerticalDisplay() override = default;

    virtual void drawRows (juce::Graphics&) {}
    virtual void setNumRows (int n);

    // Clamped to the row limits, and raised so that the rows fill the parent.
    void setRowHeight (float h);
    float getRowHeight() const noexcept { return rowHeight; }
    int getNumRows() const noexcept { return numRows; }

    void paint (juce::Graphics& g) override { drawRows (g); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    float rowHeight = 12.0f;
    float minRowHeight = 1.0f;
    float maxRowHeight = 256.0f;
    int numRows = 128;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJVerticalDisplay)
};
