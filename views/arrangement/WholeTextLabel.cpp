/*
 * Lays text out so that every character shows. arrangeWholeText wraps the text and lowers the font
 * height in 0.5 steps until the lines fit. arrangeFittedOrWholeText keeps the framework's fitted
 * layout unless it cuts or spills the text. fontForOneLine shrinks a single line and then narrows
 * it. WholeTextLabel paints through arrangeFittedOrWholeText, using as many lines as the label's
 * height holds.
 */
#include "views/arrangement/WholeTextLabel.h"

namespace
{
constexpr float heightStep = 0.5f;

// The text's lines at the font, justified within [x, x + width]; the first baseline at 0.
juce::GlyphArrangement wrap (const juce::String& text, const juce::Font& font, float x, float width,
                             juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, x, font.getAscent(), width, justification.getOnlyHorizontalFlags());
    return glyphs;
}

// Height of the block of lines: from the first line's top to the last line's bottom.
float blockHeight (juce::GlyphArrangement& glyphs, const juce::Font& font)
{
    if (glyphs.getNumGlyphs() == 0)
        return 0.0f;
    // Last baseline minus first baseline, plus one font height; e.g. baselines 8 and 28 at height
    // 10 give 30.
    return glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getBaselineY() - glyphs.getGlyph (0).getBaselineY() + font.getHeight();
}

bool fits (juce::GlyphArrangement& glyphs, const juce::Font& font, juce::Rectangle<float> area)
{
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        // Whitespace can run past the edge without being seen, so only visible glyphs are checked;
        // 0.01 absorbs float rounding.
        if (! glyph.isWhitespace() && (glyph.getLeft() < area.getX() - 0.01f || glyph.getRight() > area.getRight() + 0.01f))
            return false;
    }
    return blockHeight (glyphs, font) <= area.getHeight() + 0.01f;
}
} // namespace

juce::GlyphArrangement arrangeWholeText (const juce::String& text, const juce::Font& font,
                                         juce::Rectangle<float> area, juce::Justification justification,
                                         float smallestHeight, juce::Font* fontTaken)
{
    auto f = font;
    auto glyphs = wrap (text, f, area.getX(), area.getWidth(), justification);
    // Each pass rewraps the text, because line breaks move as the font changes. The loop stops at
    // the first fit, or before it would go under smallestHeight; e.g. from 12 with a smallest
    // height of 10 it tries 11.5, 11, 10.5 and 10.
    while (! fits (glyphs, f, area) && f.getHeight() - heightStep >= smallestHeight)
    {
        f = f.withHeight (f.getHeight() - heightStep);
        glyphs = wrap (text, f, area.getX(), area.getWidth(), justification);
    }

    // spare is negative when even the smallest font overflows; centring then lifts the block by
    // half the overflow.
    const float spare = area.getHeight() - blockHeight (glyphs, f);
    float top = area.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        top += spare * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        top += spare;
    // wrap placed the top of the block at 0, so a single shift by top positions it.
    glyphs.moveRangeOfGlyphs (0, -1, 0.0f, top);

    if (fontTaken != nullptr)
        *fontTaken = f;
    return glyphs;
}

juce::GlyphArrangement arrangeFittedOrWholeText (const juce::String& text, const juce::Font& font,
                                                 juce::Rectangle<float> area, juce::Justification justification,
                                                 int maximumLines, float minimumHorizontalScale, float smallestHeight)
{
    juce::GlyphArrangement fitted;
    fitted.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification,
                          maximumLines, minimumHorizontalScale);

    // Every character shown (no ellipsis in place of a cut), and nothing beyond the area's height.
    juce::String shown;
    for (int i = 0; i < fitted.getNumGlyphs(); ++i)
        if (! fitted.getGlyph (i).isWhitespace())
            shown += fitted.getGlyph (i).getCharacter();
    // Whitespace is removed from both strings because line breaks change it; an ellipsis or a cut
    // makes the strings differ. The 0.5 margin tolerates rounding at the edges.
    const bool whole = shown == text.removeCharacters (" \t\r\n")
                       && fitted.getBoundingBox (0, -1, true).getBottom() <= area.getBottom() + 0.5f
                       && fitted.getBoundingBox (0, -1, true).getY() >= area.getY() - 0.5f;
    return whole ? fitted : arrangeWholeText (text, font, area, justification, smallestHeight);
}

juce::Font fontForOneLine (const juce::String& text, const juce::Font& font, float maxWidth,
                           float smallestHeight, float minimumScale)
{
    auto f = font;
    while (f.getStringWidthFloat (text) > maxWidth && f.getHeight() - heightStep >= smallestHeight)
        f = f.withHeight (f.getHeight() - heightStep);

    const float width = f.getStringWidthFloat (text);
    // The scale falls in proportion to the overflow but not below minimumScale; e.g. width 120
    // into 100 with minimumScale 0.7 scales by 100/120, about 0.83.
    if (width > maxWidth && width > 0.0f)
        f.setHorizontalScale (f.getHorizontalScale() * juce::jmax (minimumScale, maxWidth / width));
    return f;
}

//==============================================================================
void WholeTextLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    if (isBeingEdited())
        return;

    g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    arrangeText().draw (g);
}

juce::GlyphArrangement WholeTextLabel::arrangeText() const
{
    // The lines a label fits its text into (as the framework's own label drawing does).
    const auto area = getBorderSize().subtractedFrom (getLocalBounds());
    const auto font = getFont();
    // How many font heights fit the area, with a minimum of one; e.g. 40 at height 15 gives 2.
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    return arrangeFittedOrWholeText (getText(), font, area.toFloat(), getJustificationType(), lines,
                                     getMinimumHorizontalScale(), smallestHeight);
}
