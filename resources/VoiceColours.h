// The colours of the four voice tracks, shared by the engine (track colours of a new
// arrangement) and the editor (everything drawn for a voice). Black outside 0 to 3.
#pragma once

#include <juce_graphics/juce_graphics.h>

inline juce::Colour voiceColourOf (int voiceIndex)
{
    switch (voiceIndex)
    {
        case 0: return juce::Colour ((juce::uint8) 255, (juce::uint8) 203, (juce::uint8) 42);
        case 1: return juce::Colour ((juce::uint8) 238, (juce::uint8) 55, (juce::uint8) 50);
        case 2: return juce::Colour ((juce::uint8) 156, (juce::uint8) 179, (juce::uint8) 244);
        case 3: return juce::Colour ((juce::uint8) 48, (juce::uint8) 210, (juce::uint8) 52);
        default: return juce::Colours::black;
    }
}
