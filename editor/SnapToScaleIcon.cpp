/*
 * A toggle icon for a pageable list, drawn from three embedded pictures loaded at construction.
 * drawIcon picks one by the list's toggle state and the mouse, and the tooltip is a fixed text.
 */
#include "editor/SnapToScaleIcon.h"

#include "editor/EmbeddedPictures.h"
#include "resources/TooltipTexts.h"

SnapToScaleIcon::SnapToScaleIcon()
    : onImage (getEmbeddedPicture ("snap-on.svg")),
      idleImage (getEmbeddedPicture ("snap-idle.svg")),
      overImage (getEmbeddedPicture ("snap-over.svg"))
{
}

void SnapToScaleIcon::drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area, CtvrJCantorelPageableListBox& list,
                                bool isMouseOver)
{
    const bool on = list.getToggleState();
    // The on state wins over hover. If the chosen picture failed to load, nothing is drawn.
    const auto& image = on ? onImage : (isMouseOver ? overImage : idleImage);
    if (! image.isValid())
        return;

    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    g.setOpacity (1.0f);
    g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), placement, false);

    if (on && isMouseOver)
    {
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        // With its last argument true, drawImageWithin fills the picture's shape with the current
        // colour. This lays a 20% white tint over the icon when it is both on and hovered.
        g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), placement, true);
    }
}

juce::String SnapToScaleIcon::getTooltip()
{
    return tipSnapToScale;
}
