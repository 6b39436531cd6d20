/*
 * Stateless drawing helpers for the panels: a shaded background, an embossed centred message,
 * rounded boxes and bars, page dots, corner pixels, an inner shadow and a colour setup for text
 * editors. Each function draws only inside the area it is given. Colours and the noise fill come
 * from the look helpers. Most functions set the Graphics' colour or fill and leave it set, so a
 * caller must set its own before drawing again. drawCylinderShading is the exception: it works
 * inside saved states, so its clip and fill are restored.
 */
#include "editor/PanelDrawing.h"

#include "editor/LookHelpers.h"
#include "views/arrangement/WholeTextLabel.h"

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The noise fill covers the whole area first; the two grey gradients are then laid over its
    // left and right edges.
    g.setFillType (getLightNoiseFill().fill);
    g.fillRect (area);

    const auto shade = juce::Colour (128, 128, 128);
    const float x0 = (float) area.getX();
    const float x1 = (float) area.getRight();
    // A horizontal gradient, so only the x coordinates matter: 40% grey at the left edge fading to
    // transparent 150 px further right.
    g.setGradientFill (juce::ColourGradient (shade.withAlpha (0.4f), x0, 0.0f, shade.withAlpha (0.0f), x0 + 150.0f, 0.0f, false));
    // The strip is clamped to the area's width. In an area 100 px wide, both strips cover all 100
    // px and overlap, so the middle gets both shades.
    g.fillRect (area.withWidth (juce::jmin (150, area.getWidth())));
    g.setGradientFill (juce::ColourGradient (shade.withAlpha (0.0f), x1 - 150.0f, 0.0f, shade.withAlpha (0.4f), x1, 0.0f, false));
    // The right strip starts 150 px before the right edge, or at the left edge if the area is
    // narrower than that.
    g.fillRect (area.withLeft (juce::jmax (area.getX(), area.getRight() - 150)));
}

juce::GlyphArrangement arrangeCentredMessage (juce::Rectangle<int> area, const juce::String& text)
{
    auto font = getComfortaaBoldWideFont (27);
    font.setExtraKerningFactor (0.1f);
    // The box is a fixed 500 x 120 centred on the area. For an area 400 px wide at x 0, the box
    // starts at x -50 and overhangs both sides.
    const juce::Rectangle<int> box (area.getX() + (area.getWidth() - 500) / 2, area.getY() + (area.getHeight() - 120) / 2, 500, 120);
    // A message too long for three lines is wrapped further and set smaller, never cut.
    return arrangeFittedOrWholeText (text, font, box.toFloat(), juce::Justification::centred, 3, 1.0f, 16.0f);
}

void drawCentredMessage (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    // The glyphs are laid out once and drawn three times: grey one pixel up, white one pixel down,
    // then the main colour in place. The main layer must be drawn last so that the offset copies
    // show only as thin edges above and below it.
    auto glyphs = arrangeCentredMessage (area, text);
    g.setColour (juce::Colour (158, 160, 159));
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setColour (juce::Colours::white);
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colour (185, 188, 193));
    glyphs.draw (g);
}

void fillBoxBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (getLookColourSlate());
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
}

void drawBoxOutline (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (getLookColourNight());
    // Inset by half a pixel so the 1 px stroke falls on pixel centres inside the area rather than
    // half outside it.
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f, 1.0f);
}

void drawColouredBar (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto r = area.toFloat();
    // A vertical gradient, so the x coordinates are left at 0. It runs from the colour at the top
    // to darker (0.4) at the bottom, and the rounded outline is then drawn darker still.
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, r.getY(), colour.darker (0.4f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 2.5f);
    g.setColour (colour.darker (1.0f));
    g.drawRoundedRectangle (r, 2.5f, 1.0f);
}

void drawCylinderShading (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour edge, juce::Colour centre)
{
    const auto r = area.toFloat();
    // The centre may fall between pixel rows. For an area at y 0 with height 15, c is 7.5: the top
    // half is clipped to rows 0 to 7 (ceil gives 8) and the bottom half from row 7 (floor). Row 7
    // is painted by both halves, so no gap appears.
    const float c = r.getCentreY();
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (area.withBottom (juce::roundToInt (std::ceil (c))));
        g.setGradientFill (juce::ColourGradient (edge, 0.0f, r.getY(), centre, 0.0f, c, false));
        // Each half fills the whole rounded rectangle, and the clip decides which half shows. This
        // is how the top corners round in one half and the bottom corners in the other.
        g.fillRoundedRectangle (r, 2.0f);
    }
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (area.withTop ((int) std::floor (c)));
        g.setGradientFill (juce::ColourGradient (centre, 0.0f, c, edge, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 2.0f);
    }
}

