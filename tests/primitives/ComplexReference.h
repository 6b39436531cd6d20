// Scalar models of the estimate-based magnitude and phase formulas, with estimates of chosen
// relative error, to derive error bounds that hold on any processor the estimates allow.
#pragma once

#include "primitives/ElementReference.h"

#include <cmath>

namespace primtest
{

// A reciprocal (square-root) estimate off by the relative error rel, as the float it returns.
inline float estimateOf (double exact, double rel) { return static_cast<float> (exact * (1.0 + rel)); }

inline float modelMagnitude (float re, float im, double rel)
{
    const float p = re * re + im * im;
    const float y = estimateOf (1.0 / std::sqrt (static_cast<double> (p)), rel);
    const float t = p * y;
    return (t * -0.5f) * (y * t - 3.0f);
}

inline float refinedModel (float x, double rel)
{
    const float r = estimateOf (1.0 / static_cast<double> (x), rel);
    return r * (2.0f - x * r);
}

// Non-special values whose real part is normal, below 1e36, and whose ratio |im|/|re| is
// below 2^126; relA, relT, relD are the errors of the three reciprocal estimates.
inline float modelPhase (float re, float im, double relA, double relT, double relD)
{
    const float a = std::fabs (re), b = std::fabs (im);
    const float t = refinedModel (a, relA) * b;
    const bool above = t > 1.0f;
    const float z = above ? refinedModel (t, relT) : t;
    const float s = z * z;
    const float n = ((floatFromBits (0x3C0C443Bu) * s + floatFromBits (0x3E8F9E4Bu)) * s + floatFromBits (0x3F8F63D4u)) * s + 1.0f;
    const float d = ((floatFromBits (0x3D48C6ABu) * s + floatFromBits (0x3F10A5DFu)) * s + floatFromBits (0x3FBA0E7Du)) * s + 1.0f;
    float angle = (n * z) * refinedModel (d, relD);
    if (above)
        angle = floatFromBits (0x3FC90FDBu) - angle;
    if (re < 0.0f)
        angle = floatFromBits (0x40490FDBu) - angle;
    return std::signbit (im) ? -angle : angle;
}

inline float refMagnitude (float re, float im)
{
    return static_cast<float> (std::hypot (static_cast<double> (re), static_cast<double> (im)));
}

inline float refPhase (float re, float im)
{
    return static_cast<float> (std::atan2 (static_cast<double> (im), static_cast<double> (re)));
}

} // namespace primtest
