// The product's look for JUCE's standard widgets, shared by every plug-in instance in the
// process: made on the first request, installed as the default look by the first processor and
// removed and deleted by the last.
#pragma once

#include "views/arrangement/CtvrScrollBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelLookandFeel : public juce::LookAndFeel_V3,
                                 public CtvrScrollBar::LookAndFeelMethods
{
public:
    CtvrJCantorelLookandFeel();
    ~CtvrJCantorelLookandFeel() override;

    // The shared instance, made on first use; null when asked from inside its own construction.
    static CtvrJCantorelLookandFeel* getInstance();

    // The shared instance if it exists; never makes one.
    static CtvrJCantorelLookandFeel* getExistingInstance();

    // Called by each processor's constructor and destructor. The count change, the install as
    // JUCE's default look (first instance) and the uninstall and delete (last instance) happen
    // together under the look-and-feel lock, so a processor going away cannot delete the look
    // that a new one has just installed.
    static void processorInstanceAdded();
    static void processorInstanceRemoved();

    virtual juce::Font getHeadlineFont();

    // Scroll bar
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;

    // The timeline's own scroll bar, drawn like JUCE's.
    void drawCtvrScrollBar (juce::Graphics&, CtvrScrollBar&, int x, int y, int width, int height, bool isVertical,
                            int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawCtvrScrollBarButton (juce::Graphics&, CtvrScrollBar&, int width, int height, int direction,
                                  bool isVertical, bool isMouseOverButton, bool isButtonDown) override;

    // Look-and-feel
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void playAlertSound() override;

    // Button
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Alert window
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;

    // Popup menu
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // Slider
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;

    // Text field: its caret blinks only while it has the focus.
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    // Progress bar
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

private:
    static void paintScrollbar (juce::Graphics&, int x, int y, int width, int height, bool vertical,
                                int thumbStart, int thumbSize);

    juce::Typeface::Ptr unibodyTypeface;
    juce::Typeface::Ptr arialTypeface, arialBoldTypeface;
    juce::Typeface::Ptr comfortaaTypeface, comfortaaBoldTypeface;
    juce::Typeface::Ptr quicksandTypeface, quicksandBoldTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelLookandFeel)
};
