/*
 * Gathers the interface's colours, the two noise-textured fills and the fonts; the fills are
 * rendered once on first use, and the fonts carry only family names, which createEmbeddedTypeface
 * maps to embedded font data.
 */
#include "editor/LookHelpers.h"

#include "resources/LookColours.h"
#include "resources/VoiceColours.h"

#include <CantorelFontData.h>

juce::Colour getLookColourDark() { return lookColourDark; }
juce::Colour getLookColourLight() { return lookColourLight; }
juce::Colour getLookColourDarkRgb() { return juce::Colour ((juce::uint8) 80, (juce::uint8) 81, (juce::uint8) 90); }
// Derived from the dark look colour darkened by 0.2, so it follows any change to that colour.
juce::Colour getLookColourDarkShadow() { return lookColourDark.darker (0.2f); }
juce::Colour getLookColourSlate() { return juce::Colour ((juce::uint8) 119, (juce::uint8) 140, (juce::uint8) 156); }
juce::Colour getLookColourGraphite() { return juce::Colour ((juce::uint8) 93, (juce::uint8) 94, (juce::uint8) 104); }
juce::Colour getLookColourDeepSlate() { return juce::Colour ((juce::uint8) 66, (juce::uint8) 80, (juce::uint8) 89); }
juce::Colour getLookColourMidSlate() { return juce::Colour ((juce::uint8) 79, (juce::uint8) 95, (juce::uint8) 105); }
juce::Colour getLookColourNight() { return juce::Colour ((juce::uint8) 54, (juce::uint8) 65, (juce::uint8) 73); }
juce::Colour getLookColourPale() { return juce::Colour ((juce::uint8) 188, (juce::uint8) 198, (juce::uint8) 207); }
juce::Colour getLookColourWhite() { return juce::Colours::white; }
juce::Colour getLookColourBlack() { return juce::Colours::black; }

juce::Colour getTabFillColour (bool isCurrent, bool isMouseOver)
{
    if (isCurrent)
        return juce::Colours::white;
    return isMouseOver ? lookColourDark.brighter (0.4f) : lookColourDark;
}

juce::Colour getVoiceColour (int voiceIndex)
{
    return voiceColourOf (voiceIndex);
}

juce::Image makeNoiseTexture (juce::Colour baseColour, float amount)
{
    constexpr int size = 128;
    juce::Image texture (juce::Image::RGB, size, size, false);
    // The fixed seed makes every call with the same base colour and amount produce the same
    // pixels.
    juce::Random random (1234);
    const float baseBrightness = baseColour.getBrightness();
    // Column by column, two draws per pixel: the order fixes the pattern.
    for (int x = 0; x < size; ++x)
    {
        for (int y = 0; y < size; ++y)
        {
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            // Equals amount times (r1 + r2 - 1), so the deviation spans -amount to +amount and
            // clusters near zero; with amount 0.025, r1 0.2 and r2 0.3 it is -0.0125.
            const float deviation = amount * r1 - amount + amount * r2;
            // Clamping keeps a very dark or very bright base inside the valid brightness range,
            // while withBrightness leaves the base colour's hue and saturation unchanged.
            const float brightness = juce::jlimit (0.0f, 1.0f, baseBrightness + deviation);
            texture.setPixelAt (x, y, baseColour.withBrightness (brightness));
        }
    }
    return texture;
}

namespace
{
CtvrJNoiseFill makeNoiseFill (juce::Colour baseColour, float amount)
{
    CtvrJNoiseFill f;
    f.baseColour = baseColour;
    f.amount = amount;
    f.texture = makeNoiseTexture (baseColour, amount);
    // An identity transform anchors the tiling at the origin, so the texture repeats every 128
    // pixels from there.
    f.fill = juce::FillType (f.texture, juce::AffineTransform());
    return f;
}
} // namespace

const CtvrJNoiseFill& getLightNoiseFill()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // lives until static destruction, so the returned reference stays valid.
    static const CtvrJNoiseFill fill = makeNoiseFill (lookColourLight, 0.025f);
    return fill;
}

const CtvrJNoiseFill& getDarkNoiseFill()
{
    // The dark fill starts from the light colour darkened by 0.09, not from the dark look colour.
    static const CtvrJNoiseFill fill = makeNoiseFill (lookColourLight.darker (0.09f), 0.025f);
    return fill;
}

const char* const unibodyTypefaceName = "Unibody Embedded";
const char* const arialTypefaceName = "Arial Embedded";
const char* const comfortaaTypefaceName = "Comfortaa Embedded";
const char* const quicksandTypefaceName = "Quicksand Embedded";

namespace
{
juce::Typeface::Ptr fromData (const char* data, int size)
{
    // The typeface is built from the in-memory font data on each call; nothing here caches it.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

juce::Typeface::Ptr createEmbeddedTypeface (const juce::Font& font)
{
    using namespace CantorelFontData;
    const auto name = font.getTypefaceName();
    const bool bold = font.isBold();

    // This family has a single face, so bold and plain fonts both get it.
    if (name.equalsIgnoreCase (unibodyTypefaceName))
        return fromData (DejaVuSans_ttf, DejaVuSans_ttfSize);
    if (name.equalsIgnoreCase (arialTypefaceName))
        return bold ? fromData (LiberationSansBold_ttf, LiberationSansBold_ttfSize)
                    : fromData (LiberationSansRegular_ttf, LiberationSansRegular_ttfSize);
    if (name.equalsIgnoreCase (comfortaaTypefaceName))
        return bold ? fromData (ComfortaaBold_ttf, ComfortaaBold_ttfSize)
                    : fromData (ComfortaaRegular_ttf, ComfortaaRegular_ttfSize);
    if (name.equalsIgnoreCase (quicksandTypefaceName))
        return bold ? fromData (QuicksandBold_ttf, QuicksandBold_ttfSize)
                    : fromData (QuicksandRegular_ttf, QuicksandRegular_ttfSize);
    // Any other family name goes to the system's typeface lookup unchanged.
    return juce::Typeface::createSystemTypefaceFor (font);
}

namespace
{
juce::Font makeFont (const char* name, float height, int style, float kerning)
{
    juce::Font f (name, height, style);
    f.setExtraKerningFactor (kerning);
    return f;
}
} // namespace

// These two scale the requested size by 1.15, so size 10 gives a height of 11.5; the other
// families use the size as the height directly.
juce::Font getArialBoldFont (int size) { return makeFont (arialTypefaceName, (float) size * 1.15f, juce::Font::bold, 0.05f); }
juce::Font getArialFont (int size) { return makeFont (arialTypefaceName, (float) size * 1.15f, juce::Font::plain, 0.05f); }
juce::Font getComfortaaBoldFont (int size) { return makeFont (comfortaaTypefaceName, (float) size, juce::Font::bold, 0.03f); }
juce::Font getComfortaaFont (int size) { return makeFont (comfortaaTypefaceName, (float) size, juce::Font::plain, 0.03f); }
// The wide variant differs from the bold font only by its larger extra kerning, 0.05 against 0.03.
juce::Font getComfortaaBoldWideFont (int size) { return makeFont (comfortaaTypefaceName, (float) size, juce::Font::bold, 0.05f); }
juce::Font getQuicksandFont (int size) { return makeFont (quicksandTypefaceName, (float) size, juce::Font::plain, 0.05f); }

juce::Font getUnibodyFont()
{
    // Unlike the others, this font has a fixed height of 12 and takes no size parameter.
    juce::Font f (unibodyTypefaceName, 12.0f, juce::Font::plain);
    f.setHorizontalScale (0.9932f);
    return f;
}
