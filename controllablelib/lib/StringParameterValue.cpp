/*
 * Clamps text between the limits' texts by string comparison, then maps the result to the stored
 * form. A choice matches when its text equals this value's text.
 */
#include "controllablelib/lib/StringParameterValue.h"

namespace tvrControllableLib
{

StringParameterValue::StringParameterValue (tvrControllableAPI::Parameter* owner, int kindToUse)
    : ConvertingParameterValue<juce::String> (owner, kindToUse)
{
}

int StringParameterValue::toStoredValue (juce::String shown, juce::String& newStored)
{
    auto* minimum = parameter->getMinimum();
    // A missing or undefined limit is skipped, so only the limits that are set apply.
    if (minimum != nullptr && ! minimum->isUndefined())
    {
        const auto lo = minimum->getText();
        // Comparison is by character order: with limits "b" and "d", "apple" becomes "b" and "e"
        // becomes "d".
        if (shown < lo)
            shown = lo;
    }
    auto* maximum = parameter->getMaximum();
    if (maximum != nullptr && ! maximum->isUndefined())
    {
        const auto hi = maximum->getText();
        if (shown > hi)
            shown = hi;
    }
    return mapToStored (shown, newStored);
}

bool StringParameterValue::equalsChoice (tvrControllableAPI::ParameterValue& choice)
{
    return choice.getText() == getText();
}

} // namespace tvrControllableLib
