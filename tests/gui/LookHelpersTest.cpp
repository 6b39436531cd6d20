// Look colours, noise fills, embedded typefaces and fonts, and the column layout.
#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/LookHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Colour rgb (int r, int g, int b)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
}
} // namespace

// Each case checks the exact 32-bit ARGB value, so a shade that is off by one channel step fails.
// The last case is a worked example of JUCE's truncating `darker`: 0.4 scales every channel by
// 1/1.4, so 255 → 182.1 → 182, 203 → 145 and 42 → 30.
TEST (LookColours, TableValuesAndJuceTruncatingShades)
{
    struct Case { const char* name; juce::Colour actual, expected; };
    // Voice indices outside 0..3, such as 4 and -1, are expected to give black. A hovered tab that
    // is not current gets a lighter shade of the dark idle colour, and the current tab is white.
    const Case cases[] = {
        { "dark", getLookColourDark(), rgb (80, 81, 90) },
        { "light", getLookColourLight(), rgb (202, 209, 215) },
        { "darkRgb", getLookColourDarkRgb(), rgb (80, 81, 90) },
        { "darkShadow", getLookColourDarkShadow(), rgb (66, 67, 75) },
        { "slate", getLookColourSlate(), rgb (119, 140, 156) },
        { "graphite", getLookColourGraphite(), rgb (93, 94, 104) },
        { "deepSlate", getLookColourDeepSlate(), rgb (66, 80, 89) },
        { "midSlate", getLookColourMidSlate(), rgb (79, 95, 105) },
        { "night", getLookColourNight(), rgb (54, 65, 73) },
        { "pale", getLookColourPale(), rgb (188, 198, 207) },
        { "white", getLookColourWhite(), rgb (255, 255, 255) },
        { "black", getLookColourBlack(), rgb (0, 0, 0) },
        { "tab current", getTabFillColour (true, true), rgb (255, 255, 255) },
        { "tab hover", getTabFillColour (false, true), rgb (130, 130, 137) },
        { "tab idle", getTabFillColour (false, false), rgb (80, 81, 90) },
        { "voice 0", getVoiceColour (0), rgb (255, 203, 42) },
        { "voice 1", getVoiceColour (1), rgb (238, 55, 50) },
        { "voice 2", getVoiceColour (2), rgb (156, 179, 244) },
        { "voice 3", getVoiceColour (3), rgb (48, 210, 52) },
        { "voice 4", getVoiceColour (4), rgb (0, 0, 0) },
        { "voice -1", getVoiceColour (-1), rgb (0, 0, 0) },
        { "voice 0 darker", getVoiceColour (0).darker (0.4f), rgb (182, 145, 30) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual.getARGB(), c.expected.getARGB()) << c.name;
}

// Each getter must return the same object on every call. The two getters must return different
// objects, and each texture must match a reference rebuilt from the same seeded generator pixel by
// pixel.
TEST (NoiseFills, SharedDeterministicAndWithinTheirRange)
{
    // `get` points at one of the two fill getters, and `base` is the colour that getter's fill
    // must carry.
    struct Case { const CtvrJNoiseFill& (*get)(); juce::Colour base; };
    const Case cases[] = { { &getLightNoiseFill, rgb (202, 209, 215) }, { &getDarkNoiseFill, rgb (185, 191, 197) } };

    for (const auto& c : cases)
    {
        const auto& fill = c.get();
        // Comparing addresses shows the fill is built once and shared, not rebuilt on every call.
        EXPECT_EQ (&fill, &c.get());
        EXPECT_EQ (fill.baseColour.getARGB(), c.base.getARGB());
        EXPECT_FLOAT_EQ (fill.amount, 0.025f);
        ASSERT_EQ (fill.texture.getWidth(), 128);
        ASSERT_EQ (fill.texture.getHeight(), 128);
        EXPECT_EQ (fill.texture.getFormat(), juce::Image::RGB);
        // The fill must tile the texture untransformed, so the noise lines up with the component's
        // pixel grid.
        EXPECT_TRUE (fill.fill.isTiledImage());
        EXPECT_TRUE (fill.fill.transform.isIdentity());

        // Reference: the same generator, column by column, two draws per pixel.
        juce::Random random (1234);
        const float baseBrightness = c.base.getBrightness();
        int mismatches = 0;
        for (int x = 0; x < 128; ++x)
        {
            for (int y = 0; y < 128; ++y)
            {
                const float r1 = random.nextFloat();
                const float r2 = random.nextFloat();
                // The offset is 0.025·r1 − 0.025 + 0.025·r2, where r1 and r2 each lie in [0, 1).
                // It therefore lies in [−0.025, 0.025), and jlimit keeps the brightness within
                // 0..1.
                const float b = juce::jlimit (0.0f, 1.0f, baseBrightness + 0.025f * r1 - 0.025f + 0.025f * r2);
                const auto expected = c.base.withBrightness (b);
                const auto actual = fill.texture.getPixelAt (x, y);
                // Only red, green and blue are compared, because the texture is RGB and has no
                // alpha to check.
                if (actual.getRed() != expected.getRed() || actual.getGreen() != expected.getGreen()
                    || actual.getBlue() != expected.getBlue())
                    ++mismatches;
                // The extra 1/255 allows for brightness being read back from 8-bit channels after
                // quantisation.
                EXPECT_NEAR (actual.getBrightness(), baseBrightness, 0.025f + 1.0f / 255.0f);
            }
        }
        EXPECT_EQ (mismatches, 0);
    }
    EXPECT_NE (&getLightNoiseFill(), &getDarkNoiseFill());
}

TEST (EmbeddedTypefaces, FoundByNameIgnoringCaseWithTheirOwnBoldFaces)
{
    struct Case { juce::String name; bool bold; const char* family; const char* style; };
    // Name matching ignores case. Unibody has no bold face of its own, so asking for bold still
    // gives its Book style.
    const Case cases[] = {
        { "Arial Embedded", false, "Liberation Sans", "Regular" },
        { "arial embedded", false, "Liberation Sans", "Regular" },
        { "ARIAL EMBEDDED", true, "Liberation Sans", "Bold" },
        { "Comfortaa Embedded", false, "Comfortaa", "Regular" },
        { "comfortaa embedded", true, "Comfortaa", "Bold" },
        { "Quicksand Embedded", false, "Quicksand", "Regular" },
        { "Quicksand Embedded", true, "Quicksand", "Bold" },
        { "Unibody Embedded", false, "DejaVu Sans", "Book" },
        { "unibody embedded", true, "DejaVu Sans", "Book" },
    };
    for (const auto& c : cases)
    {
        const juce::Font font (c.name, 12.0f, c.bold ? juce::Font::bold : juce::Font::plain);
        auto typeface = createEmbeddedTypeface (font);
        ASSERT_NE (typeface, nullptr) << c.name;
        EXPECT_EQ (typeface->getName(), juce::String (c.family)) << c.name << " bold " << c.bold;
        EXPECT_EQ (typeface->getStyle(), juce::String (c.style)) << c.name << " bold " << c.bold;
        // A positive width shows the typeface really has glyphs and is not just an empty face with
        // the right name.
        EXPECT_GT (typeface->getStringWidth ("Harmony"), 0.0f) << c.name;
    }

    // A name that no embedded face matches must fall back to whatever system typeface JUCE picks
    // for the same font.
    const juce::Font unknown ("No Such Face Anywhere", 12.0f, juce::Font::plain);
    auto fallback = createEmbeddedTypeface (unknown);
    ASSERT_NE (fallback, nullptr);
    EXPECT_EQ (fallback->getName(), juce::Typeface::createSystemTypefaceFor (unknown)->getName());
}

TEST (EmbeddedTypefaces, FontHelpersCarryTheirSizesStylesAndKerning)
{
    struct Case { const char* what; juce::Font font; const char* name; float height; bool bold; float kerning; float scale; };
    // The Arial helpers scale the requested size by 1.15, so 10 gives 11.5 and 12 gives 13.8. The
    // other helpers keep the size as given. Only Unibody narrows its glyphs, with a horizontal
    // scale of 0.9932.
    const Case cases[] = {
        { "arial bold 10", getArialBoldFont (10), "Arial Embedded", 11.5f, true, 0.05f, 1.0f },
        { "arial 12", getArialFont (12), "Arial Embedded", 13.8f, false, 0.05f, 1.0f },
        { "comfortaa bold 14", getComfortaaBoldFont (14), "Comfortaa Embedded", 14.0f, true, 0.03f, 1.0f },
        { "comfortaa 11", getComfortaaFont (11), "Comfortaa Embedded", 11.0f, false, 0.03f, 1.0f },
        { "comfortaa bold wide 16", getComfortaaBoldWideFont (16), "Comfortaa Embedded", 16.0f, true, 0.05f, 1.0f },
        { "quicksand 13", getQuicksandFont (13), "Quicksand Embedded", 13.0f, false, 0.05f, 1.0f },
        { "unibody", getUnibodyFont(), "Unibody Embedded", 12.0f, false, 0.0f, 0.9932f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefaceName(), juce::String (c.name)) << c.what;
        EXPECT_NEAR (c.font.getHeight(), c.height, 1.0e-4f) << c.what;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.what;
        EXPECT_FALSE (c.font.isItalic()) << c.what;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), c.scale) << c.what;
    }
}

