// The one place GUI code asks for the current modifier keys and whether a mouse button is
// held. JUCE's real-time query talks to the X server; tests replace the answer here.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CtvrJInputState
{
public:
    // The modifier keys and mouse buttons held right now.
    static juce::ModifierKeys getCurrentModifiers();

    // True while any mouse button is held.
    static bool isMouseButtonDown();

    // Replaces the real-time query (message thread only); an empty function restores it.
    static void setModifierSource (std::function<juce::ModifierKeys()> source);
};