void drawPageDots (juce::Graphics& g, const juce::Array<juce::Rectangle<int>>& dotAreas, int currentPage, int hoveredPage)
{
    for (int i = 0; i < dotAreas.size(); ++i)
    {
        const auto dot = dotAreas.getReference (i).toFloat();
        // A page matching either index is drawn dark. Passing -1 for the hovered page matches no
        // dot.
        g.setColour (i == currentPage || i == hoveredPage ? getLookColourDeepSlate() : getLookColourSlate());
        g.fillEllipse (dot);
        g.setColour (getLookColourNight());
        g.drawEllipse (dot, 1.0f);
    }
}

void drawCornerMask (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool bottomCornersToo)
{
    const int x = area.getX(), w = area.getWidth();
    // Paints one outer corner pair along row y. The corner pixel gets the full colour, its two
    // neighbours get alpha 0.5 and the next two get 0.2. dy is +1 when stepping down from the top
    // row and -1 when stepping up from the bottom row.
    auto corners = [&] (int y, int dy)
    {
        auto dot = [&] (int px, int py, float alpha)
        {
            // withAlpha replaces the colour's own alpha instead of scaling it. Full-alpha dots
            // keep the colour as given.
            g.setColour (alpha < 1.0f ? colour.withAlpha (alpha) : colour);
            // x is added here but py is already absolute. For an area at (10, 20) 50 wide, the top
            // corner pixels are (10, 20) and (59, 20), with 0.5 dots at (11, 20) and (10, 21).
            g.fillRect (x + px, py, 1, 1);
        };
        dot (0, y, 1.0f);
        dot (w - 1, y, 1.0f);
        dot (1, y, 0.5f);
        dot (0, y + dy, 0.5f);
        dot (w - 2, y, 0.5f);
        dot (w - 1, y + dy, 0.5f);
        dot (2, y, 0.2f);
        dot (0, y + 2 * dy, 0.2f);
        dot (w - 3, y, 0.2f);
        dot (w - 1, y + 2 * dy, 0.2f);
    };
    corners (area.getY(), 1);
    if (bottomCornersToo)
        corners (area.getBottom() - 1, -1);
}

void drawInnerShadow (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    constexpr int d = 10;
    const auto clear = colour.withAlpha (0.0f);
    const float x = (float) area.getX(), y = (float) area.getY();
    const float r = (float) area.getRight(), b = (float) area.getBottom();
    const int w = area.getWidth(), h = area.getHeight();

    auto strip = [&] (juce::Rectangle<int> rect, float fx, float fy, float tx, float ty)
    {
        g.setGradientFill (juce::ColourGradient (colour, fx, fy, clear, tx, ty, false));
        g.fillRect (rect);
    };
    // Each edge strip leaves out the 10 px corners and fades from the full colour at the edge to
    // transparent 10 px inward. For a 100 x 50 area at the origin, the top strip spans x 10 to 90
    // and y 0 to 10.
    strip ({ area.getX() + d, area.getY(), w - 2 * d, d }, 0.0f, y, 0.0f, y + d);
    strip ({ area.getX() + d, area.getBottom() - d, w - 2 * d, d }, 0.0f, b, 0.0f, b - d);
    strip ({ area.getX(), area.getY() + d, d, h - 2 * d }, x, 0.0f, x + d, 0.0f);
    strip ({ area.getRight() - d, area.getY() + d, d, h - 2 * d }, r, 0.0f, r - d, 0.0f);

    // Corners: transparent at the square's inner corner, the full colour at distance 10.
    auto corner = [&] (juce::Rectangle<int> square, float cx, float cy)
    {
        // A radial gradient (last argument true) centred on the inner corner. The outer corner
        // lies about 14 px away, beyond the 10 px radius, so it shows the full colour.
        g.setGradientFill (juce::ColourGradient (clear, cx, cy, colour, cx + (float) d, cy, true));
        g.fillRect (square);
    };
    corner ({ area.getX(), area.getY(), d, d }, x + d, y + d);
    corner ({ area.getRight() - d, area.getY(), d, d }, r - d, y + d);
    corner ({ area.getX(), area.getBottom() - d, d, d }, x + d, b - d);
    corner ({ area.getRight() - d, area.getBottom() - d, d, d }, r - d, b - d);
}

void applyValueEditorLook (juce::TextEditor& editor)
{
    // Highlight and text share the dark ink, and highlighted text is white, so a selection shows
    // as inverted text.
    const auto ink = getLookColourDarkShadow();
    editor.setColour (juce::TextEditor::textColourId, ink);
    editor.setColour (juce::TextEditor::highlightColourId, ink);
    // The background, outlines and shadow are transparent and the editor is made non-opaque, so
    // whatever the panel draws behind it shows through.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentWhite);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentWhite);
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor.setOpaque (false);
    editor.applyFontToAllText (getUnibodyFont());
}
