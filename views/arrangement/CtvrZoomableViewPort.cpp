/*
 * Shows one content component inside a holder and scrolls it by placing it at negative offsets,
 * with a CtvrScrollBar and an inc/dec zoom slider for each axis. updateVisibleArea does most of
 * the work: it reads the content's position and size, passes them to the bars as range and visible
 * length, lays out the bars and sliders, and reports changes of the visible area. It runs whenever
 * the viewport is resized or the content moves or changes size. In return, scrollBarMoved moves
 * the content, while grip drags (scrollBarZoomed) and the sliders resize it, which runs
 * updateVisibleArea again. The viewport owns and deletes the content and all its children.
 */
#include "views/arrangement/CtvrZoomableViewPort.h"

#include <algorithm>

namespace
{
// Length of a zoom slider along its bar.
constexpr int zoomSliderLength = 48;
constexpr double barShorteningForSlider = 63.84;
} // namespace

CtvrZoomableViewPort::CtvrZoomableViewPort (const juce::String& name) : CtvrCompBase (name)
{
    CtvrZoomableViewPort::createChildComponents();
}

CtvrZoomableViewPort::~CtvrZoomableViewPort()
{
    // The content goes first, while the bars and sliders it may know of still exist.
    if (contentHolder != nullptr)
        contentHolder->deleteAllChildren();
    // Then the bars, sliders and holder, which are held as raw child pointers.
    deleteAllChildren();
}

bool CtvrZoomableViewPort::createChildComponents()
{
    // The holder passes clicks through to the content but takes none itself.
    contentHolder = new CtvrCompBase();
    addAndMakeVisible (contentHolder);
    contentHolder->setInterceptsMouseClicks (false, true);

    // Both bars start hidden (added with addChildComponent) and have arrow buttons.
    verticalScrollBar = new CtvrScrollBar (true, true);
    horizontalScrollBar = new CtvrScrollBar (false, true);
    horizontalZoomSlider = new juce::Slider ("horizontal zoom");
    verticalZoomSlider = new juce::Slider ("vertical zoom");

    const std::pair<CtvrScrollBar*, juce::Slider*> pairs[] = { { horizontalScrollBar, horizontalZoomSlider },
                                                               { verticalScrollBar, verticalZoomSlider } };
    for (auto [bar, slider] : pairs)
    {
        addChildComponent (bar);
        bar->addListener (this);
        // Auto-hide: a bar shows only while part of its axis is out of view.
        bar->setAutoHide (true);
        bar->createZoomGrips();

        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The slider's value is content size over visible size: from 1 (all visible) to 10, in
        // half steps.
        slider->setRange (1.0, 10.0, 0.5);
        slider->setSkewFactor (4.0);
        // Asynchronous, so sliderValueChanged runs later and resizes whatever content is set by
        // then.
        slider->setValue (1.0, juce::sendNotificationAsync);
        slider->addListener (this);
        addAndMakeVisible (slider);
    }

    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (false);
    return true;
}

//==============================================================================
void CtvrZoomableViewPort::setViewedComponent (juce::Component* c)
{
    // Setting the current content again does nothing.
    if (c == content.getComponent())
        return;

    if (auto* old = content.getComponent())
    {
        old->removeComponentListener (this);
        content = nullptr;
        // The viewport owns its content: the previous content is deleted, after its listener is
        // removed and the pointer is cleared.
        delete old;
    }

    content = c;
    if (c != nullptr)
    {
        // New content starts scrolled to its top-left.
        c->setTopLeftPosition (0, 0);
        contentHolder->addAndMakeVisible (c);
        c->addComponentListener (this);
    }
    updateVisibleArea();
}

void CtvrZoomableViewPort::setViewPosition (int x, int y)
{
    // Position (100, 40) puts the content's top-left at (-100, -40); the bars catch up through
    // componentMovedOrResized.
    if (auto* c = content.getComponent())
        c->setTopLeftPosition (-x, -y);
}

