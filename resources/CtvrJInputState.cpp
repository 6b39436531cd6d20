/*
 * Every modifier and mouse-button query goes through one replaceable function, held in a
 * function-local static; when that function is empty, the query falls back to JUCE's real-time
 * query.
 */
#include "resources/CtvrJInputState.h"

namespace
{
std::function<juce::ModifierKeys()>& modifierSource()
{
    static std::function<juce::ModifierKeys()> source;
    return source;
}
} // namespace

juce::ModifierKeys CtvrJInputState::getCurrentModifiers()
{
    if (auto& source = modifierSource())
        return source();
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

bool CtvrJInputState::isMouseButtonDown()
{
    return getCurrentModifiers().isAnyMouseButtonDown();
}

void CtvrJInputState::setModifierSource (std::function<juce::ModifierKeys()> source)
{
    modifierSource() = std::move (source);
}
