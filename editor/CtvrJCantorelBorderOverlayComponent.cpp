/*
 * Paints a soft inner shadow over its parent and whitens the outermost pixels of each corner. The
 * constructor makes the overlay ignore the mouse and keeps it above its siblings. Both parent
 * callbacks call coverParent, so the bounds follow the parent whenever it is attached or resized.
 * paint draws the edge strips first, then the corner squares, and the white corner pixels last, so
 * they lie on top of the shadow.
 */
#include "editor/CtvrJCantorelBorderOverlayComponent.h"

CtvrJCantorelBorderOverlayComponent::CtvrJCantorelBorderOverlayComponent()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void CtvrJCantorelBorderOverlayComponent::parentHierarchyChanged()
{
    coverParent();
}

void CtvrJCantorelBorderOverlayComponent::parentSizeChanged()
{
    coverParent();
}

void CtvrJCantorelBorderOverlayComponent::coverParent()
{
    // Without a parent, for example after removal, the bounds stay as they were.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void CtvrJCantorelBorderOverlayComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), s = (float) shadowWidth;
    // Below twice the shadow width the edge strips would get negative lengths: with the width of
    // 10, a 15 px wide panel paints nothing at all.
    if (w < 2.0f * s || h < 2.0f * s)
        return;

    const auto edge = juce::Colours::black.withAlpha (edgeAlpha);
    const auto clear = juce::Colours::black.withAlpha (0.0f);

    // The four edges, each fading inwards over the shadow width.
    auto edgeFade = [&] (float x1, float y1, float x2, float y2, juce::Rectangle<float> area) {
        g.setGradientFill (juce::ColourGradient (edge, x1, y1, clear, x2, y2, false));
        g.fillRect (area);
    };
    edgeFade (0.0f, 0.0f, 0.0f, s, { s, 0.0f, w - 2.0f * s, s });
    edgeFade (0.0f, h, 0.0f, h - s, { s, h - s, w - 2.0f * s, s });
    edgeFade (0.0f, 0.0f, s, 0.0f, { 0.0f, s, s, h - 2.0f * s });
    edgeFade (w, 0.0f, w - s, 0.0f, { w - s, s, s, h - 2.0f * s });

    // The corners fade radially from the outer corner point.
    auto cornerFade = [&] (float cx, float cy, juce::Rectangle<float> area) {
        // The gradient's second point lies s inwards along x, so the radial shadow reaches clear
        // at radius s from the outer corner point.
        g.setGradientFill (juce::ColourGradient (edge, cx, cy, clear, cx + (cx > 0.0f ? -s : s), cy, true));
        g.fillRect (area);
    };
    cornerFade (0.0f, 0.0f, { 0.0f, 0.0f, s, s });
    cornerFade (w, 0.0f, { w - s, 0.0f, s, s });
    cornerFade (0.0f, h, { 0.0f, h - s, s, s });
    cornerFade (w, h, { w - s, h - s, s, s });

    // Rounded-off corners: the corner pixel white, its two neighbours half, the next two a fifth.
    const int right = getWidth() - 1, bottom = getHeight() - 1;
    const int cornerX[] = { 0, right, 0, right };
    const int cornerY[] = { 0, 0, bottom, bottom };
    for (int c = 0; c < 4; ++c)
    {
        // dx and dy step inwards: +1 from a left or top corner, -1 from a right or bottom one.
        const int dx = cornerX[c] == 0 ? 1 : -1, dy = cornerY[c] == 0 ? 1 : -1;
        const int x = cornerX[c], y = cornerY[c];
        g.setColour (juce::Colours::white);
        g.fillRect (x, y, 1, 1);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRect (x + dx, y, 1, 1);
        g.fillRect (x, y + dy, 1, 1);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillRect (x + 2 * dx, y, 1, 1);
        g.fillRect (x, y + 2 * dy, 1, 1);
    }
}