void CtvrZoomableViewPort::setScrollBarsShown (bool showVertical, bool showHorizontal)
{
    showVScrollbar = showVertical;
    showHScrollbar = showHorizontal;
    // Shown axes also get arrow buttons, and hidden axes lose them.
    verticalScrollBar->setButtonsVisible (showVertical);
    horizontalScrollBar->setButtonsVisible (showHorizontal);
    updateVisibleArea();
}

void CtvrZoomableViewPort::setScrollBarButtonVisibility (bool buttonsVisible)
{
    verticalScrollBar->setButtonsVisible (buttonsVisible);
    horizontalScrollBar->setButtonsVisible (buttonsVisible);
}

void CtvrZoomableViewPort::setZoomSlidersVisible (bool vertical, bool horizontal)
{
    showVZoomSlider = vertical;
    showHZoomSlider = horizontal;
    verticalZoomSlider->setVisible (vertical);
    horizontalZoomSlider->setVisible (horizontal);
    updateVisibleArea();
}

void CtvrZoomableViewPort::setZoomGripsEnabled (bool vertical, bool horizontal)
{
    verticalScrollBar->setGripsEnabled (vertical);
    horizontalScrollBar->setGripsEnabled (horizontal);
    updateVisibleArea();
}

int CtvrZoomableViewPort::getScrollBarThickness() const
{
    // The thickness is the look's JUCE scroll-bar width when the look has one, else 18 pixels.
    if (auto* methods = dynamic_cast<juce::ScrollBar::LookAndFeelMethods*> (&getLookAndFeel()))
        return methods->getDefaultScrollbarWidth();
    return 18;
}

// A bar counts as shown only when its flag is set and it is currently visible.
bool CtvrZoomableViewPort::isHShown() const { return showHScrollbar && horizontalScrollBar->isVisible(); }
bool CtvrZoomableViewPort::isVShown() const { return showVScrollbar && verticalScrollBar->isVisible(); }

int CtvrZoomableViewPort::getMaximumVisibleWidth() const
{
    return std::max (0, getWidth() - (isVShown() ? getScrollBarThickness() : 0));
}

int CtvrZoomableViewPort::getMaximumVisibleHeight() const
{
    return std::max (0, getHeight() - (isHShown() ? getScrollBarThickness() : 0));
}

// Hook for visible-area changes; it does nothing here.
void CtvrZoomableViewPort::visibleAreaChanged (int, int, int, int) {}

