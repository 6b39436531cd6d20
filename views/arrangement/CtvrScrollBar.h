// Scroll bar that doubles as a zoom control: its position is kept as a fraction of the total
// range, and two invisible grips at the thumb's ends ask the listeners for a longer or shorter
// thumb instead of resizing it.
#pragma once

#include "views/arrangement/CtvrScrollBarListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CtvrDragComp;
class ScrollBarButton;

class CtvrScrollBar : public juce::Component,
                      public juce::AsyncUpdater,
                      public juce::Timer
{
public:
    // Drawing hook for this bar. JUCE's scroll-bar calls take a juce::ScrollBar&, which this
    // bar is not, so a look that wants to draw it implements these too. When the current look
    // does not, the bar uses drawDefaultScrollBar / drawDefaultScrollBarButton.
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        // Track and thumb. (x, y, width, height) is the thumb area; thumbStart is along the
        // bar; a thumbSize of 0 means no thumb is drawn.
        virtual void drawCtvrScrollBar (juce::Graphics& g, CtvrScrollBar& bar,
                                        int x, int y, int width, int height,
                                        bool isVertical, int thumbStart, int thumbSize,
                                        bool isMouseOver, bool isMouseDown) = 0;

        // One arrow button; direction 0 up, 1 right, 2 down, 3 left.
        virtual void drawCtvrScrollBarButton (juce::Graphics& g, CtvrScrollBar& bar,
                                              int width, int height, int direction,
                                              bool isVertical, bool isMouseOverButton,
                                              bool isButtonDown) = 0;
    };

    static void drawDefaultScrollBar (juce::Graphics& g, CtvrScrollBar& bar,
                                      int x, int y, int width, int height, bool isVertical,
                                      int thumbStart, int thumbSize, bool isMouseOver,
                                      bool isMouseDown);
    static void drawDefaultScrollBarButton (juce::Graphics& g, CtvrScrollBar& bar,
                                            int width, int height, int direction,
                                            bool isVertical, bool isMouseOverButton,
                                            bool isButtonDown);

    CtvrScrollBar (bool isVertical, bool buttonsVisible);
    ~CtvrScrollBar() override;

    void setButtonsVisible (bool shouldBeVisible);
    bool createZoomGrips();
    void setGripsEnabled (bool shouldBeEnabled);

    void addListener (CtvrScrollBarListener* listener);
    void removeListener (CtvrScrollBarListener* listener);

    void setRangeLimits (double newStart, double newEnd);
    void setCurrentRange (double newStartFraction, double newVisibleLength);
    void setSingleStepSize (double newStepSize);
    void moveScrollbarInSteps (int steps);
    void moveScrollbarInPages (int pages);
    void scrollToTop();
    void scrollToBottom();
    void setAutoHide (bool shouldHide);

    bool isVertical() const noexcept { return vertical; }
    double getRangeStart() const noexcept { return totalStart; }
    double getRangeEnd() const noexcept { return totalEnd; }
    double getVisibleStart() const noexcept { return totalStart + startFraction * (totalEnd - totalStart); }
    double getVisibleLength() const noexcept { return visibleLength; }
    double getSingleStepSize() const noexcept { return singleStepSize; }
    double getStartFraction() const noexcept { return startFraction; }
    double getZoomFraction() const noexcept { return zoomFraction; }
    int getThumbAreaStart() const noexcept { return thumbAreaStart; }
    int getThumbAreaSize() const noexcept { return thumbAreaSize; }
    int getThumbStart() const noexcept { return thumbStart; }
    int getThumbSize() const noexcept { return thumbSize; }
    int getDragMode() const noexcept { return dragMode; }
    int getMinimumThumbSize() const noexcept;

    ScrollBarButton* getUpButton() const noexcept { return upButton.get(); }
    ScrollBarButton* getDownButton() const noexcept { return downButton.get(); }
    CtvrDragComp* getStartGrip() const noexcept { return startGrip.get(); }
    CtvrDragComp* getEndGrip() const noexcept { return endGrip.get(); }

    // Draws through the current look's hook, or the default drawing when it has none.
    void drawButton (juce::Graphics& g, int width, int height, int direction,
                     bool isMouseOverButton, bool isButtonDown);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

private:
    void updateThumbPosition();
    void placeGrips();
    double clipGripLength (double len) const;
    LookAndFeelMethods* findDrawingHook();

    double totalStart = 0.0, totalEnd = 1.0;
    double visibleLength = 0.1;
    double singleStepSize = 0.1;
    double dragStartRange = 0.0;
    int thumbAreaStart = 0, thumbAreaSize = 0;
    int thumbStart = 0, thumbSize = 0;
    int dragStartMousePos = 0, lastMousePos = 0;
    int initialDelay = 100, repeatDelay = 50, minimumDelay = 10;
    const bool vertical;
    bool alwaysVisible = false;
    int dragMode = 0;
    std::unique_ptr<ScrollBarButton> upButton, downButton;
    std::vector<CtvrScrollBarListener*> listeners;
    bool notifying = false;
    std::unique_ptr<CtvrDragComp> startGrip, endGrip;
    int savedThumbSize = 0, savedThumbStart = 0;
    int paintedThumbEndX = 0, paintedThumbEndY = 0;
    double startFraction = 0.0;
    double zoomFraction = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrScrollBar)
};
