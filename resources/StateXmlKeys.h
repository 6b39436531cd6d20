// Element and attribute names of the parameter-state XML in the plug-in state.
#pragma once

#include <juce_core/juce_core.h>

// Each including source file holds its own copy (internal linkage), built from its literal
// alone, so the values are ready for any static initialiser in that file.
static const juce::String stateKeyName ("name");
static const juce::String stateKeyPrefix ("prefix");
static const juce::String stateKeyValue ("value");
static const juce::String stateKeyState ("state");
static const juce::String stateKeyControllable ("c");
static const juce::String stateKeyParameter ("p");
static const juce::String stateKeyListEntry ("v");