//==============================================================================
void CtvrZoomableViewPort::updateVisibleArea()
{
    auto* c = content.getComponent();
    if (c == nullptr)
        return;

    const int t = getScrollBarThickness();
    // The content's negative offset is the scroll position.
    const int visibleX = -c->getX();
    const int visibleY = -c->getY();

    // A zoom slider shows only beside a visible bar of its own axis.
    horizontalZoomSlider->setVisible (showHZoomSlider && horizontalScrollBar->isVisible());
    verticalZoomSlider->setVisible (showVZoomSlider && verticalScrollBar->isVisible());

    if (visibleX == 0 && visibleY == 0 && c->getWidth() <= getWidth() && c->getHeight() <= getHeight())
    {
        if (! showHScrollbar)
            horizontalScrollBar->setVisible (false);
        if (! showVScrollbar)
            verticalScrollBar->setVisible (false);
    }

    // Needs content width, the axis switched on, and room for a bar.
    if (c->getWidth() > 0 && showHScrollbar && getHeight() > t)
    {
        // The range is the content width in pixels, and the visible length is the viewport width
        // less a shown vertical bar. Content 2000 wide in a 500 viewport with an 18-pixel bar
        // gives 482 of 2000, at start 0 when unscrolled.
        horizontalScrollBar->setRangeLimits (0.0, c->getWidth());
        horizontalScrollBar->setCurrentRange ((double) visibleX / c->getWidth(),
                                              std::max (0, getWidth() - (isVShown() ? t : 0)));
        horizontalScrollBar->setSingleStepSize (singleStepX);
    }
    else if (! showHScrollbar)
    {
        horizontalScrollBar->setVisible (false);
    }

    if (c->getHeight() > 0 && showVScrollbar && getWidth() > t)
    {
        verticalScrollBar->setRangeLimits (0.0, c->getHeight());
        verticalScrollBar->setCurrentRange ((double) visibleY / c->getHeight(),
                                            std::max (0, getHeight() - (isHShown() ? t : 0)));
        verticalScrollBar->setSingleStepSize (singleStepY);
    }
    else if (! showVScrollbar)
    {
        verticalScrollBar->setVisible (false);
    }

    const int W = getMaximumVisibleWidth();
    const int H = getMaximumVisibleHeight();

    if (horizontalScrollBar->isVisible())
    {
        if (horizontalZoomSlider->isVisible())
        {
            // The bar is shortened by barShorteningForSlider to leave room for the slider at the
            // right end, which reaches 2 pixels past the bar's edges on both sides.
            horizontalScrollBar->setBounds (0, H, (int) (W - barShorteningForSlider), t);
            horizontalZoomSlider->setBounds (W - zoomSliderLength, H - 2, zoomSliderLength, t + 4);
            // At the first layout nothing may be visible yet: keep the slider as it is.
            const int visibleW = std::max (0, getWidth() - (isVShown() ? t : 0));
            // The slider shows the zoom without notifying, about 2000 / 482 ≈ 4.15 in the example
            // above.
            if (visibleW > 0)
                horizontalZoomSlider->setValue ((double) c->getWidth() / visibleW, juce::dontSendNotification);
        }
        else
        {
            horizontalScrollBar->setBounds (0, H, getWidth(), t);
        }
    }

    if (verticalScrollBar->isVisible())
    {
        const int visibleH = std::max (0, getHeight() - (isHShown() ? t : 0));
        if (verticalZoomSlider->isVisible())
        {
            // The vertical slider takes the last 48 pixels of the bar's column.
            verticalScrollBar->setBounds (W, 0, t, std::max (0, visibleH - zoomSliderLength));
            verticalZoomSlider->setBounds (W, H - zoomSliderLength, t, zoomSliderLength);
            if (visibleH > 0)
                verticalZoomSlider->setValue ((double) c->getHeight() / visibleH, juce::dontSendNotification);
        }
        else
        {
            verticalScrollBar->setBounds (W, 0, t, visibleH);
        }
    }

    // The holder covers the area left free by shown bars.
    contentHolder->setSize (std::max (0, getWidth() - (isVShown() ? t : 0)),
                            std::max (0, getHeight() - (isHShown() ? t : 0)));

    // The content's far edge in viewport coordinates, but never less than the visible area.
    const int newW = std::max (c->getX() + c->getWidth(), W);
    const int newH = std::max (c->getY() + c->getHeight(), H);
    // visibleAreaChanged fires only when the position or extent changed since the last call.
    if (visibleX != lastVisibleX || visibleY != lastVisibleY || newW != lastVisibleW || newH != lastVisibleH)
    {
        lastVisibleX = visibleX;
        lastVisibleY = visibleY;
        lastVisibleW = newW;
        lastVisibleH = newH;
        visibleAreaChanged (visibleX, visibleY, newW, newH);
    }

    // Delivers at once the notifications that the range updates above queued, instead of on a
    // later message-loop pass.
    horizontalScrollBar->handleUpdateNowIfNeeded();
    verticalScrollBar->handleUpdateNowIfNeeded();
}

void CtvrZoomableViewPort::resized()
{
    updateVisibleArea();
}

void CtvrZoomableViewPort::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Only the content's own moves and resizes matter.
    if (&component == content.getComponent())
        updateVisibleArea();
}

//==============================================================================
void CtvrZoomableViewPort::scrollBarMoved (CtvrScrollBar* bar, double startFraction)
{
    auto* c = content.getComponent();
    if (c == nullptr)
        return;

    // The other axis keeps its last offset; width 2000 at fraction 0.25 puts the content at x =
    // -500.
    if (bar == horizontalScrollBar)
        c->setTopLeftPosition (-juce::roundToInt (c->getWidth() * startFraction), -lastVisibleY);
    else if (bar == verticalScrollBar)
        c->setTopLeftPosition (-lastVisibleX, -juce::roundToInt (c->getHeight() * startFraction));
}

