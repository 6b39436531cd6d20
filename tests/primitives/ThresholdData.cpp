/*
 * Produces the argument sets and input bytes for testing threshold kernels. thresholdParamSets
 * picks a fixed list of ThrParams by the kernel's rule and element type. thresholdData draws count
 * elements through a per-type generator and appends each element's raw bytes. The generators mix
 * values on, beside and far from the levels with zeros, NaNs and type extremes.
 * thresholdStayingData draws 4096 elements that way, keeps those the scalar reference returns byte
 * for byte unchanged, and repeats them to the requested count. All randomness comes from the
 * caller's mt19937, so equal seeds give equal data only when the calls come in the same order.
 */
#include "primitives/ThresholdData.h"

#include "primitives/ThresholdReference.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace primtest
{
namespace
{
// Sets only level and selector; the other fields stay as a default-constructed ThrParams leaves
// them.
ThrParams level (double l, std::int32_t selector = 0)
{
    ThrParams p;
    p.level = l;
    p.selector = selector;
    return p;
}

// For the replace-with-value rules: level, replacement value and, for the complex rules, its
// imaginary part (0 unless given).
ThrParams value (double l, double v, double vIm = 0)
{
    ThrParams p;
    p.level = l;
    p.value = v;
    p.valueIm = vIm;
    return p;
}

// Lower level with its paired value, then upper level with its paired value; the two-sided rule
// reads all four.
ThrParams twoSided (double ll, double lv, double gl, double gv)
{
    ThrParams p;
    p.level = ll;
    p.value = lv;
    p.levelGreater = gl;
    p.valueGreater = gv;
    return p;
}

// Appends the object representation of v, so elements lie packed in host byte order with no
// padding between them; readers must memcpy them back out rather than cast the buffer.
template <typename T>
void append (std::vector<unsigned char>& out, T v)
{
    // The old size is taken before resize because resize may move the buffer; data() is read only
    // afterwards.
    const std::size_t at = out.size();
    out.resize (at + sizeof v);
    std::memcpy (out.data() + at, &v, sizeof v);
}

// Rounds to nearest with halves away from zero, then clamps a finite value into I's range before
// the cast: clampTo<int16_t>(40000.4) rounds to 40000 and clamps to 32767, and
// clampTo<int16_t>(-2.5) gives -3.
template <typename I>
I clampTo (double v)
{
    const double lo = static_cast<double> (std::numeric_limits<I>::min());
    const double hi = static_cast<double> (std::numeric_limits<I>::max());
    return static_cast<I> (std::min (std::max (std::round (v), lo), hi));
}

template <typename I>
I integer (const ThrParams& p, std::mt19937& rng)
{
    // Candidate levels are lower, upper and the lower one negated, so the absolute-value rules
    // also get values near minus the level.
    const double levels[] = { p.level, p.levelGreater, -p.level };
    // Ten equally likely cases: on the level, one above, one below, the type's minimum, its
    // maximum, small values in [-2, 2], two cases near the level and two across the full range.
    std::uniform_int_distribution<int> pick (0, 9);
    // The level index is drawn before the case in the switch, which fixes the order in which rng
    // is consumed.
    const double l = levels[std::uniform_int_distribution<int> (0, 2) (rng)];
    switch (pick (rng))
    {
        case 0: return clampTo<I> (l);
        // Clamped, so at the type's maximum level the +1 case repeats the maximum instead of
        // wrapping.
        case 1: return clampTo<I> (l + 1);
        case 2: return clampTo<I> (l - 1);
        case 3: return std::numeric_limits<I>::min();
        case 4: return std::numeric_limits<I>::max();
        case 5: return static_cast<I> (std::uniform_int_distribution<int> (-2, 2) (rng));
        case 6:
        case 7:
        {
            // A window that scales with the level and stays non-empty at zero: level 1000 gives
            // span 2020 and draws from [-1020, 3020), level 0 draws from [-20, 20).
            const double span = std::fabs (l) * 2 + 20;
            return clampTo<I> (std::uniform_real_distribution<double> (l - span, l + span) (rng));
        }
        default:
            // Uniform across the whole range of I; the clamp keeps a draw that rounds past the
            // maximum inside I.
            return clampTo<I> (std::uniform_real_distribution<double> (static_cast<double> (std::numeric_limits<I>::min()),
                                                                       static_cast<double> (std::numeric_limits<I>::max())) (rng));
    }
}

// Twelve cases for float and double: the level, its two neighbouring representable values, NaN of
// each sign, a signed zero, a signed infinity, and in the remaining five of twelve a random value
// around zero.
template <typename F>
F floating (const ThrParams& p, std::mt19937& rng)
{
    // Levels are converted to F first, so the neighbours below are those of the value a float
    // kernel compares against.
    const F levels[] = { static_cast<F> (p.level), static_cast<F> (p.levelGreater), static_cast<F> (-p.level) };
    const F l = levels[std::uniform_int_distribution<int> (0, 2) (rng)];
    switch (std::uniform_int_distribution<int> (0, 11) (rng))
    {
        case 0: return l;
        // The nearest representable values above and below the level separate strict from
        // non-strict comparisons.
        case 1: return std::nextafter (l, std::numeric_limits<F>::infinity());
        case 2: return std::nextafter (l, -std::numeric_limits<F>::infinity());
        case 3: return std::numeric_limits<F>::quiet_NaN();
        case 4: return -std::numeric_limits<F>::quiet_NaN();
        // Both zeros, since the bitwise checks tell +0 from -0.
        case 5: return std::uniform_int_distribution<int> (0, 1) (rng) ? F (0) : -F (0);
        case 6: return std::uniform_int_distribution<int> (0, 1) (rng) ? std::numeric_limits<F>::infinity() : -std::numeric_limits<F>::infinity();
        default:
        {
            // Span grows with the level and has 1 added so level 0 still draws from [-1, 1); level
            // 0.5 draws from [-2.5, 2.5).
            const F span = std::fabs (l) * 3 + F (1);
            return std::uniform_real_distribution<F> (-span, span) (rng);
        }
    }
}

// Complex elements with magnitudes below, at and above the level, zeros, and extremes.
template <typename F>
void complexFloating (std::vector<unsigned char>& out, const ThrParams& p, std::mt19937& rng)
{
    const F l = static_cast<F> (p.level);
    // The squares of these leave F's range: (3e30)^2 exceeds float's maximum near 3.4e38, and
    // (1e-170)^2 falls below double's smallest subnormal.
    const F huge = std::is_same<F, float>::value ? F (3e30) : F (1e200);
    const F tiny = std::is_same<F, float>::value ? F (3e-30) : F (1e-170);
    const F nan = std::numeric_limits<F>::quiet_NaN();
    F re, im;
    // Eight fixed shapes (level on either axis, zero, NaN in either part, huge and tiny parts,
    // magnitude on the level) and a random point for the remaining four of twelve draws.
    switch (std::uniform_int_distribution<int> (0, 11) (rng))
    {
        case 0: re = l; im = 0; break;
        case 1: re = 0; im = -l; break;
        case 2: re = 0; im = 0; break;
        case 3: re = nan; im = F (1); break;
        case 4: re = F (0.5); im = nan; break;
        case 5: re = huge; im = -huge / F (3); break;
        case 6: re = -tiny; im = tiny / F (2); break;
        // The magnitude is sqrt(0.36 + 0.64)·|l| = |l| in exact arithmetic; rounding the parts in
        // F can put it just to either side of the level.
        case 7: re = F (0.6) * l; im = F (0.8) * l; break;
        default:
        {
            // Radius from 0 up to twice |l| + 0.1 and an angle just wider than [-pi, pi), so
            // points fall inside and outside the level's circle in every direction.
            const F r = (std::fabs (l) + F (0.1)) * std::uniform_real_distribution<F> (F (0), F (2)) (rng);
            const F a = std::uniform_real_distribution<F> (F (-3.2), F (3.2)) (rng);
            re = r * std::cos (a);
            im = r * std::sin (a);
        }
    }
    append (out, re);
    append (out, im);
}

void complexInt16 (std::vector<unsigned char>& out, const ThrParams& p, std::mt19937& rng)
{
    // The level is truncated to int16 and made non-negative; level -32768 gives 32768, which the
    // clamps below turn into 32767 or -32768.
    const double l = std::fabs (static_cast<double> (static_cast<std::int16_t> (p.level)));
    std::int16_t re, im;
    switch (std::uniform_int_distribution<int> (0, 11) (rng))
    {
        case 0: re = -32768; im = -32768; break;
        case 1: re = 0; im = 0; break;
        case 2: re = clampTo<std::int16_t> (l); im = 0; break;
        case 3: re = 0; im = clampTo<std::int16_t> (-l); break;
        // Magnitude exactly 5, one of the levels the complex int16 parameter sets use.
        case 4: re = 3; im = 4; break;
        case 5: re = 32767; im = -32768; break;
        case 6: re = 1; im = -1; break;
        default:
        {
            // Radius up to twice l + 3, so level 0 still yields non-zero points; both parts are
            // rounded and clamped to int16.
            const double r = (l + 3) * std::uniform_real_distribution<double> (0, 2) (rng);
            const double a = std::uniform_real_distribution<double> (-3.2, 3.2) (rng);
            re = clampTo<std::int16_t> (r * std::cos (a));
            im = clampTo<std::int16_t> (r * std::sin (a));
        }
    }
    append (out, re);
    append (out, im);
}
} // namespace

// Fixed lists chosen by rule, and within a rule by element type, that include each type's edge
// levels and several selector values.
std::vector<ThrParams> thresholdParamSets (const ThrKernel& k)
{
    const ThrElem e = k.elem;
    // Int16 and Int32 share the value and two-sided lists.
    const bool integer = e == ThrElem::Int16 || e == ThrElem::Int32;
    switch (k.rule)
    {
        case ThrRule::LevelFloat:
            return { level (0.5, 1), level (0.5, 0), level (0.5, 2), level (-3, 1), level (0, 0) };
        case ThrRule::ToLevel:
            if (e == ThrElem::Int16)
                return { level (1000, 1), level (1000, 0), level (-32768, 1), level (-5, -7), level (32767, 0) };
            return { level (0.5, 1), level (0.5, 0), level (0, 3), level (-2.5, 0) };
        case ThrRule::LessToLevel:
        case ThrRule::GreaterToLevel:
            // Written as -2147483647.0 - 1 to form int32's minimum, -2147483648, exactly as a
            // double.
            return { level (5), level (-100000), level (-2147483647.0 - 1), level (2147483647.0) };
        case ThrRule::GreaterAbs:
            if (e == ThrElem::Int16)
                return { level (1000), level (32767), level (0), level (1) };
            if (e == ThrElem::Int32)
                return { level (5), level (0), level (2147483647.0) };
            return { level (0.5), level (0), level (7) };
        case ThrRule::LessAbs:
            if (e == ThrElem::Int16)
                return { level (1000), level (5), level (0), level (32767) };
            if (e == ThrElem::Int32)
                return { level (5), level (0), level (1000000), level (2147483647.0) };
            return { level (5), level (0), level (0.25) };
        case ThrRule::LessValue:
        case ThrRule::GreaterValue:
            if (integer)
                return { value (0, -1), value (1000, -7), value (-32768, 5), value (32767, 0) };
            return { value (0.5, 9), value (0, -1), value (-1e300, 2) };
        case ThrRule::TwoSided:
            if (integer)
                return { twoSided (-10, -100, 10, 100), twoSided (3, -1, 3, 1), twoSided (-32768, 0, 32767, 0) };
            return { twoSided (-0.5, -9, 0.5, 9), twoSided (0.25, -1, 0.25, 1) };
        case ThrRule::ScaleToLevel:
            if (e == ThrElem::ComplexInt16)
                return { level (5, 1), level (5, 0), level (100, 2), level (32767, 1), level (0, 1), level (0, 0), level (-32768, 0), level (1, 0) };
            if (e == ThrElem::ComplexFloat)
                return { level (1, 1), level (1, 0), level (2.5, 2), level (0, 1), level (0, 0), level (3e-3, 1) };
            return { level (2, 0), level (2, 1), level (0, 1), level (0, 0), level (1e-3, 5) };
        case ThrRule::LessValueComplex:
        case ThrRule::GreaterValueComplex:
            if (e == ThrElem::ComplexInt16)
                return { value (5, 7, 7), value (32767, 0, 0), value (0, 1, -1), value (-32768, -3, 2) };
            return { value (1, 9, 9), value (0, -1, 2), value (2.5, 0, 0) };
    }
    // Reached for a rule that no case returns from; an empty list makes callers run no parameter
    // sets.
    return {};
}

// Draws count elements in order, each through the generator for k.elem, giving count ×
// elementBytes(k.elem) bytes.
std::vector<unsigned char> thresholdData (const ThrKernel& k, const ThrParams& p, std::size_t count, std::mt19937& rng)
{
    std::vector<unsigned char> out;
    out.reserve (count * elementBytes (k.elem));
    for (std::size_t i = 0; i < count; ++i)
        switch (k.elem)
        {
            case ThrElem::Int16: append (out, integer<std::int16_t> (p, rng)); break;
            case ThrElem::Int32: append (out, integer<std::int32_t> (p, rng)); break;
            case ThrElem::Float: append (out, floating<float> (p, rng)); break;
            case ThrElem::Double: append (out, floating<double> (p, rng)); break;
            case ThrElem::ComplexInt16: complexInt16 (out, p, rng); break;
            case ThrElem::ComplexFloat: complexFloating<float> (out, p, rng); break;
            case ThrElem::ComplexDouble: complexFloating<double> (out, p, rng); break;
        }
    return out;
}

std::vector<unsigned char> thresholdStayingData (const ThrKernel& k, const ThrParams& p, std::size_t count, std::mt19937& rng)
{
    const std::size_t size = elementBytes (k.elem);
    // 4096 candidates are drawn whatever count is, so this consumes the same amount of the rng
    // stream for any count.
    std::vector<unsigned char> pool = thresholdData (k, p, 4096, rng);
    std::vector<unsigned char> stay;
    std::vector<unsigned char> r (size);
    for (std::size_t i = 0; i < 4096; ++i)
    {
        // r receives the reference's result for one element; an element is kept only if that
        // result equals its input byte for byte, so a NaN or -0 stays only when the reference
        // writes the same bits.
        thresholdReference (k.rule, k.elem, p, pool.data() + i * size, r.data());
        if (std::memcmp (r.data(), pool.data() + i * size, size) == 0)
            stay.insert (stay.end(), r.begin(), r.end());
    }
    std::vector<unsigned char> out;
    // No candidate stayed unchanged: the result is empty, which callers treat as nothing to test.
    if (stay.empty())
        return out;
    const std::size_t stayers = stay.size() / size;
    // Cycles through the kept elements: with 3 of them, A B C, and count 7 the output is A B C A B
    // C A.
    for (std::size_t i = 0; i < count; ++i)
        out.insert (out.end(), stay.begin() + static_cast<std::ptrdiff_t> ((i % stayers) * size),
                    stay.begin() + static_cast<std::ptrdiff_t> ((i % stayers + 1) * size));
    return out;
}

} // namespace primtest
