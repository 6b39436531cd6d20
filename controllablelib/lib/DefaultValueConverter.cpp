/*
 * Converts between bool, int, double and text for parameter values; each method writes its result
 * through the target reference and returns 0. The int and double text readers are the only ones
 * that can refuse (status 1), and both go through readFiniteDouble. Double-to-text formatting uses
 * the classic locale, so the decimal point does not depend on the C locale.
 */
#include "controllablelib/lib/DefaultValueConverter.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace tvrControllableLib
{

DefaultValueConverter::DefaultValueConverter (const juce::String& undefinedTextToUse) : undefinedText (undefinedTextToUse) {}

int DefaultValueConverter::readFiniteDouble (const juce::String& text, double& target)
{
    const double value = text.getDoubleValue();
    if (! std::isfinite (value))
        return 1;
    // The target is written only after the finiteness check, so refused text leaves it unchanged.
    target = value;
    return 0;
}

int DefaultValueConverter::boolFromInt (int source, bool& target) const
{
    target = source != 0;
    return 0;
}

int DefaultValueConverter::boolFromDouble (double source, bool& target) const
{
    // Only values above one half count as true: 0.5 gives false and 0.51 gives true.
    target = source > 0.5;
    return 0;
}

int DefaultValueConverter::boolFromText (const juce::String& source, bool& target) const
{
    // Only these spellings give true, with letters in any case. Anything else, "2" and "0.9"
    // included, gives false with status 0.
    target = source.equalsIgnoreCase ("true") || source.equalsIgnoreCase ("yes") || source.equalsIgnoreCase ("on")
             || source == "1" || source == "1.0";
    return 0;
}

int DefaultValueConverter::intFromBool (bool source, int& target) const
{
    target = source ? 1 : 0;
    return 0;
}

int DefaultValueConverter::intFromDouble (double source, int& target) const
{
    target = juce::roundToInt (source);
    return 0;
}

int DefaultValueConverter::intFromText (const juce::String& source, int& target) const
{
    double unused = 0.0;
    // The double read only decides whether the text is refused. Its number is dropped, and the int
    // comes from the framework's integer parse instead of intFromDouble's rounding.
    if (readFiniteDouble (source, unused) != 0)
        return 1;
    target = source.getIntValue();
    return 0;
}

int DefaultValueConverter::doubleFromBool (bool source, double& target) const
{
    target = source ? 1.0 : 0.0;
    return 0;
}

int DefaultValueConverter::doubleFromInt (int source, double& target) const
{
    target = source;
    return 0;
}

int DefaultValueConverter::doubleFromText (const juce::String& source, double& target) const
{
    return readFiniteDouble (source, target);
}

int DefaultValueConverter::textFromBool (bool source, juce::String& target) const
{
    target = source ? "true" : "false";
    return 0;
}

int DefaultValueConverter::textFromInt (int source, juce::String& target) const
{
    target = juce::String (source);
    return 0;
}

int DefaultValueConverter::textFromDouble (double source, juce::String& target) const
{
    // Six significant digits in the shortest general notation, independent of the C locale.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    // With the default float format, 0.1234567 becomes "0.123457" and 1234567.0 becomes
    // "1.23457e+06".
    stream << std::setprecision (6) << source;
    target = juce::String (stream.str());
    return 0;
}

juce::String DefaultValueConverter::getUndefinedText() const
{
    return undefinedText;
}

} // namespace tvrControllableLib
