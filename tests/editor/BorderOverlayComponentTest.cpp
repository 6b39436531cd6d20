// The panels' border: it covers its parent whatever the parent's size, lets clicks through to
// what lies beneath, and paints a soft inner shadow with rounded-off white corners.
#include "editor/CtvrJCantorelBorderOverlayComponent.h"
#include "support/juce/GuiImages.h"

#include <gtest/gtest.h>

using testsupport::pixelAt;

TEST (BorderOverlayComponent, CoversItsParentAndLetsClicksThrough)
{
    juce::Component panel;
    juce::Component beneath;
    panel.setSize (200, 100);
    panel.setVisible (true);
    panel.addAndMakeVisible (beneath);
    beneath.setBounds (panel.getLocalBounds());
    CtvrJCantorelBorderOverlayComponent border;
    panel.addAndMakeVisible (border);

    EXPECT_EQ (border.getBounds(), panel.getLocalBounds());
    EXPECT_TRUE (border.isAlwaysOnTop());
    EXPECT_EQ (panel.getComponentAt (50, 50), &beneath);
    EXPECT_EQ (panel.getComponentAt (2, 2), &beneath);

    panel.setSize (300, 150);
    EXPECT_EQ (border.getBounds(), panel.getLocalBounds());
    panel.removeChildComponent (&border);
}

TEST (BorderOverlayComponent, ShadowFadesInwardsAndCornersAreRoundedOff)
{
    struct Grey : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (128, 128, 128)); }
    } panel;
    panel.setSize (200, 100);
    CtvrJCantorelBorderOverlayComponent border;
    panel.addAndMakeVisible (border);
    const auto image = testsupport::paintToImage (panel);

    // Black at 0.15 on the edge, lighter inwards, untouched from 10 pixels in.
    const int edge = pixelAt (image, 100, 0).getRed();
    EXPECT_NEAR (edge, 128 * 0.85, 3);
    EXPECT_GT (pixelAt (image, 100, 5).getRed(), edge);
    EXPECT_LT (pixelAt (image, 100, 5).getRed(), 128);
    EXPECT_EQ (pixelAt (image, 100, 12).getRed(), 128);
    EXPECT_NEAR (pixelAt (image, 199, 50).getRed(), edge, 3);
    EXPECT_NEAR (pixelAt (image, 100, 99).getRed(), edge, 3);
    EXPECT_EQ (pixelAt (image, 100, 50).getRed(), 128);

    // Each corner: the corner pixel white, its neighbours half white, the next ones a fifth.
    for (auto [x, y, dx, dy] : { std::array<int, 4> { 0, 0, 1, 1 }, { 199, 0, -1, 1 }, { 0, 99, 1, -1 }, { 199, 99, -1, -1 } })
    {
        EXPECT_EQ (pixelAt (image, x, y), juce::Colours::white) << x << "," << y;
        const int half = pixelAt (image, x + dx, y).getRed();
        const int fifth = pixelAt (image, x + 2 * dx, y).getRed();
        EXPECT_GT (half, fifth) << x << "," << y;
        EXPECT_GT (fifth, pixelAt (image, x + 3 * dx, y).getRed()) << x << "," << y;
        EXPECT_EQ (pixelAt (image, x, y + dy).getRed(), half) << x << "," << y;
    }
    panel.removeChildComponent (&border);
}
