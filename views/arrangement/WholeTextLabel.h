// Texts that must be read whole (hover and help texts, panel messages, chord names): set
// smaller until they fit their area, rather than cut with an ellipsis.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text wrapped at its word breaks (and at its own line breaks) within the area's width, in
// the font or, where its lines do not fit the area, in the largest smaller height down to
// smallestHeight that fits; placed in the area as the justification says. At smallestHeight the
// text is laid out even if it still does not fit. The font taken goes to fontTaken when given.
juce::GlyphArrangement arrangeWholeText (const juce::String& text, const juce::Font& font,
                                         juce::Rectangle<float> area, juce::Justification justification,
                                         float smallestHeight, juce::Font* fontTaken = nullptr);

// The text as the framework fits it (drawFittedText with these lines and horizontal scale) when
// that shows every character of it within the area; else as arrangeWholeText lays it out.
juce::GlyphArrangement arrangeFittedOrWholeText (const juce::String& text, const juce::Font& font,
                                                 juce::Rectangle<float> area, juce::Justification justification,
                                                 int maximumLines, float minimumHorizontalScale, float smallestHeight);

// The font for one line of text within maxWidth: the font itself when the line fits, else the
// largest smaller height down to smallestHeight that fits, then narrowed down to the horizontal
// scale minimumScale. The line may still not fit at that.
juce::Font fontForOneLine (const juce::String& text, const juce::Font& font, float maxWidth,
                           float smallestHeight, float minimumScale);

// A label that draws its text as a label does when it fits, and otherwise whole (see
// arrangeFittedOrWholeText), down to the smallest height given.
class WholeTextLabel : public juce::Label
{
public:
    explicit WholeTextLabel (float smallestTextHeight) : smallestHeight (smallestTextHeight) {}

    void paint (juce::Graphics& g) override;

    // The glyphs the current text is drawn with, in the label's coordinates.
    juce::GlyphArrangement arrangeText() const;

private:
    float smallestHeight;
};
