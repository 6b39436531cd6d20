// The common look of the user interface: look colours, voice colours, the two noise-textured
// fills and the fonts on the embedded typefaces.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Look colours (all opaque).
juce::Colour getLookColourDark();
juce::Colour getLookColourLight();
juce::Colour getLookColourDarkRgb();
juce::Colour getLookColourDarkShadow();
juce::Colour getLookColourSlate();
juce::Colour getLookColourGraphite();
juce::Colour getLookColourDeepSlate();
juce::Colour getLookColourMidSlate();
juce::Colour getLookColourNight();
juce::Colour getLookColourPale();
juce::Colour getLookColourWhite();
juce::Colour getLookColourBlack();

// White for the current tab, the dark colour brightened while the mouse is over it, else dark.
juce::Colour getTabFillColour (bool isCurrent, bool isMouseOver);

// Voices 0..3: orange, red, blue, green; any other index gives black.
juce::Colour getVoiceColour (int voiceIndex);

// A 128 x 128 texture whose brightness varies around a base colour, tiled as a fill. Built once,
// on first use, and kept for the life of the library.
struct CtvrJNoiseFill
{
    juce::FillType fill;
    juce::Image texture;
    juce::Colour baseColour;
    float amount = 0.0f;
};

const CtvrJNoiseFill& getLightNoiseFill();
const CtvrJNoiseFill& getDarkNoiseFill();

// The texture for a base colour and amount, as the fills build it (seeded, so always the same).
juce::Image makeNoiseTexture (juce::Colour baseColour, float amount);

// Typeface names of the embedded families.
extern const char* const unibodyTypefaceName;
extern const char* const arialTypefaceName;
extern const char* const comfortaaTypefaceName;
extern const char* const quicksandTypefaceName;

// The typeface for a font: the embedded one when the font names an embedded family (ignoring
// case; bold picks the bold face where there is one), otherwise the system's.
juce::Typeface::Ptr createEmbeddedTypeface (const juce::Font& font);

juce::Font getArialBoldFont (int size);
juce::Font getArialFont (int size);
juce::Font getComfortaaBoldFont (int size);
juce::Font getComfortaaFont (int size);
juce::Font getComfortaaBoldWideFont (int size);
juce::Font getQuicksandFont (int size);
juce::Font getUnibodyFont();
