// The editor's pictures: every SVG source renders at its declared size, each button's second
// picture differs from its first, and a sheet of them all is saved for review.
#include "editor/EmbeddedPictures.h"
#include "support/juce/GuiImages.h"
#include "support/juce/Screenshots.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace testsupport;

namespace
{
// A picture's file name, its partner's name and the size in pixels both must render at.
struct PicturePair
{
    const char* first;
    const char* second; // null for a single picture
    int width, height;
};

const PicturePair pictures[] = {
    { "harmonize-normal.svg", "harmonize-highlight.svg", 149, 40 },
    { "open-normal.svg", "open-over.svg", 20, 20 },
    { "save-normal.svg", "save-over.svg", 20, 20 },
    { "undo-normal.svg", "undo-over.svg", 20, 20 },
    { "redo-normal.svg", "redo-over.svg", 20, 20 },
    { "edit-normal.svg", "edit-over.svg", 20, 20 },
    { "settings-normal.svg", "settings-over.svg", 20, 20 },
    { "help-normal.svg", "help-over.svg", 20, 20 },
    { "vibrato-off.svg", "vibrato-on.svg", 20, 20 },
    { "advancededit-off.svg", "advancededit-on.svg", 20, 20 },
    { "cutglue-off.svg", "cutglue-on.svg", 20, 20 },
    { "link-off.svg", "link-on.svg", 20, 20 },
    { "midi-off.svg", "midi-on.svg", 20, 20 },
    { "idle-wordmark.svg", nullptr, 188, 68 },
    { "settings-tab-icon.svg", nullptr, 14, 14 },
};

// Counts pixels that are more than half opaque (alpha above 128) over the whole image.
int visiblePixels (const juce::Image& image)
{
    return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 128; });
}

// Returns false for different sizes. Otherwise it compares every pixel exactly and stops at the
// first difference.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (EmbeddedPictures, EveryPictureRendersAtItsSizeAndPairsDiffer)
{
    for (const auto& p : pictures)
    {
        for (const char* name : { p.first, p.second })
        {
            // A single picture has a null second name, which is skipped.
            if (name == nullptr)
                continue;
            const auto image = getEmbeddedPicture (name);
            ASSERT_TRUE (image.isValid()) << name;
            EXPECT_EQ (image.getWidth(), p.width) << name;
            EXPECT_EQ (image.getHeight(), p.height) << name;
            // Something is drawn, and not a filled block where an outline was meant.
            const int visible = visiblePixels (image);
            // The visible count must lie strictly between a twentieth of the area and the whole
            // area. For a 20 by 20 picture that means more than 20 and fewer than 400 of its 400
            // pixels.
            EXPECT_GT (visible, p.width * p.height / 20) << name;
            EXPECT_LT (visible, p.width * p.height) << name;
        }
        if (p.second != nullptr)
        {
            // Each picture is rendered again here, so the comparison uses two fresh images.
            EXPECT_FALSE (samePixels (getEmbeddedPicture (p.first), getEmbeddedPicture (p.second))) << p.first;
        }
    }

    // An unknown name gives an invalid image. The drawable call still returns an object, whose
    // bounds are empty.
    EXPECT_FALSE (getEmbeddedPicture ("no-such-picture.svg").isValid());
    auto missing = createEmbeddedDrawable ("no-such-picture.svg");
    ASSERT_NE (missing, nullptr);
    EXPECT_TRUE (missing->getDrawableBounds().isEmpty());
}

TEST (EmbeddedPictures, ReviewSheet)
{
    // Four times enlarged on the toolbar's black, each pair side by side.
    constexpr int scale = 4;
    // The image is created cleared and then filled black, so transparent parts of each picture
    // show black.
    juce::Image sheet (juce::Image::ARGB, 1700, 900, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::black);
        // Low quality keeps each source pixel a sharp 4 by 4 block when enlarged, instead of
        // blurring it.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        int x = 10, y = 10, rowHeight = 0;
        for (const auto& p : pictures)
        {
            for (const char* name : { p.first, p.second })
            {
                if (name == nullptr)
                    continue;
                const auto image = getEmbeddedPicture (name);
                // Wraps before a picture would cross the 1700-pixel edge. The new row starts 10
                // below the tallest picture of the finished row. The harmonize pair alone needs 2
                // × 596 + 10 pixels.
                if (x + p.width * scale > sheet.getWidth())
                {
                    x = 10;
                    y += rowHeight + 10;
                    rowHeight = 0;
                }
                if (juce::String (name).startsWith ("settings-tab"))
                {
                    // Drawn as the tab draws it: the alpha filled in the tab's grey.
                    g.setColour (juce::Colour (211, 211, 211));
                    // With the last argument true, only the picture's alpha is used, filled with
                    // the current grey. Its own colours are ignored.
                    g.drawImage (image, x, y, p.width * scale, p.height * scale, 0, 0, p.width, p.height, true);
                }
                else
                {
                    g.drawImage (image, x, y, p.width * scale, p.height * scale, 0, 0, p.width, p.height);
                }
                x += p.width * scale + 10;
                rowHeight = juce::jmax (rowHeight, p.height * scale);
            }
            // Pairs sit 20 pixels further apart than the two pictures within a pair.
            x += 20;
        }
    }
    const auto file = writeScreenshot (sheet, "toolbar-pictures");
    ASSERT_TRUE (file.existsAsFile());
    std::cout << "pictures: " << file.getFullPathName() << std::endl;
    // The Harmonize button's outline reached the sheet in the voice-0 orange.
    EXPECT_TRUE (coloursNear (pixelAt (sheet, 11, 10 + 20 * scale), juce::Colour (255, 203, 42), 40))
        << describe (pixelAt (sheet, 11, 10 + 20 * scale));
}
