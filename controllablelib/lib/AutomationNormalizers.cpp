/*
 * Maps parameter values to the host's range 0 to 1 and back in four ways: linearly with an
 * optional dead zone around the middle, through a power curve, by a choice's position in the
 * parameter's list, or, for bools, as the value itself.
 */
#include "controllablelib/lib/AutomationNormalizers.h"

#include <cmath>

namespace tvrControllableLib
{

float LinearAutomationNormalizer::toNormalized (const double& value, const double& minimum, double maximum) const
{
    // An empty range has no position: report its start rather than a division by zero.
    if (maximum == minimum)
        return 0.0f;
    return (float) ((value - minimum) / (maximum - minimum));
}

double LinearAutomationNormalizer::fromNormalized (float normalized, double minimum, double maximum) const
{
    // Example with dead zone 0.05 on the range 0 to 100: host 0.52 is 0.02 from the middle, inside
    // the zone, so it gives 50, while host 0.6 gives 60.
    const float distance = std::abs (normalized - 0.5f);
    const double position = distance > deadZone ? (double) normalized : 0.5;
    return minimum + (maximum - minimum) * position;
}

float PowerFunctionNormalizer::toNormalized (const double& value, const double& minimum, double maximum) const
{
    if (maximum == minimum)
        return 0.0f;
    // Example with exponent 2 on the range 0 to 10: value 5 is position 0.5 and is sent as 0.25,
    // and fromNormalized takes the square root to give 5 back.
    return (float) std::pow ((value - minimum) / (maximum - minimum), exponent);
}

double PowerFunctionNormalizer::fromNormalized (float normalized, double minimum, double maximum) const
{
    return minimum + (maximum - minimum) * std::pow ((double) normalized, 1.0 / exponent);
}

float ChoiceAutomationNormalizer::toNormalized (const double& value, const double&, double) const
{
    const auto& choices = parameter->getChoices()->getItems();
    const int count = choices.size();
    // One choice (or none) has only the one position.
    if (count < 2)
        return 0.0f;

    const float last = (float) (count - 1);
    // A choice within 1e-5 of the value wins; with three choices, a match on the second gives 0.5.
    for (int i = 0; i < count; ++i)
        if (std::abs (choices.getObjectPointerUnchecked (i)->getDouble() - value) <= 1e-5)
            return (float) i / last;

    // Otherwise the last listed choice below the value gives the position, and a value under every
    // choice gives 0.
    int below = -1;
    for (int i = 0; i < count; ++i)
        if (choices.getObjectPointerUnchecked (i)->getDouble() < value)
            below = i;
    return below < 0 ? 0.0f : (float) below / last;
}

double ChoiceAutomationNormalizer::fromNormalized (float normalized, double minimum, double) const
{
    const auto& choices = parameter->getChoices()->getItems();
    const int count = choices.size();
    // The choices were emptied after the handle was built: nothing to pick from.
    if (count == 0)
        return minimum;
    // Rounds halves to even in the default rounding mode.
    const float position = std::nearbyint ((float) (count - 1) * normalized);
    // The float is limited before the int cast so that an out-of-range host value cannot overflow
    // it, then the index is limited again.
    const int index = juce::jlimit (0, count - 1, (int) juce::jlimit (0.0f, (float) (count - 1), position));
    return choices.getObjectPointerUnchecked (index)->getDouble();
}

float BoolAutomationNormalizer::toNormalized (const double& value, const double&, double) const
{
    return (float) value;
}

double BoolAutomationNormalizer::fromNormalized (float normalized, double, double) const
{
    return normalized;
}

} // namespace tvrControllableLib
