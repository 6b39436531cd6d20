/*
 * Computes, one element at a time, the result each threshold rule should give, so that every
 * kernel in the table can be checked against one scalar answer per rule. thresholdReference
 * dispatches on the element type: real integers go to realRule, real floats to floatRule, and
 * complex elements to a scale-to-level helper or a value-replacement helper. Elements are read and
 * written with memcpy through untyped pointers, so buffers need no particular alignment. A complex
 * element is two adjacent parts, real at index 0 and imaginary at index 1. complexFloatScaleBound
 * models the float scale rule's reciprocal-square-root step to give a relative error bound.
 */
#include "primitives/ThresholdReference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace primtest
{
namespace
{
// Reads the i-th T at p by memcpy, which avoids alignment and aliasing limits; i counts whole T
// values, so a complex imaginary part is index 1.
template <typename T>
T get (const void* p, std::size_t i = 0)
{
    T v;
    std::memcpy (&v, static_cast<const unsigned char*> (p) + i * sizeof (T), sizeof v);
    return v;
}

template <typename T>
void put (void* p, T v, std::size_t i = 0)
{
    std::memcpy (static_cast<unsigned char*> (p) + i * sizeof (T), &v, sizeof v);
}

// Levels and values arrive as double; for an integer T a fractional argument truncates toward
// zero.
template <typename T>
T arg (double v)
{
    return static_cast<T> (v);
}

// Integers compare as signed numbers of their width; int16 arguments are 16-bit values.
template <typename T>
T realRule (ThrRule rule, const ThrParams& p, T x)
{
    const T l = arg<T> (p.level);
    const T v = arg<T> (p.value);
    const bool greater = p.selector != 0;
    switch (rule)
    {
        case ThrRule::ToLevel:
            // Any non-zero selector clips from above, for example level 5 and x 7 give 5; selector
            // 0 raises values below the level instead.
            return greater ? (x > l ? l : x) : (x < l ? l : x);
        case ThrRule::LessToLevel:
            return x < l ? l : x;
        case ThrRule::GreaterToLevel:
            return x > l ? l : x;
        case ThrRule::GreaterAbs:
        {
            // Negating through int64 avoids overflow; an int16 level of -32768 negates to 32768,
            // which wraps back to -32768 when narrowed.
            const T nl = static_cast<T> (-static_cast<std::int64_t> (l));  // wraps in the element width
            const T a = x > l ? l : x;
            return a < nl ? nl : a;
        }
        case ThrRule::LessAbs:
        {
            const T nl = static_cast<T> (-static_cast<std::int64_t> (l));
            // Non-negative values below l rise to l and negative values above -l fall to -l; with
            // l 3, x 0 gives 3 and x -1 gives -3.
            if (x >= 0)
                return x < l ? l : x;
            return x > nl ? nl : x;
        }
        case ThrRule::LessValue:
            return x < l ? v : x;
        case ThrRule::GreaterValue:
            return x > l ? v : x;
        case ThrRule::TwoSided:
            // The lower test runs first, so when the two ranges overlap, an element below the
            // lower level takes the lower value.
            if (x < l)
                return v;
            if (x > arg<T> (p.levelGreater))
                return arg<T> (p.valueGreater);
            return x;
        default:
            return x;
    }
}

// NaN: to the level (clip: +level), LessAbs the level with the NaN's sign, value-less and
// two-sided the (lower) value, value-greater keeps it. Ties keep the element's bits.
template <typename F>
F floatRule (ThrRule rule, const ThrParams& p, F x)
{
    const F l = static_cast<F> (p.level);
    const F v = static_cast<F> (p.value);
    const bool nan = std::isnan (x);
    switch (rule)
    {
        case ThrRule::LevelFloat:
        {
            // Only selector exactly 1 clips from above; 0, 2 or -1 all raise. A tie returns l's
            // bits: x -0.0 against level +0.0 compares equal and yields +0.0.
            const bool greater = p.selector == 1;
            if (nan || x == l)
                return l;
            return greater ? (x > l ? l : x) : (x < l ? l : x);
        }
        case ThrRule::ToLevel:
            if (nan)
                return l;
            // Unlike LevelFloat, a tie falls through and returns x itself, so -0.0 against level
            // +0.0 stays -0.0.
            return p.selector != 0 ? (x > l ? l : x) : (x < l ? l : x);
        case ThrRule::GreaterAbs:
            // NaN compares false everywhere, so it is caught explicitly and becomes +l.
            if (nan || x > l)
                return l;
            return x < -l ? -l : x;
        case ThrRule::LessAbs:
        {
            const F a = std::fabs (x);
            // A magnitude below l, or a NaN, becomes l, and copysign restores x's sign bit, so
            // -0.0 gives -l and a negative NaN gives -l.
            return std::copysign ((nan || a < l) ? l : a, x);
        }
        case ThrRule::LessValue:
            return (nan || x < l) ? v : x;
        case ThrRule::GreaterValue:
            // A NaN fails the comparison and is kept unchanged.
            return x > l ? v : x;
        case ThrRule::TwoSided:
            if (nan || x < l)
                return v;
            if (x > static_cast<F> (p.levelGreater))
                return static_cast<F> (p.valueGreater);
            return x;
        default:
            return x;
    }
}

double fromBits (std::uint64_t b)
{
    double d;
    std::memcpy (&d, &b, sizeof d);
    return d;
}

// Each part: sign(p) * trunc(|p| * sqrt(L2 / m) + bias), magnitude at most 32767.
void complexInt16Scale (const ThrParams& p, const void* x, void* r)
{
    // Products are formed in int64, so even 2 * 32768 * 32768 for the squared magnitude is exact.
    const std::int64_t re = get<std::int16_t> (x, 0), im = get<std::int16_t> (x, 1);
    const std::int64_t l = static_cast<std::int16_t> (p.level);
    const std::int64_t m = re * re + im * im, l2 = l * l;
    const bool greater = p.selector != 0;
    std::int16_t out[2] = { static_cast<std::int16_t> (re), static_cast<std::int16_t> (im) };
    if (greater ? m > l2 : m < l2)
    {
        // A zero element has no direction to scale along, so the less case writes (l, 0).
        if (! greater && m == 0)
        {
            out[0] = static_cast<std::int16_t> (l);
            out[1] = 0;
        }
        else
        {
            const double bias = fromBits (greater ? 0x3DAB7CDFD9D7BDBBull : 0x3FEFFFFFFFFA4190ull);
            // k is |level| / |z|, taken in double from the exact integer squares.
            const double k = std::sqrt (static_cast<double> (l2) / static_cast<double> (m));
            for (int i = 0; i < 2; ++i)
            {
                const std::int64_t part = i == 0 ? re : im;
                // The clamp matters when scaling up: level -32768 and z (1, 0) give k 32768, and
                // the scaled part 32768 is cut to 32767.
                const double scaled = std::min (std::trunc (static_cast<double> (std::llabs (part)) * k + bias), 32767.0);
                out[i] = static_cast<std::int16_t> (part < 0 ? -scaled : scaled);
            }
        }
    }
    put (r, out[0], 0);
    put (r, out[1], 1);
}

// k = level / |z| as sqrt (L2 / m); an m that overflowed or is subnormal is taken from the
// parts scaled by a power of two, so that k is that of the true magnitude.
void complexDoubleScale (const ThrParams& p, const void* x, void* r)
{
    double re = get<double> (x, 0), im = get<double> (x, 1);
    const double l = p.level, l2 = l * l;
    const double m = re * re + im * im;
    const bool greater = p.selector != 0;
    if (greater ? m > l2 : m < l2)
    {
        if (! greater && m == 0)
            re = l;
        else
        {
            // If m overflowed to infinity the parts are scaled by 2^-520, and if m is below
            // DBL_MIN they are scaled by 2^520; ms is then s^2 * m, so sqrt(l2 / ms) * s is again
            // l / |z|.
            const double s = m > DBL_MAX ? std::ldexp (1.0, -520) : m < DBL_MIN ? std::ldexp (1.0, 520) : 1.0;
            const double ms = (re * s) * (re * s) + (im * s) * (im * s);
            const double k = std::sqrt (l2 / ms) * s;
            re *= k;
            im *= k;
        }
    }
    put (r, re, 0);
    put (r, im, 1);
}

void complexFloatScale (const ThrParams& p, const void* x, void* r)
{
    const float re = get<float> (x, 0), im = get<float> (x, 1);
    float out[2] = { re, im };
    // The decision comes from complexFloatScaleChanges, so it uses the same single-precision m <
    // L2 or m > L2 test that the result is checked against.
    if (complexFloatScaleChanges (p, out))
    {
        const float l = static_cast<float> (p.level);
        const float m = re * re + im * im;
        // Only selector 1 means greater, so a zero element under any other selector becomes (l,
        // 0).
        if (p.selector != 1 && m == 0.0f)
        {
            out[0] = l;
            out[1] = 0.0f;
        }
        else
        {
            // k is formed in double with hypot, so large parts do not overflow, and each product
            // is rounded to float once.
            const double k = static_cast<double> (l) / std::hypot (static_cast<double> (re), static_cast<double> (im));
            out[0] = static_cast<float> (re * k);
            out[1] = static_cast<float> (im * k);
        }
    }
    put (r, out[0], 0);
    put (r, out[1], 1);
}

// Squared magnitudes in the element precision; int16 exactly. Less: m < L2 (a NaN m stays);
// greater: not m <= L2 (a NaN m is replaced).
template <typename F>
void complexValue (bool greater, const ThrParams& p, const void* x, void* r)
{
    const F re = get<F> (x, 0), im = get<F> (x, 1);
    const F l = static_cast<F> (p.level);
    const F m = re * re + im * im, l2 = l * l;
    // Float squares can overflow: re 1e20f gives m infinity, which a greater test replaces; a NaN
    // m fails both tests and is replaced only by greater.
    const bool replace = greater ? ! (m <= l2) : m < l2;
    put (r, replace ? static_cast<F> (p.value) : re, 0);
    put (r, replace ? static_cast<F> (p.valueIm) : im, 1);
}

void complexInt16Value (bool greater, const ThrParams& p, const void* x, void* r)
{
    const std::int64_t re = get<std::int16_t> (x, 0), im = get<std::int16_t> (x, 1);
    const std::int64_t l = static_cast<std::int16_t> (p.level);
    const std::int64_t m = re * re + im * im, l2 = l * l;
    // Exact int64 squares, so ties at m == L2 are never replaced under either rule.
    const bool replace = greater ? m > l2 : m < l2;
    put (r, replace ? static_cast<std::int16_t> (p.value) : static_cast<std::int16_t> (re), 0);
    put (r, replace ? static_cast<std::int16_t> (p.valueIm) : static_cast<std::int16_t> (im), 1);
}
} // namespace

// Selector exactly 1 means greater; every other selector means less.
bool complexFloatScaleChanges (const ThrParams& p, const float* x)
{
    const float l = static_cast<float> (p.level);
    const float m = x[0] * x[0] + x[1] * x[1], l2 = l * l;
    return p.selector == 1 ? m > l2 : m < l2;
}

double complexFloatScaleBound()
{
    // Computed once on first call through a static local initialiser.
    static const double bound = [] {
        // e is the relative error allowed for the initial estimate r, sampled at five points from
        // -e to e.
        const double e = 1.5 * std::ldexp (1.0, -12);
        double worst = 0;
        // Squared magnitudes across two octaves (the step's error repeats with period 4 in m),
        // and the estimate at both ends of its allowed error and in between.
        for (int i = 0; i <= 4096; ++i)
        {
            // i / 1365 runs up to just over 3, so m spans from 1 to just above 4, the two octaves.
            const float m = std::ldexp (1.0f + static_cast<float> (i) / 1365.0f, 0);
            for (double f : { -e, -e / 2, 0.0, e / 2, e })
            {
                const float r = static_cast<float> ((1.0 + f) / std::sqrt (static_cast<double> (m)));
                // One Newton-Raphson step toward 1 / sqrt(m) in single precision.
                const float k = (0.5f * r) * (3.0f - (m * r) * r);
                const double exact = 1.0 / std::sqrt (static_cast<double> (m));
                worst = std::max (worst, std::fabs (static_cast<double> (k) - exact) / exact);
            }
        }
        // The kernels form m from the parts in single precision (half an ulp of m is a quarter
        // of an ulp of its square root) and round the products of the parts with k.
        return worst + std::ldexp (1.0, -25) + std::ldexp (1.0, -24);
    }();
    return bound;
}

void thresholdReference (ThrRule rule, ThrElem elem, const ThrParams& p, const void* x, void* r)
{
    // A rule that does not suit the element's type falls to a default that copies x. For complex
    // types, every rule other than ScaleToLevel is treated as value replacement, and only
    // GreaterValueComplex selects the greater test.
    switch (elem)
    {
        case ThrElem::Int16: put (r, realRule<std::int16_t> (rule, p, get<std::int16_t> (x))); return;
        case ThrElem::Int32: put (r, realRule<std::int32_t> (rule, p, get<std::int32_t> (x))); return;
        case ThrElem::Float: put (r, floatRule<float> (rule, p, get<float> (x))); return;
        case ThrElem::Double: put (r, floatRule<double> (rule, p, get<double> (x))); return;
        case ThrElem::ComplexInt16:
            if (rule == ThrRule::ScaleToLevel)
                complexInt16Scale (p, x, r);
            else
                complexInt16Value (rule == ThrRule::GreaterValueComplex, p, x, r);
            return;
        case ThrElem::ComplexFloat:
            if (rule == ThrRule::ScaleToLevel)
                complexFloatScale (p, x, r);
            else
                complexValue<float> (rule == ThrRule::GreaterValueComplex, p, x, r);
            return;
        case ThrElem::ComplexDouble:
            if (rule == ThrRule::ScaleToLevel)
                complexDoubleScale (p, x, r);
            else
                complexValue<double> (rule == ThrRule::GreaterValueComplex, p, x, r);
            return;
    }
}

} // namespace primtest
