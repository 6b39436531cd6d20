// Painting components and drawing routines into images and reading their pixels. Needs a
// MessageManager but no display.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace testsupport
{

// The component and its children painted into a new ARGB software image of its size.
juce::Image paintToImage (juce::Component& component, float scale = 1.0f);

// A new ARGB software image of the given size, cleared to the colour, drawn into by draw.
juce::Image drawToImage (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                         juce::Colour clearColour = juce::Colours::transparentBlack);

// The pixel at (x, y); transparent black outside the image.
juce::Colour pixelAt (const juce::Image& image, int x, int y);

// True when each channel (alpha included) differs by at most tolerance.
bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 0);

// "(r,g,b,a)" for failure messages.
std::string describe (juce::Colour c);

// Number of pixels inside the area (clipped to the image) for which the predicate holds.
int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate);

} // namespace testsupport
