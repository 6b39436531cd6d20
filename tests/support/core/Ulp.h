// Distance in units in the last place between two floats or doubles, counting across zero
// (so +0 and -0 are 0 apart). A NaN on either side is "infinitely" far unless both are NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace testsupport
{

inline std::int64_t orderedBits (float x) noexcept
{
    std::int32_t i;
    std::memcpy (&i, &x, sizeof i);
    return i < 0 ? -static_cast<std::int64_t> (i & 0x7fffffff) : static_cast<std::int64_t> (i);
}

inline std::int64_t orderedBits (double x) noexcept
{
    std::int64_t i;
    std::memcpy (&i, &x, sizeof i);
    return i < 0 ? -(i & 0x7fffffffffffffffLL) : i;
}

template <typename T>
inline std::uint64_t ulpDistance (T a, T b) noexcept
{
    if (std::isnan (a) || std::isnan (b))
        return (std::isnan (a) && std::isnan (b)) ? 0 : std::numeric_limits<std::uint64_t>::max();
    auto d = orderedBits (a) - orderedBits (b);
    return static_cast<std::uint64_t> (d < 0 ? -d : d);
}

// Error of a float result against a more precise reference, in ulps of the float grid at the
// reference (for references between floats).
inline double ulpError (float result, double reference) noexcept
{
    if (std::isnan (result) || std::isnan (reference))
        return (std::isnan (result) && std::isnan (reference)) ? 0.0 : std::numeric_limits<double>::infinity();
    if (std::isinf (reference) || std::isinf (result))
        return (static_cast<double> (result) == reference) ? 0.0 : std::numeric_limits<double>::infinity();
    const double r = std::fabs (reference);
    int e = 0;
    std::frexp (r == 0.0 ? static_cast<double> (std::numeric_limits<float>::min()) : r, &e);
    // ulp of a float with exponent e (mantissa in [0.5, 1)) is 2^(e-24); subnormals floor it.
    const double ulp = std::ldexp (1.0, std::max (e - 24, -149));
    return std::fabs (static_cast<double> (result) - reference) / ulp;
}

inline std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

inline float floatFromBits (std::uint32_t u) noexcept
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

} // namespace testsupport
