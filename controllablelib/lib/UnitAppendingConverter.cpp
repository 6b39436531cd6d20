/*
 * Converts between numbers and display text. Outgoing numbers are multiplied by displayFactor,
 * rounded or given fixed decimals, and get the unit and an optional leading '+'. Incoming text has
 * its unit stripped and is divided by displayFactor.
 */
#include "controllablelib/lib/UnitAppendingConverter.h"

namespace tvrControllableLib
{

UnitAppendingConverter::UnitAppendingConverter (const juce::String& unitToUse, int decimalsToUse, bool plusSignToUse,
                                                double displayFactorToUse)
    : unit (unitToUse), decimals (decimalsToUse), plusSign (plusSignToUse), displayFactor (displayFactorToUse)
{
}

juce::String UnitAppendingConverter::withoutUnit (const juce::String& text) const
{
    if (unit.isEmpty())
        return text;
    // With unit "%", "25%" gives "25"; text without the unit is returned whole.
    const int index = text.lastIndexOfIgnoreCase (unit);
    return index >= 0 ? text.substring (0, index) : text;
}

int UnitAppendingConverter::intFromText (const juce::String& source, int& target) const
{
    const auto number = withoutUnit (source);
    double unused = 0.0;
    // The text is first checked as a finite number, and that parsed value is discarded; the
    // integer is then read from the same text with getIntValue and divided by displayFactor before
    // rounding.
    if (readFiniteDouble (number, unused) != 0)
        return 1;
    target = juce::roundToInt (number.getIntValue() / displayFactor);
    return 0;
}

int UnitAppendingConverter::doubleFromText (const juce::String& source, double& target) const
{
    double number = 0.0;
    if (readFiniteDouble (withoutUnit (source), number) != 0)
        return 1;
    // With displayFactor 100, "25%" reads as 25 and is stored as 0.25.
    target = number / displayFactor;
    return 0;
}

int UnitAppendingConverter::textFromInt (int source, juce::String& target) const
{
    juce::String text = juce::String (juce::roundToInt (displayFactor * source)) + unit;
    // Only strictly positive values get the plus sign; zero gets none.
    target = (plusSign && source > 0) ? "+" + text : text;
    return 0;
}

int UnitAppendingConverter::textFromDouble (double source, juce::String& target) const
{
    const double shown = displayFactor * source;
    // With displayFactor 100 and source 0.256, decimals 0 gives "26" and decimals 1 gives "25.6",
    // before the unit is appended.
    juce::String text = decimals < 1 ? juce::String (juce::roundToInt (shown)) : juce::String (shown, decimals);
    text += unit;
    target = (plusSign && source > 0.0) ? "+" + text : text;
    return 0;
}

} // namespace tvrControllableLib
