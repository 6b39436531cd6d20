// Drawing routines the settings panels, overlays and lists share.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The light noise fill with a grey shade fading in over 150 pixels from each side.
void drawPanelBackground (juce::Graphics& g, juce::Rectangle<int> area);

// A large embossed message centred in the area (in a 500 x 120 box, up to three lines; a longer
// one is wrapped further and set smaller rather than cut).
void drawCentredMessage (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
// The message's glyphs as drawCentredMessage places them (its middle layer).
juce::GlyphArrangement arrangeCentredMessage (juce::Rectangle<int> area, const juce::String& text);

void fillBoxBackground (juce::Graphics& g, juce::Rectangle<int> area);
void drawBoxOutline (juce::Graphics& g, juce::Rectangle<int> area);

// A rounded bar shaded from the colour at the top to its darker tone at the bottom.
void drawColouredBar (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

// A rounded area shaded from the edge colour at top and bottom to the centre colour.
void drawCylinderShading (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour edge, juce::Colour centre);

// Page dots of a pageable list: the current and the hovered page are drawn dark.
void drawPageDots (juce::Graphics& g, const juce::Array<juce::Rectangle<int>>& dotAreas, int currentPage, int hoveredPage);

// Single pixels in the corners that soften a component's outline.
void drawCornerMask (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool bottomCornersToo);

// A 10-pixel shadow inside the area's edges, fading towards the inside.
void drawInnerShadow (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

// The look of the panels' in-place value editors.
void applyValueEditorLook (juce::TextEditor& editor);
