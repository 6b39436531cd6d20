// Scalar references for the element-wise operations: the exact rule of each operation, and
// for the estimate-based ones the correctly rounded result of the double-precision function
// with the operation's special values.
#pragma once

#include "support/core/Ulp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace primtest
{
using testsupport::bitsOf;
using testsupport::floatFromBits;

// zeroByZeroBits: the NaN a level gives for 0/0 and NaN/0 (0x7FBFFFFF at AVX, the default
// NaN 0x7FC00000 at the SSE levels).
inline float refDivide (float n, float d, std::uint32_t zeroByZeroBits = 0x7FBFFFFFu)
{
    if (d == 0.0f)
    {
        if (std::isnan (n) || n == 0.0f)
            return floatFromBits (zeroByZeroBits);
        return std::signbit (n) ? -INFINITY : INFINITY;
    }
    // Any NaN: the payload of a NaN operand is the processor's business.
    if (std::isnan (n) || std::isnan (d))
        return floatFromBits (0x7FD00000u);
    return static_cast<float> (static_cast<double> (n) / static_cast<double> (d));
}

inline float refSqrt (float x)
{
    if (x < 0.0f)
        return floatFromBits (0xFFC00000u);
    return static_cast<float> (std::sqrt (static_cast<double> (x)));
}

inline float refExp (float x)
{
    const std::uint32_t b = bitsOf (x);
    if (x <= -87.33650207519531f)
        return 0.0f;
    if (static_cast<std::int32_t> (b) > 0x42AE3333)
        return floatFromBits (b > 0x7F800000u ? 0x7FC00000u : 0x7F800000u);
    return static_cast<float> (std::exp (static_cast<double> (x)));
}

inline float refLn (float x)
{
    const std::uint32_t b = bitsOf (x);
    if (b == 0)
        return -INFINITY;
    if (static_cast<std::int32_t> (b) < 0)
        return floatFromBits (0xFFC00000u);
    if (b > 0x7F800000u)
        return floatFromBits (b | 0x00400000u);
    return static_cast<float> (std::log (static_cast<double> (x)));
}

// Bits equal, or both NaN when the operation leaves the NaN's payload to the processor.
inline bool sameResult (float a, float b)
{
    return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b));
}

// Worst relative error the reciprocal and reciprocal-square-root estimates may have.
constexpr double kEstimateLimit = 1.5 / 4096.0;

// Scalar models of the estimate-based formulas with an estimate of chosen relative error,
// used to derive the error bounds that any allowed processor keeps.
inline float modelDivide (float n, float d, double rel)
{
    const float r = static_cast<float> ((1.0 / d) * (1.0 + rel));
    const float e = 1.0f - d * r;
    const float q0 = n * r;
    return q0 + (q0 + q0 * e) * e;
}

inline float modelSqrt (float x, double rel)
{
    const float y = static_cast<float> ((1.0 / std::sqrt (static_cast<double> (x))) * (1.0 + rel));
    const float t = x * y;
    return (y * t - 3.0f) * (t * -0.5f);
}

inline float modelExp (float x, double rel)
{
    const float v = x * 1.4426950216293335f + 12582912.0f;
    const std::int32_t n16 = static_cast<std::int32_t> (bitsOf (v) & 0xFFFF);
    const float pow2n = floatFromBits (static_cast<std::uint32_t> (n16) * (1u << 23) + 0x3F800000u);
    const float n = v - 12582912.0f;
    const float r = (n * -0.693359375f + x) + n * 2.1219444170128554e-04f;
    const float w = r * r + 10.0f;
    const float p = (w + 50.0f) * r;
    const float q = 12.0f * w;
    const float den = q - p;
    const float y0 = static_cast<float> ((1.0 / den) * (1.0 + rel));
    const float y = y0 * (2.0f - den * y0);
    return (y * (q + p)) * pow2n;
}

} // namespace primtest
