// Bounds of the complex kernels, with u = 2^-24 for float, 2^-53 for double, parts relative to
// r = sqrt(|z|), the magnitude of the root:
// - complex double: a^2 + b^2 costs 1.5u of m, its root 1.25u, the sum with |a| 1.75u of t, w
//   = sqrt(t) 1.4u; the shared reciprocal R = 1/(w0 w1) and the partner's w add 1.5u plus the
//   partner's own 1.4u, the product with |b| 0.5u: below 5u for u, 1.4u for w; 8u leaves room.
// - complex float: the estimates refined once leave at most 1.5 eps^2 with |eps| <= 1.5 * 2^-12,
//   that is 3.4u, plus the roundings of the Newton steps; the scalar model in SqrtCasesTest
//   runs the arithmetic with the estimate at both ends of that range and finds below 8u; 12u
//   is the bound.
#include "primitives/SqrtReference.h"

#include "dsp/primitives/detail/WideInt.h"

#include "support/core/Ulp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace primtest
{
namespace
{
// Reads element i by memcpy, so source and result buffers at any offset can be read.
template <typename T> T get (const void* p, std::size_t i)
{
    T v;
    std::memcpy (&v, static_cast<const unsigned char*> (p) + i * sizeof (T), sizeof v);
    return v;
}
template <typename T> void put (void* p, std::size_t i, T v) { std::memcpy (static_cast<unsigned char*> (p) + i * sizeof (T), &v, sizeof v); }

using U128 = cantorel_prim::UInt128;

constexpr long double twoTo64 = 18446744073709551616.0L;

// Through the limbs, so that the 32-bit build's stand-in type serves as well.
long double toLongDouble (U128 x)
{
    // The conversion is only as exact as long double. isqrt corrects the estimate afterwards, so
    // the imprecision is harmless there.
    return static_cast<long double> (static_cast<std::uint64_t> (x >> 64)) * twoTo64 + static_cast<long double> (static_cast<std::uint64_t> (x));
}

U128 fromLongDouble (long double v)
{
    const long double high = std::floor (v / twoTo64);
    return (U128 (static_cast<std::uint64_t> (high)) << 64) | U128 (static_cast<std::uint64_t> (v - high * twoTo64));
}

// Returns floor(sqrt(x)): the floating estimate is stepped down while r² exceeds x, then up while
// (r+1)² still fits.
U128 isqrt (U128 x)
{
    U128 r = fromLongDouble (std::sqrt (toLongDouble (x)));
    while (r * r > x)
        r = r - 1;
    while ((r + 1) * (r + 1) <= x)
        r = r + 1;
    return r;
}

std::int64_t roundedRoot (U128 x)
{
    const U128 r = isqrt (x);
    // Rounds to nearest. x − r² > r means x ≥ r² + r + 1, which exceeds (r + 1/2)², and ties
    // cannot occur for integers. For example, 6 gives 2 (√6 ≈ 2.45) and 7 gives 3 (√7 ≈ 2.65).
    return static_cast<std::int64_t> (x - r * r > r ? r + 1 : r);
}

// Clamps to the int16 range before converting; the inputs are already rounded by nearbyint.
int saturate16 (double v) { return static_cast<int> (std::min (std::max (v, -32768.0), 32767.0)); }

std::string describe (std::size_t i, const char* part, double got, long double want, long double bound)
{
    std::ostringstream s;
    s.precision (17);
    s << "element " << i << " " << part << ": got " << got << ", want " << static_cast<double> (want) << " within " << static_cast<double> (bound);
    return s.str();
}

template <typename T> std::string checkComplex (const void* src, std::size_t i, const void* got, double bound)
{
    const T x = get<T> (src, 2 * i), y = get<T> (src, 2 * i + 1);
    const T gr = get<T> (got, 0), gi = get<T> (got, 1);
    long double re, im;
    principalRoot (x, y, re, im);
    // The tolerance scales with sqrt(|z|), the magnitude of the root.
    const long double tolerance = bound * std::sqrt (std::hypot (static_cast<long double> (x), static_cast<long double> (y)));
    // The negated comparison fails on NaN. The real part of a principal root may not be negative.
    if (! (std::fabs (gr - re) <= tolerance) || gr < 0)
        return describe (i, "real part", gr, re, tolerance);
    // The imaginary sign must follow y's, except where the result or y is zero.
    if (! (std::fabs (gi - im) <= tolerance) || (gi != 0 && std::signbit (gi) != std::signbit (y) && y != 0))
        return describe (i, "imaginary part", gi, im, tolerance);
    return "";
}
} // namespace

// Returns sqrt(x)·2^-sf rounded to nearest with ties to even, clamped to hi.
std::int64_t exactScaledRoot (std::uint64_t x, std::int32_t sf, std::int64_t hi)
{
    if (x == 0)
        return 0;
    // Even x = 1 gives 2^16 here, above both 32767 and 65535.
    if (sf <= -16)
        return hi;
    // sqrt(x)·2^-sf equals sqrt(x·2^(-2sf)). For example, x = 2 and sf = -1 round sqrt(8) to 3.
    if (sf <= 0)
        return std::min (roundedRoot (static_cast<U128> (x) << (-2 * sf)), hi);
    // sqrt(x) < 2^32, so the scaled value stays below 1/2 and rounds to 0.
    if (sf >= 33)
        return 0;
    U128 f = isqrt (x) >> sf;
    // sqrt(x) 2^-sf against f + 1/2: 4x against ((2f + 1) 2^sf)^2.
    const U128 t = (2 * f + 1) << sf;
    const U128 lhs = static_cast<U128> (x) << 2, rhs = t * t;
    // Ties go to even. For example, x = 36 and sf = 2 give 1.5: f = 1, 4x = 144 equals 12², f is
    // odd, so the result is 2.
    if (lhs > rhs || (lhs == rhs && (f & 1) != 0))
        f = f + 1;
    return std::min (static_cast<std::int64_t> (f), hi);
}

void complexInt16Model (int x, int y, int& re, int& im)
{
    std::int64_t q = static_cast<std::int64_t> (x) * x + static_cast<std::int64_t> (y) * y;
    // Only x = y = -32768 reaches 2^31.
    if (q == (std::int64_t { 1 } << 31))
        q -= 1;
    const std::int64_t m = roundedRoot (static_cast<U128> (q));
    // m ≥ |x|, so both sums are non-negative and (v+1)/2 rounds v/2 half up. For example, 3+4i
    // gives m = 5, p = 4 and n = 1, so the root is 2+1i.
    const std::int64_t p = (m + x + 1) / 2, n = (m - x + 1) / 2;
    re = static_cast<int> (roundedRoot (static_cast<U128> (p)));
    im = static_cast<int> (roundedRoot (static_cast<U128> (n)));
    if (y < 0)
        im = -im;
}

void scaledComplexInt16Model (int x, int y, std::int32_t sf, bool byDivision, int& re, int& im)
{
    const double magnitude = std::sqrt (static_cast<double> (static_cast<std::int64_t> (x) * x + static_cast<std::int64_t> (y) * y));
    // f = 2^(-1-2sf) folds the halving and the scale into one factor, so r =
    // sqrt((|z|+x)/2)·2^-sf.
    const double f = std::ldexp (1.0, -1 - 2 * sf);
    double r, i;
    if (! byDivision)
    {
        r = std::sqrt ((magnitude + x) * f);
        i = std::sqrt ((magnitude - x) * f);
    }
    else
    {
        const double w = std::sqrt ((magnitude + std::abs (x)) * f);
        // The smaller part is |y|/(2w), scaled. w is zero only for z = 0, where dividing by f
        // yields 0 instead of dividing by zero.
        const double u = (std::abs (y) * f) / (w == 0 ? f : w);
        r = x < 0 ? u : w;
        i = x < 0 ? w : u;
    }
    if (y < 0)
        i = -i;
    // nearbyint uses the current rounding mode, which is ties-to-even by default. Large negative
    // sf such as -24 overflow int16 and are saturated.
    re = saturate16 (std::nearbyint (r));
    im = saturate16 (std::nearbyint (i));
}

void principalRoot (long double x, long double y, long double& re, long double& im)
{
    // t is the larger part, sqrt((|z|+|x|)/2), and the other part is |y|/(2t). For x = -4, y = 0
    // this gives re 0 and im 2.
    const long double t = std::sqrt ((std::hypot (x, y) + std::fabs (x)) / 2);
    const long double other = t == 0 ? 0 : std::fabs (y) / (2 * t);
    re = x < 0 ? other : t;
    im = x < 0 ? t : other;
    if (y < 0)
        im = -im;
}

void integerReference (SqrtOp op, const void* src, std::size_t i, std::int32_t sf, void* expected, bool& negative)
{
    negative = false;
    const auto real = [&] (std::int64_t x, std::int64_t hi) -> std::int64_t {
        // Negative inputs are flagged and then rooted as 0.
        negative = x < 0;
        return exactScaledRoot (static_cast<std::uint64_t> (std::max<std::int64_t> (x, 0)), sf, hi);
    };
    switch (op)
    {
        case SqrtOp::Int16: put<std::int16_t> (expected, 0, static_cast<std::int16_t> (real (get<std::int16_t> (src, i), 32767))); break;
        case SqrtOp::Uint16: put<std::uint16_t> (expected, 0, static_cast<std::uint16_t> (real (get<std::uint16_t> (src, i), 65535))); break;
        case SqrtOp::Int32ToInt16: put<std::int16_t> (expected, 0, static_cast<std::int16_t> (real (get<std::int32_t> (src, i), 32767))); break;
        case SqrtOp::Int64ToInt16: put<std::int16_t> (expected, 0, static_cast<std::int16_t> (real (get<std::int64_t> (src, i), 32767))); break;
        case SqrtOp::ComplexInt16:
        case SqrtOp::ScaledComplexInt16:
        case SqrtOp::ScaledComplexInt16ByDivision:
        {
            const int x = get<std::int16_t> (src, 2 * i), y = get<std::int16_t> (src, 2 * i + 1);
            int re, im;
            if (op == SqrtOp::ComplexInt16)
                complexInt16Model (x, y, re, im);
            else
                scaledComplexInt16Model (x, y, sf, op == SqrtOp::ScaledComplexInt16ByDivision, re, im);
            put<std::int16_t> (expected, 0, static_cast<std::int16_t> (re));
            put<std::int16_t> (expected, 1, static_cast<std::int16_t> (im));
            break;
        }
        // Float operations write nothing here.
        default: break;
    }
}

std::string checkFloatElement (SqrtOp op, const void* src, std::size_t i, const void* got, bool& negative)
{
    negative = false;
    switch (op)
    {
        case SqrtOp::Double:
        {
            const double x = get<double> (src, i), g = get<double> (got, 0), want = std::sqrt (x);
            negative = x < 0;
            // Zero, negatives, NaN, subnormals, the smallest normal itself and infinities must
            // match exactly, sign bit included; other inputs are allowed 1 ulp.
            const bool special = ! (x > 0x1p-1022) || std::isinf (x);
            const std::uint64_t ulps = testsupport::ulpDistance (g, want);
            if ((special && (ulps != 0 || std::signbit (g) != std::signbit (want))) || ulps > 1)
            {
                std::ostringstream s;
                s.precision (17);
                s << "element " << i << ": sqrt(" << x << ") gave " << g << ", " << ulps << " ulps from " << want;
                return s.str();
            }
            return "";
        }
        case SqrtOp::ComplexFloat: return checkComplex<float> (src, i, got, kComplexFloatBound);
        case SqrtOp::ComplexDouble: return checkComplex<double> (src, i, got, kComplexDoubleBound);
        // A non-empty message, so a float check on an integer operation fails.
        default: return "not a float kernel";
    }
}

} // namespace primtest
