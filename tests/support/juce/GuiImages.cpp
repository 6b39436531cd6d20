/*
 * Renders components or drawing callbacks into ARGB software images, reads pixels with a bounds
 * check, compares colours channel by channel within a tolerance, formats them for messages and
 * counts pixels that match a predicate.
 */
#include "support/juce/GuiImages.h"

#include <cstdlib>

namespace testsupport
{

juce::Image paintToImage (juce::Component& component, float scale)
{
    // The size is scaled and rounded: 100×50 at scale 2 gives 200×100. jmax keeps a zero-sized
    // component at 1×1.
    const auto w = juce::roundToInt ((float) component.getWidth() * scale);
    const auto h = juce::roundToInt ((float) component.getHeight() * scale);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // The transform lets the component paint in its own unscaled coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    // true makes the paint ignore the component's alpha level.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image drawToImage (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                         juce::Colour clearColour)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true,
                       juce::SoftwareImageType());
    image.clear (image.getBounds(), clearColour);
    juce::Graphics g (image);
    draw (g);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    if (! image.getBounds().contains (x, y))
        return juce::Colours::transparentBlack;
    return image.getPixelAt (x, y);
}

bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha counts as well; with tolerance 0 the colours must match exactly.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    return "(" + std::to_string (c.getRed()) + "," + std::to_string (c.getGreen()) + ","
         + std::to_string (c.getBlue()) + "," + std::to_string (c.getAlpha()) + ")";
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate)
{
    int n = 0;
    // Only the part of the area inside the image is visited, so an area wholly outside counts 0.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;
    return n;
}

} // namespace testsupport
