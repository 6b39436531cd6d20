// The product's looks for the three timeline views: the plug-in's dark-on-light colours,
// flatter shapes, a textured display background, its own cursors, and no shift extension of
// a selection.
#pragma once

#include "views/arrangement/CtvrJAudioViewLooks.h"

#include <array>

class CtvrJCantorelAudioViewLooks : public CtvrJAudioViewLooks
{
public:
    CtvrJCantorelAudioViewLooks();
    ~CtvrJCantorelAudioViewLooks() override;

    void drawNoteBar (juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                      float lineThickness, float cornerSize, bool squareLeft, bool squareRight,
                      bool squareTop, bool squareBottom) override;
    void drawSelectedNote (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                           bool redOutline) override;
    void drawAdvancedEditBackground (juce::Graphics& g, juce::Colour colour,
                                     float x, float y, float w, float h) override;
    void drawVerticalGradient (juce::Graphics& g, juce::Colour top, juce::Colour bottom,
                               float x, float y, float w, float h) override;
    void fillDisplayBackground (juce::Graphics& g) override;
    // Kinds beyond the table get the normal arrow.
    juce::MouseCursor getMouseCursorFor (int interactionKind) override;
    bool isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods) override;

    const juce::Image& getImage (int index) const { return images[(size_t) index]; }

private:
    std::array<juce::Image, 7> images;
    // Indexed by interaction kind. The picture cursor (kind 5) needs a display, so it is made
    // on first request.
    juce::OwnedArray<juce::MouseCursor> cursors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelAudioViewLooks)
};
