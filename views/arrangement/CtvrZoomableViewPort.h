// Viewport of the timeline views. Besides scrolling it zooms: the grips on each scroll bar's
// thumb and a small slider per axis change the size of the content relative to the visible
// area, so the content only has to draw at whatever size it is given.
#pragma once

#include "views/arrangement/CtvrCompBase.h"
#include "views/arrangement/CtvrScrollBar.h"
#include "views/arrangement/CtvrScrollBarListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrZoomableViewPort : public CtvrCompBase,
                             public juce::ChangeBroadcaster,
                             public juce::ComponentListener,
                             public CtvrScrollBarListener,
                             public juce::Slider::Listener
{
public:
    explicit CtvrZoomableViewPort (const juce::String& name = {});
    ~CtvrZoomableViewPort() override;

    bool createChildComponents() override;

    // Takes ownership of c (may be null) and deletes the previous content.
    void setViewedComponent (juce::Component* c);
    juce::Component* getViewedComponent() const noexcept { return content.getComponent(); }
    void setViewPosition (int x, int y);

    void setScrollBarsShown (bool showVertical, bool showHorizontal);
    void setScrollBarButtonVisibility (bool buttonsVisible);
    void setZoomSlidersVisible (bool vertical, bool horizontal);
    void setZoomGripsEnabled (bool vertical, bool horizontal);

    int getScrollBarThickness() const;
    int getMaximumVisibleWidth() const;
    int getMaximumVisibleHeight() const;

    CtvrScrollBar* getHorizontalScrollBar() const noexcept { return horizontalScrollBar; }
    CtvrScrollBar* getVerticalScrollBar() const noexcept { return verticalScrollBar; }
    juce::Slider* getHorizontalZoomSlider() const noexcept { return horizontalZoomSlider; }
    juce::Slider* getVerticalZoomSlider() const noexcept { return verticalZoomSlider; }
    CtvrCompBase* getContentHolder() const noexcept { return contentHolder; }
    bool isVerticalScrollBarShown() const noexcept { return showVScrollbar; }

    // Called with the visible area whenever it changes.
    virtual void visibleAreaChanged (int x, int y, int w, int h);

    bool keyPressed (const juce::KeyPress&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void scrollBarZoomed (CtvrScrollBar* bar, double visibleFraction) override;
    void scrollBarMoved (CtvrScrollBar* bar, double startFraction) override;
    void sliderValueChanged (juce::Slider*) override;

    // Hands the wheel to a scroll bar; false when neither takes it (ctrl or alt held,
    // or no bar that can scroll that way).
    bool useMouseWheelMoveIfNeeded (const juce::MouseEvent&, const juce::MouseWheelDetails&);

private:
    void updateVisibleArea();
    bool isHShown() const;
    bool isVShown() const;

    juce::Component::SafePointer<juce::Component> content;
    int lastVisibleX = 0, lastVisibleY = 0, lastVisibleW = 0, lastVisibleH = 0;
    int singleStepX = 16, singleStepY = 16;
    bool showHScrollbar = true, showVScrollbar = true;
    bool showHZoomSlider = true, showVZoomSlider = true;
    // Children, owned through the component tree.
    CtvrCompBase* contentHolder = nullptr;
    CtvrScrollBar* horizontalScrollBar = nullptr;
    CtvrScrollBar* verticalScrollBar = nullptr;
    juce::Slider* horizontalZoomSlider = nullptr;
    juce::Slider* verticalZoomSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrZoomableViewPort)
};
