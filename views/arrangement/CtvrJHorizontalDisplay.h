// Base of a view's additional bar, the strip under the time ruler (the chord bar derives from
// it). The view keeps its x, width and zoom equal to the main display's and writes its title
// into the ruler corner.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJHorizontalDisplay : public juce::Component,
                               public juce::ChangeListener,
                               public juce::ChangeBroadcaster
{
public:
    // Starts at the canvas's default zoom, so that the view's first setting scales a width
    // made for that zoom.
    static constexpr float defaultPixelsPerSecond = 200.0f;

    CtvrJHorizontalDisplay() = default;
    ~CtvrJHorizontalDisplay() override = default;

    virtual void rebuild() {}

    // A new value scales the strip's width by new / old, never leaving it short of the
    // parent's right edge.
    void setPixelsPerSecond (float newPixelsPerSecond);
    float getPixelsPerSecond() const noexcept { return pixelsPerSecond; }

    void setTitle (const juce::String& newTitle) { title = newTitle; }
    const juce::String& getTitle() const noexcept { return title; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    float pixelsPerSecond = defaultPixelsPerSecond;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJHorizontalDisplay)
};
