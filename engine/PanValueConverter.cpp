/*
 * Converts pan values of -1 to 1 to and from text; both directions always return 0.
 */
#include "engine/PanValueConverter.h"

#include <cmath>

int PanValueConverter::doubleFromText (const juce::String& source, double& target) const
{
    const auto trimmed = source.trim();
    if (trimmed == "C")
    {
        target = 0.0;
        return 0;
    }

    const int amount = trimmed.removeCharacters ("LRC").getIntValue();
    // Only a trailing L negates: "30L" gives -0.3, while "30R", "R30" or "30" give 0.3.
    target = (trimmed.endsWith ("L") ? -amount : amount) / 100.0;
    return 0;
}

int PanValueConverter::textFromDouble (double source, juce::String& target) const
{
    // Anything under half a percent either side shows as the centre.
    if (std::abs (source) < 0.005)
    {
        target = "C";
        return 0;
    }

    // Ties go to the even percentage (the default rounding mode).
    const auto percent = (juce::int64) std::nearbyint (std::abs (source) * 100.0);
    target = juce::String (percent) + (source < 0.0 ? "L" : "R");
    return 0;
}
