/*
 * Accessors for values another unit computed during its static initialisation.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

juce::String otherUnitStateTag();
juce::String otherUnitHelpText();
juce::Colour otherUnitColour();
