// The two base colours of the product look.
#pragma once

#include <juce_graphics/juce_graphics.h>

static const juce::Colour lookColourDark (static_cast<juce::uint8> (80), static_cast<juce::uint8> (81), static_cast<juce::uint8> (90));
static const juce::Colour lookColourLight (static_cast<juce::uint8> (202), static_cast<juce::uint8> (209), static_cast<juce::uint8> (215));