namespace
{
// Mixing in a column interface changes the size the layout gives the component. A list column gets
// 151×176, a keyboard column 362×151, and a plain component 151×151.
struct ListColumn : juce::Component, CtvrJCantorelColumnLayout::PageableListColumn {};
struct KeyboardColumn : juce::Component, CtvrJCantorelColumnLayout::SnapshotsKeyboardColumn {};
} // namespace

TEST (ColumnLayout, CentresFixedColumnsAndRoundsTowardZero)
{
    juce::Component parent;
    ListColumn list;
    KeyboardColumn keyboard;
    juce::Component plain[4];
    CtvrJCantorelColumnLayout layout;

    // Before setComponents there is no parent, and layout() must return without touching anything.
    EXPECT_EQ (layout.parent, nullptr);
    layout.layout(); // nothing to lay out: no effect, no failure

    parent.setSize (600, 300);
    // setComponents returns the number of components it took.
    EXPECT_EQ (layout.setComponents (&parent, { &list, &keyboard }), 2);
    layout.layout();
    // The columns sit 20 px from the top and start every 184 px (151 + 33). The span is 184 + 362
    // = 546, and (600 − 546) / 2 = 27 gives the list's x; the keyboard starts at 27 + 184 = 211.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (27, 20, 151, 176));
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (211, 20, 362, 151));

    struct Case { int parentWidth; int expectedStart; };
    // Four plain columns span 3·184 + 151 = 703 px. The start is (width − 703) / 2 truncated
    // toward zero: 980 gives 138.5 → 138, 700 gives −1.5 → −1, and 100 gives −301.5 → −301.
    // Columns may start left of the parent when it is too narrow.
    const Case cases[] = { { 980, 138 }, { 700, -1 }, { 703, 0 }, { 100, -301 } };
    EXPECT_EQ (layout.setComponents (&parent, { &plain[0], &plain[1], &plain[2], &plain[3] }), 4);
    for (const auto& c : cases)
    {
        parent.setSize (c.parentWidth, 300);
        layout.layout();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (plain[i].getBounds(), juce::Rectangle<int> (c.expectedStart + 184 * i, 20, 151, 151))
                << "width " << c.parentWidth << " column " << i;
    }
}
