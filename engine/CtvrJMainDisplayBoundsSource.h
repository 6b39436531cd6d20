// What the project document needs of a timeline view: the bounds of its main display. The views
// implement it; the engine sees only this.
#pragma once

#include <juce_graphics/juce_graphics.h>

class CtvrJMainDisplayBoundsSource
{
public:
    virtual ~CtvrJMainDisplayBoundsSource() = default;
    virtual juce::Rectangle<int> getMainDisplayBounds() const = 0;
};
