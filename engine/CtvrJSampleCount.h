// A sample position held in a float, as a whole number of samples.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Float to int without undefined behaviour for values out of range.
inline int samplesFrom (float value)
{
    if (! std::isfinite (value))
        return 0;
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, (double) value);
}