void CtvrZoomableViewPort::scrollBarZoomed (CtvrScrollBar* bar, double visibleFraction)
{
    auto* c = content.getComponent();
    // Ignores zero, negative and NaN fractions.
    if (c == nullptr || ! (visibleFraction > 0.0))
        return;

    const int t = getScrollBarThickness();
    // Read before resizing: the resize re-limits the bar and overwrites its start fraction.
    const double start = bar->getStartFraction();

    if (bar == horizontalScrollBar)
    {
        // The new width is the visible width over the requested share: 482 / 0.25 = 1928. The
        // resize and the move each run updateVisibleArea, which sets the bar's range again.
        const int newWidth = juce::roundToInt (std::max (0, getWidth() - (isVShown() ? t : 0)) / visibleFraction);
        c->setSize (newWidth, c->getHeight());
        c->setTopLeftPosition (-juce::roundToInt (newWidth * start), -lastVisibleY);
    }
    else if (bar == verticalScrollBar)
    {
        const int newHeight = juce::roundToInt (std::max (0, getHeight() - (isHShown() ? t : 0)) / visibleFraction);
        c->setSize (c->getWidth(), newHeight);
        c->setTopLeftPosition (-lastVisibleX, -juce::roundToInt (newHeight * start));
    }
}

void CtvrZoomableViewPort::sliderValueChanged (juce::Slider* slider)
{
    auto* c = content.getComponent();
    if (c == nullptr)
        return;

    const double v = slider->getValue();
    if (slider == horizontalZoomSlider)
    {
        const int visibleW = std::max (0, getWidth() - (isVShown() ? getScrollBarThickness() : 0));
        // The width becomes the visible width times the zoom: 482 at 2.0 gives 964, and the resize
        // updates the bars.
        c->setSize (juce::roundToInt (visibleW * v), c->getHeight());
    }
    else if (slider == verticalZoomSlider)
    {
        // The same rule applies vertically, using the visible height.
        c->setSize (c->getWidth(), juce::roundToInt (getMaximumVisibleHeight() * v));
    }
}

//==============================================================================
bool CtvrZoomableViewPort::keyPressed (const juce::KeyPress& key)
{
    // Up, down, page, home and end go to the vertical bar when it is shown. Otherwise these keys,
    // and left and right, go to the horizontal bar if it is shown; left and right never reach the
    // vertical bar.
    const bool verticalKey = key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
                          || key == juce::KeyPress::pageUpKey || key == juce::KeyPress::pageDownKey
                          || key == juce::KeyPress::homeKey || key == juce::KeyPress::endKey;
    const bool horizontalKey = key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey;

    if (verticalKey && verticalScrollBar->isVisible())
        return verticalScrollBar->keyPressed (key);
    if ((verticalKey || horizontalKey) && horizontalScrollBar->isVisible())
        return horizontalScrollBar->keyPressed (key);
    return false;
}

bool CtvrZoomableViewPort::useMouseWheelMoveIfNeeded (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel moves with Alt or Ctrl held are not scrolled here.
    if (e.mods.isAltDown() || e.mods.isCtrlDown())
        return false;

    // The horizontal bar takes the wheel when there is a sideways delta, when Shift is held, or
    // when there is no vertical bar; it then uses deltaY if deltaX is 0.
    if (horizontalScrollBar->isVisible()
        && (wheel.deltaX != 0.0f || e.mods.isShiftDown() || ! verticalScrollBar->isVisible()))
    {
        horizontalScrollBar->mouseWheelMove (e.getEventRelativeTo (horizontalScrollBar), wheel);
        return true;
    }
    // Otherwise a vertical delta scrolls the vertical bar.
    if (verticalScrollBar->isVisible() && wheel.deltaY != 0.0f)
    {
        verticalScrollBar->mouseWheelMove (e.getEventRelativeTo (verticalScrollBar), wheel);
        return true;
    }
    return false;
}

void CtvrZoomableViewPort::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel events not used here go to the default handling, which passes them on to the parent.
    if (! useMouseWheelMoveIfNeeded (e, wheel))
        juce::Component::mouseWheelMove (e, wheel);
}
